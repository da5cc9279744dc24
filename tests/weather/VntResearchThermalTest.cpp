// The research thermal: lift from its own radial profile, recorded fluctuations replayed on
// the physics clock, its three text readers and its set-up from a situation's research block.
#include "WeatherTestSupport.h"

#include "navdata/VntSituation.h"
#include "support/TempDir.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntLiftProfiles.h"
#include "weather/VntResearchThermal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Position of the thermal's core line. The fixtures are built without wind, so the core stands
// vertically over this point at every altitude.
constexpr double lat0 = 47.1, lon0 = 10.1;
// Base, height above the base, edge radius at the base and peak lift. The top is therefore at 1000
// + 2000 = 3000 m.
constexpr double baseM = 1000.0, heightM = 2000.0, radiusM = 500.0, strengthMs = 2.0;

// Latitude of the point `metres` north of the core at `altitude`, by the thermal's own
// distance formula.
double northBy(double metres, double altitude)
{
    // Inverts distance = (altitude + earth radius) x sin(latitude difference), so a point placed
    // here comes back from the thermal at the distance asked for. The higher the altitude, the
    // smaller the angle for the same metres.
    return lat0 + std::asin(metres / (altitude + Vnt::earthRadius)) / Vnt::degToRad;
}

// Latitude at relative distance q from the core at `altitude` (the column widens with height).
double atRelative(double q, double altitude)
{
    // The radius grows by 1/5000 of itself per metre above the base. At 1500 m it is 500 x 1.1 =
    // 550 m, so q = 0.5 lies 275 m from the core.
    return northBy(q * radiusM * (1.0 + (altitude - baseM) / 5000.0), altitude);
}

// A data file of n samples whose value is given by `sample(i)`.
std::string dataFile(size_t n, const std::function<double(size_t)>& sample)
{
    std::ostringstream out;
    // 17 significant digits bring a double back unchanged from text, so the file adds no rounding
    // to the expected values.
    out.precision(17);
    // The readers expect the sample count first; the refusal cases below depend on this line being
    // separate from the samples.
    out << n << "\n";
    for (size_t i = 0; i < n; ++i)
        out << sample(i) << (i % 10 == 9 ? "\n" : " ");
    return out.str();
}

// Shared set-up for the thermal on its own: a settable simulation clock, a temporary directory for
// the data files and the output of the latest read. No atmosphere is involved, so each lift value
// comes from the thermal alone.
struct ResearchThermal : ::testing::Test
{
    // Life 1000 s from 0 s.
    BtkRefPtr<VntResearchThermal> make()
    {
        return new VntResearchThermal(nullptr, lat0, lon0, baseM, float(heightM), float(radiusM), float(strengthMs),
                                      0.0f, 1000.0f, 0.0f);
    }
    // A profile of no lift and a flat noise profile: only the fluctuation remains.
    void fluctuationOnly(VntResearchThermal& thermal)
    {
        // With the lift profile at zero and the noise factor at 1 everywhere, verticalSpeed
        // returns the replayed sample itself. A failing ASSERT_ returns from this helper only, not
        // from the calling test.
        ASSERT_TRUE(read(&VntResearchThermal::readThermalProfile, thermal, dir.write("zero.txt", "2\n0 0\n1 0\n")));
        ASSERT_TRUE(read(&VntResearchThermal::readNoiseProfile, thermal, dir.write("flat.txt", "2\n0 1\n1 1\n")));
    }
    // Sets two independent clocks: the first, in seconds here but milliseconds in the context,
    // gives the thermal's age; the second selects the place in the recorded data.
    void at(double clockS, double physicsS = 0.0)
    {
        clock.clockMs = clockS * 1000.0;
        clock.physicsS = physicsS;
    }
    // Reads through one reader while keeping its standard-error output.
    bool read(bool (VntResearchThermal::*reader)(const std::string&), VntResearchThermal& thermal,
              const std::string& path)
    {
        testing::internal::CaptureStderr();
        const bool ok = (thermal.*reader)(path);
        // Each read replaces the earlier output, so check messages before reading the next file.
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }

    TestSimContext clock;
    TempDir dir;
    std::string messages;
};

TEST_F(ResearchThermal, Fluctuation_LoopsOverWholeSecondsOfData)
{
    // 5000 samples (5 s) whose value is their own time in seconds.
    BtkRefPtr<VntResearchThermal> thermal = make();
    // The samples are 1 ms apart, so 5000 of them make a loop of 5 s, and a sample's value tells
    // which instant was replayed.
    ASSERT_TRUE(read(&VntResearchThermal::readThermalData, *thermal,
                     dir.write("lift.dat", dataFile(5000, [](size_t i) { return double(i) * 0.001; }))));
    // Must come before fluctuationOnly, whose own reads overwrite messages.
    EXPECT_NE(messages.find("VntResearchThermal::readThermalData: table size = 5000"), std::string::npos) << messages;
    fluctuationOnly(*thermal);
    struct Case
    {
        // The expected value is the physics time modulo 5 s: 12.25 - 2 x 5 = 2.25, and exactly
        // 15.0 wraps to 0. The last case checks that the remainder stays exact after a long run.
        double physicsS, expectedTau;
    } cases[] = {{12.25, 2.25}, {15.0, 0.0}, {0.5, 0.5}, {4.75, 4.75}, {7.001, 2.001}, {1000003.5, 3.5}};
    for (const Case& c : cases) {
        at(300.0, c.physicsS);
        EXPECT_NEAR(thermal->verticalSpeed(lat0, lon0, 1500.0), c.expectedTau, 1e-6) << "physics " << c.physicsS;
    }
}

TEST_F(ResearchThermal, Fluctuation_ShapedByNoiseProfileAndEndsAtTheEdge)
{
    BtkRefPtr<VntResearchThermal> thermal = make();
    ASSERT_TRUE(read(&VntResearchThermal::readThermalData, *thermal,
                     dir.write("lift.dat", dataFile(1000, [](size_t) { return 0.8; }))));
    // No steady lift, so the results below are the fluctuation alone.
    ASSERT_TRUE(read(&VntResearchThermal::readThermalProfile, *thermal, dir.write("p.txt", "2\n0 0\n1 0\n")));
    ASSERT_TRUE(read(&VntResearchThermal::readNoiseProfile, *thermal, dir.write("n.txt", "2\n0 1\n1 0.5\n")));
    at(300.0, 0.25);
    struct Case
    {
        // The noise factor falls linearly from 1 to 0.5, so q = 0.5 gives 0.75 x 0.8 = 0.6. At the
        // edge the value jumps from 0.4 to 0, so the points lie just either side of q = 1, where
        // rounding cannot decide the case.
        double q, expected;
    } cases[] = {{0.0, 0.8}, {0.5, 0.6}, {1.0 - 1e-9, 0.4}, {1.0 + 1e-6, 0.0}, {1.5, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(thermal->verticalSpeed(atRelative(c.q, 1500.0), lon0, 1500.0), c.expected, 1e-6) << "q " << c.q;
}

TEST_F(ResearchThermal, Fade_HalvesTheLiftButNotTheFluctuation)
{
    BtkRefPtr<VntResearchThermal> thermal = make();
    ASSERT_TRUE(read(&VntResearchThermal::readThermalData, *thermal,
                     dir.write("lift.dat", dataFile(2000, [](size_t) { return 0.7; }))));
    ASSERT_TRUE(read(&VntResearchThermal::readThermalProfile, *thermal, dir.write("p.txt", "2\n0 1\n1 0\n")));
    ASSERT_TRUE(read(&VntResearchThermal::readNoiseProfile, *thermal, dir.write("n.txt", "2\n0 1\n1 1\n")));
    at(300.0, 1.5);
    // On the core line (no wind: vertical) the profile gives 1.
    EXPECT_NEAR(thermal->verticalSpeed(lat0, lon0, 1500.0), strengthMs + 0.7, 1e-9);
    // 50 m above the base the lift is at half strength: 0.5 x 2 + 0.7 = 1.7 m/s. Had the fade
    // covered the fluctuation too, the result would be 1.35.
    EXPECT_NEAR(thermal->verticalSpeed(lat0, lon0, baseM + 50.0), 0.5 * strengthMs + 0.7, 1e-9);
    // Below the base and above the top nothing at all.
    EXPECT_EQ(thermal->verticalSpeed(lat0, lon0, baseM - 1.0), 0.0);
    // Exact zero, as outside the column the fluctuation must vanish along with the lift.
    EXPECT_EQ(thermal->verticalSpeed(lat0, lon0, baseM + heightM + 1.0), 0.0);
}

TEST_F(ResearchThermal, ProfileFile_LiftIsTheSameAtEveryAge)
{
    BtkRefPtr<VntResearchThermal> thermal = make();
    ASSERT_TRUE(read(&VntResearchThermal::readThermalProfile, *thermal,
                     dir.write("p.txt", "3\n0 1\n0.5 0.6\n1 0.2\n")));
    struct Case
    {
        // q = 0.75 lies midway between the file's points 0.5 and 1, so the factor is (0.6 + 0.2) /
        // 2 = 0.4. No data file is loaded, so no fluctuation is added.
        double q, factor;
    } cases[] = {{0.0, 1.0}, {0.5, 0.6}, {0.75, 0.4}, {1.0 - 1e-9, 0.2}};
    for (double lifeFraction : {0.1, 0.5, 0.9}) {
        at(1000.0 * lifeFraction);
        for (const Case& c : cases)
            EXPECT_NEAR(thermal->verticalSpeed(atRelative(c.q, 1500.0), lon0, 1500.0), strengthMs * c.factor, 1e-6)
                << "life " << lifeFraction << " q " << c.q;
    }
    // The first argument is the fraction of life, the second the relative distance. A profile from
    // a file has to agree at both ends of life, beyond the ages sampled above.
    EXPECT_NEAR(thermal->liftProfile.lookup(0.0, 0.5), thermal->liftProfile.lookup(1.0, 0.5), 1e-12);
}

TEST_F(ResearchThermal, NoFiles_LiftsLikeAThermalWithoutTurbulence)
{
    BtkRefPtr<VntResearchThermal> research = make();
    // Stands in for the two profile files; without it this thermal would have no lift profile to
    // compare.
    research->setDefaultProfiles();
    BtkRefPtr<VntThermal> plain =
        new VntThermal(nullptr, lat0, lon0, baseM, float(heightM), float(radiusM), float(strengthMs), 0.0f, 1000.0f, 0.0f);
    // Guards the comparison of turbulence: if the plain thermal were calm at all these points too,
    // the zeros below would prove nothing.
    bool plainTurbulent = false;
    for (double lifeFraction : {0.1, 0.3, 0.6, 0.95}) {
        at(1000.0 * lifeFraction, 3.3);
        for (double q : {0.0, 0.3, 0.7, 0.85, 0.99}) {
            // 1040 m lies within the fade above the base, 1500 m well inside the column, and 2950
            // m only 50 m below the top.
            for (double altitude : {1040.0, 1500.0, 2950.0}) {
                const double latitude = atRelative(q, altitude);
                EXPECT_NEAR(research->verticalSpeed(latitude, lon0, altitude),
                            plain->verticalSpeed(latitude, lon0, altitude), 1e-9)
                    << "life " << lifeFraction << " q " << q << " altitude " << altitude;
                EXPECT_EQ(research->turbulence(latitude, lon0, altitude), 0.0);
                plainTurbulent = plainTurbulent || plain->turbulence(latitude, lon0, altitude) != 0.0;
            }
        }
    }
    EXPECT_TRUE(plainTurbulent);
}

TEST_F(ResearchThermal, Readers_RefuseMissingShortAndBrokenFiles)
{
    using Reader = bool (VntResearchThermal::*)(const std::string&);
    struct Case
    {
        const char* name;
        Reader reader;
        // "0\n" is not empty and so is written as a real file. In the case of the count beyond the
        // data, substr(5) cuts off the original "1000\n", leaving 1000 samples under a count of
        // four billion.
        std::string contents; // empty: the file does not exist
        const char* message;
    } cases[] = {
        {"missing data", &VntResearchThermal::readThermalData, "", "Failed to open the file "},
        {"missing profile", &VntResearchThermal::readThermalProfile, "", "Failed to open the file "},
        {"missing noise", &VntResearchThermal::readNoiseProfile, "", "Failed to open the file "},
        // Less than a second of data would loop over a period of 0 s.
        {"999 samples", &VntResearchThermal::readThermalData, dataFile(999, [](size_t) { return 1.0; }), "fewer than"},
        {"no samples", &VntResearchThermal::readThermalData, "0\n", "fewer than"},
        {"count beyond the data", &VntResearchThermal::readThermalData,
         "4000000000\n" + dataFile(1000, [](size_t) { return 1.0; }).substr(5), "announces"},
        {"negative count", &VntResearchThermal::readThermalData, "-5\n1 2 3\n", "sample count"},
        {"text for a count", &VntResearchThermal::readThermalData, "many\n", "sample count"},
        {"text among samples", &VntResearchThermal::readThermalData, "1000\n0.5 x 0.5\n", "announces"},
        {"short profile", &VntResearchThermal::readThermalProfile, "3\n0 1\n", "not a readable profile"},
        {"short noise", &VntResearchThermal::readNoiseProfile, "4\n0 1\n0.5", "not a readable profile"},
    };
    for (const Case& c : cases) {
        // A new thermal for each case, so the checks for emptiness below cannot be affected by an
        // earlier read.
        BtkRefPtr<VntResearchThermal> thermal = make();
        const std::string path = c.contents.empty() ? dir.file("absent.txt") : dir.write("bad.txt", c.contents);
        EXPECT_FALSE(read(c.reader, *thermal, path)) << c.name;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
        // The message has to name the file as well as the reason.
        EXPECT_NE(messages.find(path), std::string::npos) << c.name << ": " << messages;
        // A refused file leaves the thermal without fluctuations or profile.
        EXPECT_EQ(thermal->thermalData.size(), 0u) << c.name;
        EXPECT_TRUE(thermal->liftProfile.tables.empty()) << c.name;
        EXPECT_EQ(thermal->noiseProfile.size(), 0u) << c.name;
    }
}

TEST_F(ResearchThermal, OneSecondOfData_IsAcceptedAndLoops)
{
    BtkRefPtr<VntResearchThermal> thermal = make();
    ASSERT_TRUE(read(&VntResearchThermal::readThermalData, *thermal,
                     dir.write("lift.dat", dataFile(1000, [](size_t i) { return double(i) * 0.001; }))));
    fluctuationOnly(*thermal);
    // 1000 samples are the smallest count accepted, a loop of 1 s: 41.5 replays the sample at 0.5
    // s.
    at(300.0, 41.5);
    EXPECT_NEAR(thermal->verticalSpeed(lat0, lon0, 1500.0), 0.5, 1e-6);
}

// The atmosphere builds the thermal from the situation's research block.
struct ResearchSetup : ResearchThermal
{
    bool initialize()
    {
        testing::internal::CaptureStderr();
        const bool ok = atmosphere->initialize(situation, &terrain);
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    // Fills in the fixed thermal and returns a reference into situation, so a test's later changes
    // reach the next initialize(). The three file names are left as they were.
    VntSituationResearch& research()
    {
        situation.research = true;
        VntSituationResearch& r = situation.researchSettings;
        r.use_fixed_thermal = true;
        r.thermal_latitude = lat0;
        r.thermal_longitude = lon0;
        r.thermal_height = 3000.0;
        r.thermal_radius = 400.0;
        r.thermal_max_lift = 4.0;
        return r;
    }

    // Declared before the atmosphere, which takes its address: members are built in this order and
    // destroyed in reverse.
    PlaneTerrain terrain{47.0, 10.0, 47.2, 10.3};
    BtkRefPtr<VntAtmosphere> atmosphere = new VntAtmosphere(&terrain);
    VntSituation situation;
};

TEST_F(ResearchSetup, Atmosphere_AddsTheFixedThermalAndItsLift)
{
    VntSituationResearch& r = research();
    r.thermal_data = dir.write("lift.dat", dataFile(3000, [](size_t) { return 0.5; }));
    r.thermal_profile = dir.write("p.txt", "2\n0 1\n1 1\n");
    r.noise_profile = dir.write("n.txt", "2\n0 1\n1 1\n");
    ASSERT_TRUE(initialize()) << messages;
    ASSERT_EQ(atmosphere->thermals.size(), 1u);
    auto* thermal = dynamic_cast<VntResearchThermal*>(atmosphere->thermals[0].get());
    ASSERT_NE(thermal, nullptr);
    EXPECT_EQ(thermal->birth, 0);
    EXPECT_EQ(thermal->life, 1000000000);
    EXPECT_FLOAT_EQ(thermal->radius, 400.0f);

    at(600.0, 2.0);
    VntSurfaceQuery query;
    ASSERT_TRUE(terrain.querySurface(lat0, lon0, query));
    const BtkVec3d air = atmosphere->getWinds(lat0, lon0, 1500.0, query);
    // The z axis points down, so rising air is negative. Both profiles are 1 throughout, which
    // leaves the full 4.0 of lift plus the constant sample of 0.5.
    EXPECT_NEAR(air.z, -(4.0 + 0.5), 1e-6);
}

TEST_F(ResearchSetup, Atmosphere_FailsOnAFileItCannotUse)
{
    struct Case
    {
        const char* name;
        // An empty name means that the file is not asked for. The last case names a good profile,
        // yet set-up fails because no noise profile goes with it.
        std::string data, profile, noise;
    } cases[] = {
        {"missing data", "absent.dat", "", ""},
        {"short data", "short.dat", "", ""},
        {"missing profile", "", "absent.txt", "n.txt"},
        {"profile without noise", "", "p.txt", ""},
    };
    dir.write("short.dat", dataFile(500, [](size_t) { return 1.0; }));
    dir.write("p.txt", "2\n0 1\n1 1\n");
    dir.write("n.txt", "2\n0 1\n1 1\n");
    for (const Case& c : cases) {
        // Starts each case with an atmosphere that has never been initialized, so an empty thermal
        // list is the result of this attempt.
        atmosphere = new VntAtmosphere(&terrain);
        VntSituationResearch& r = research();
        // All three names are assigned each time because situation outlives the loop; a name left
        // over from the case before would change what is tested.
        r.thermal_data = c.data.empty() ? "" : dir.file(c.data);
        r.thermal_profile = c.profile.empty() ? "" : dir.file(c.profile);
        r.noise_profile = c.noise.empty() ? "" : dir.file(c.noise);
        EXPECT_FALSE(initialize()) << c.name;
        EXPECT_TRUE(atmosphere->thermals.empty()) << c.name;
    }
}

TEST_F(ResearchSetup, Atmosphere_WithoutFixedThermalAddsNone)
{
    // The research block stays on with its position and lift filled in, so the switch alone keeps
    // the thermal out, and set-up still succeeds.
    research().use_fixed_thermal = false;
    ASSERT_TRUE(initialize());
    EXPECT_TRUE(atmosphere->thermals.empty());
}

} // namespace
