#include "aircraft/VntTestPilot.h"

#include "AircraftFixture.h"
#include "flight/VntAircraftConfig.h"

#include <gtest/gtest.h>

namespace {

class TestPilotTest : public AircraftTest
{
protected:
    std::string pilotFile(const std::string& keys)
    {
        return folder.write("test_pilot.dat", TempDir::read(folder.file("autopilot.dat")) + "\n" + keys);
    }
    std::string readLog(const std::string& name) const { return TempDir::read(user.file("log/" + name)); }

    // The pilot alone on an aircraft whose air data the test writes: at each step the
    // indicated airspeed holds the test speed (off by iasError) and the vario the sink of
    // that speed; the ground speed is something else altogether. Returns the times (s) at
    // which speeds were accepted.
    std::vector<double> measure(VntTestPilot& pilot, VntAircraft& aircraft, const std::vector<double>& sinks,
                                double seconds, double iasError = 0.0)
    {
        std::vector<double> accepted;
        int index = 0;
        for (int i = 1; i <= int(seconds / 0.02) && !pilot.polarDone; ++i) {
            aircraft.indicatedAirspeed = pilot.polarSpeeds[pilot.speedIndex] + iasError;
            aircraft.speed = 3.0;
            aircraft.vario = sinks[pilot.speedIndex];
            pilot.update(0.02, &aircraft, &flight);
            if (pilot.speedIndex != index || pilot.polarDone) {
                accepted.push_back(i * 0.02);
                index = pilot.speedIndex;
            }
        }
        return accepted;
    }
};

TEST_F(TestPilotTest, ThreeSpeedsGiveThreeLineTables)
{
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    VntTestPilot pilot;
    ASSERT_TRUE(pilot.initialize(pilotFile("polar_x = [ 80 100 120 ]\npolar_file = polar.txt\nld_file = ld.txt\n")));
    ASSERT_EQ(pilot.polarSpeeds.size(), 3u);
    EXPECT_NEAR(pilot.polarSpeeds[0], 22.2222, 1e-4);
    EXPECT_NEAR(pilot.polarSpeeds[1], 27.7778, 1e-4);
    EXPECT_NEAR(pilot.polarSpeeds[2], 33.3333, 1e-4);
    EXPECT_TRUE(pilot.rollByAileronDirect && pilot.rudderCoordination && pilot.speedByPitch && pilot.pitchHold);
    testing::internal::CaptureStderr();
    const std::vector<double> times = measure(pilot, aircraft, {-0.6, -0.7, -0.9}, 200.0);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(pilot.polarDone);
    ASSERT_EQ(times.size(), 3u);
    // Each speed: the lag settles from the previous one, then twenty half-second samples.
    EXPECT_GT(times[0], 10.0 + 4.0);
    EXPECT_GT(times[1] - times[0], 10.0 + 2.0);
    EXPECT_GT(times[2] - times[1], 10.0 + 2.0);
    EXPECT_LT(times[2], 60.0);
    EXPECT_EQ(readLog("polar.txt"), "80 -0.6\n100 -0.7\n120 -0.9\n");
    EXPECT_EQ(readLog("ld.txt"), "80 37.037\n100 39.6825\n120 37.037\n");
    EXPECT_NE(errors.find("**** POLAR DONE ****"), std::string::npos);
    EXPECT_NEAR(pilot.targetSpeed, 33.3333, 0.01); // holds the last speed afterwards
}

TEST_F(TestPilotTest, OneSpeedReportsSinkAndGlideRatio)
{
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    VntTestPilot pilot;
    ASSERT_TRUE(pilot.initialize(pilotFile("polar_x = [ 80 ]\npolar_file = p.txt\nld_file = l.txt\n")));
    testing::internal::CaptureStderr();
    measure(pilot, aircraft, {-0.7}, 60.0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readLog("p.txt"), "80 -0.7\n");
    EXPECT_EQ(readLog("l.txt"), "80 31.746\n");
    EXPECT_NE(errors.find("80 => -0.7, L/D = 31.746\n"), std::string::npos) << errors;
}

// The speed the hold flies is indicated: a ground speed that matches it settles nothing,
// an indicated speed 0.2 m/s off (0.04 m^2/s^2) never settles.
TEST_F(TestPilotTest, SettlesOnTheIndicatedAirspeed)
{
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    struct Case
    {
        double iasError; // m/s
        bool settles;
    } cases[] = {{0.0, true}, {0.15, true}, {0.2, false}, {-0.2, false}};
    for (const Case& c : cases) {
        VntTestPilot pilot;
        ASSERT_TRUE(pilot.initialize(pilotFile("polar_x = [ 80 ]\npolar_file = p.txt\nld_file = l.txt\n")));
        testing::internal::CaptureStderr();
        measure(pilot, aircraft, {-0.7}, 120.0, c.iasError);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(pilot.polarDone, c.settles) << c.iasError;
    }
}

TEST_F(TestPilotTest, TablesStayInTheLogFolder)
{
    VntTestPilot pilot;
    ASSERT_TRUE(pilot.initialize(pilotFile("polar_x = [ 80 ]\npolar_file = ../../p.txt\nld_file = /tmp/l.txt\n")));
    EXPECT_EQ(std::filesystem::path(pilot.polarFile).parent_path(), std::filesystem::path(user.file("log")));
    EXPECT_EQ(std::filesystem::path(pilot.ldFile).parent_path(), std::filesystem::path(user.file("log")));
}

TEST_F(TestPilotTest, UnwritablePolarFileLeavesTheGlideRatioFileAlone)
{
    VntTestPilot pilot;
    ASSERT_TRUE(pilot.initialize(pilotFile("polar_x = [ 80 ]\npolar_file = p.txt\nld_file = l.txt\n")));
    std::filesystem::create_directories(user.file("log/p.txt")); // a folder in its place
    pilot.polarSinks = {-0.7};
    EXPECT_FALSE(pilot.writeResults());
    EXPECT_FALSE(std::filesystem::exists(user.file("log/l.txt")));
    VntTestPilot missing;
    EXPECT_FALSE(missing.initialize(folder.file("none.dat")));
}

// Flown by the autopilot in calm air, the demo glider's measured polar matches the one its
// configuration gives within 5 %, the sink at the indicated speed scaled to the true one.
// Low down: higher up the panel model sinks more than the density alone explains.
TEST_F(TestPilotTest, MeasuresTheDemoGlidersPolar)
{
    pilotFile("polar_x = [ 85 105 150 ]\npolar_file = polar.txt\nld_file = ld.txt\n");
    editDefinition("", "test_pilot_file = test_pilot.dat");
    VntAircraft aircraft("vt-trainer");
    ASSERT_TRUE(load(aircraft));
    auto* pilot = dynamic_cast<VntTestPilot*>(aircraft.pilot);
    ASSERT_NE(pilot, nullptr);
    place(aircraft, 800.0, 85.0 / 3.6);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20000 && !pilot->polarDone; ++i)
        ASSERT_TRUE(fly(aircraft, 0.02));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(pilot->polarDone);
    const VntAircraftConfig& c = *aircraft.config;
    const double trueOverIndicated = aircraft.trueAirspeed / aircraft.indicatedAirspeed;
    const double speeds[] = {85.0, 105.0, 150.0};
    for (int i = 0; i < 3; ++i) {
        const double v = speeds[i];
        const double configured = (c.scaledA * v * v + c.scaledB * v + c.scaledC) * trueOverIndicated;
        EXPECT_NEAR(pilot->polarSinks[i], configured, 0.05 * std::fabs(configured)) << v << " km/h";
    }
}

} // namespace
