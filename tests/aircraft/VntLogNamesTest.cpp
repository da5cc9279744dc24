/*
 * Checks that owners get cleaned names, distinct among those held at once. A name belongs to the
 * address passed to claim and lasts until that address releases it or claims with a different id.
 * The held names outlive a test, so each test releases its owners at the end.
 */
#include "aircraft/VntLogNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

TEST(VntLogNames, IdsBecomeSafeNamesWithoutWhiteSpace)
{
    struct Case { const char* id; const char* name; };
    // White space is dropped, while the other unsafe bytes turn into '_' one by one: ../../ gives
    // six after the prefix's own, a two-byte letter gives two. The 40 digits are cut to 32.
    const Case cases[] = {
        {" D 12", "flight_D12"},
        {"D12\t", "flight_D12"},
        {"", "flight_"},
        {"../../etc/passwd", "flight_______etc_passwd"},
        {"A/B\\C:D", "flight_A_B_C_D"},
        {"x-y_z", "flight_x-y_z"},
        {"\xc3\xa9t\xc3\xa9", "flight___t__"},
        {"0123456789012345678901234567890123456789", "flight_01234567890123456789012345678901"},
    };
    for (const Case& c : cases) {
        int owner = 0;
        EXPECT_EQ(VntLogNames::claim(&owner, c.id), c.name) << c.id;
        // The first two cases both clean to D12; still held, it would make the second
        // flight_D12_2.
        VntLogNames::release(&owner);
    }
}

TEST(VntLogNames, AircraftSharingAnIdGetNamesOfTheirOwn)
{
    int first = 0, second = 0, third = 0, blank1 = 0, blank2 = 0;
    EXPECT_EQ(VntLogNames::claim(&first, "D12"), "flight_D12");
    EXPECT_EQ(VntLogNames::claim(&second, "D 12"), "flight_D12_2");
    EXPECT_EQ(VntLogNames::claim(&third, "D12_2"), "flight_D12_2_2") << "a real id never takes a numbered name";
    EXPECT_EQ(VntLogNames::claim(&blank1, ""), "flight_");
    EXPECT_EQ(VntLogNames::claim(&blank2, " "), "flight__2");
    // Asking again keeps the name; a new id gives a new one.
    EXPECT_EQ(VntLogNames::claim(&second, "D12"), "flight_D12_2");
    VntLogNames::release(&first);
    EXPECT_EQ(VntLogNames::claim(&first, "D12"), "flight_D12");
    EXPECT_EQ(VntLogNames::claim(&first, "X1"), "flight_X1");
    // The plain name is free again, yet a holder keeps its numbered one.
    EXPECT_EQ(VntLogNames::claim(&second, "D12"), "flight_D12_2");
    for (int* owner : {&first, &second, &third, &blank1, &blank2})
        VntLogNames::release(owner);
}

TEST(VntLogNames, LoaderThreadsClaimingAtOnceGetDistinctNames)
{
    // Other players' aircraft are built on loader threads of their own.
    constexpr int threadCount = 8;
    int owners[threadCount] = {};
    std::string claimed[threadCount];
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([t, &owners, &claimed] {
            for (int round = 0; round < 200; ++round) {
                claimed[t] = VntLogNames::claim(&owners[t], round % 2 ? "MP" : "M P");
                // The last round's name is kept, so all eight are held at once when counted below;
                // released names may repeat.
                if (round + 1 < 200)
                    VntLogNames::release(&owners[t]);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> distinct(std::begin(claimed), std::end(claimed));
    EXPECT_EQ(distinct.size(), static_cast<size_t>(threadCount));
    for (int& owner : owners)
        VntLogNames::release(&owner);
}
