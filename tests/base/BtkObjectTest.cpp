#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts its deletions and refuses deletion while `busy` is set.
class Probe : public BtkObject
{
public:
    explicit Probe(int* deletions) : deletions_(deletions) {}
    ~Probe() override { ++*deletions_; }
    bool canDelete() override { return !busy; }
    bool busy = false;

private:
    int* deletions_;
};

} // namespace

TEST(BtkObject, StartsAtZeroAndDeletesOnLastRelease)
{
    int deletions = 0;
    auto* probe = new Probe(&deletions);
    EXPECT_EQ(probe->refCount(), 0);
    {
        BtkRefPtr<Probe> a(probe);
        BtkRefPtr<Probe> b = a;
        EXPECT_EQ(probe->refCount(), 2);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(BtkObject, RefusedReleaseKeepsObjectAliveUntilItAgrees)
{
    int deletions = 0;
    auto* probe = new Probe(&deletions);
    probe->busy = true;
    BtkRefPtr<Probe> holder(probe);
    holder.reset();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(probe->refCount(), 0);
    // The owner finishes its work and releases again.
    probe->busy = false;
    holder = probe;
    holder.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(BtkRefPtr, AssigningHeldPointerKeepsCount)
{
    int deletions = 0;
    BtkRefPtr<Probe> holder(new Probe(&deletions));
    Probe* raw = holder.get();
    holder = raw;
    holder = holder;
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(deletions, 0);
}

TEST(BtkRefPtr, AssignmentReleasesOldThenTakesNew)
{
    int deletions = 0;
    BtkRefPtr<Probe> holder(new Probe(&deletions));
    auto* second = new Probe(&deletions);
    holder = second;
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(second->refCount(), 1);
    BtkRefPtr<Probe> moved(std::move(holder));
    EXPECT_FALSE(holder);
    EXPECT_EQ(second->refCount(), 1);
}

TEST(BtkObject, EightThreadsLeaveTheCountExact)
{
    int deletions = 0;
    BtkRefPtr<Probe> keeper(new Probe(&deletions));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                BtkRefPtr<Probe> local(keeper.get());
                BtkRefPtr<Probe> copy = local;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(keeper->refCount(), 1);
    EXPECT_EQ(deletions, 0);
    keeper.reset();
    EXPECT_EQ(deletions, 1);
}
