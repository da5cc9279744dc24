#include "aircraft/VntTrackingAircraft.h"

#include "aircraft/VntFlightContext.h"
#include "flight/FlightTestSupport.h"
#include "support/BtkLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr double radius = 6378000.0; // m
constexpr double degPerRad = 180.0 / M_PI;

// Fix k of a glider flying north at 30 m/s with a fix every 4 s from 10:00.
struct NorthTrack
{
    double lat(int k) const { return 1.0 + 30.0 * 4.0 * k / (radius + 1000.0) * degPerRad; }
    double time(int k) const { return 36000.0 + 4.0 * k; }
    void add(VntTrackingAircraft& aircraft, int k) const { aircraft.addFix(lat(k), 8.0, 1000.0, time(k)); }
};

class TrackingAircraftTest : public testing::Test
{
protected:
    void SetUp() override { flight.terrain = &ground; }
    void step(int count)
    {
        for (int i = 0; i < count; ++i)
            aircraft.update(0.02, &flight);
    }
    BtkLogCapture log;
    FlatTerrain ground{0.0};
    VntFlightContext flight;
    VntTrackingAircraft aircraft{"vt-trainer"};
    NorthTrack track;
};

TEST_F(TrackingAircraftTest, HiddenUntilFourFixesAndOutsideTheData)
{
    EXPECT_EQ(aircraft.cursor, -1);
    EXPECT_FALSE(aircraft.active);
    aircraft.subdivisions = 5;
    aircraft.replayTime = track.time(2);
    for (int k = 0; k < 3; ++k)
        track.add(aircraft, k);
    step(5);
    EXPECT_FALSE(aircraft.active);
    EXPECT_TRUE(aircraft.noData);

    for (int k = 3; k < 8; ++k)
        track.add(aircraft, k);
    step(5);
    EXPECT_TRUE(aircraft.active);
    EXPECT_FALSE(aircraft.noData);
    EXPECT_EQ(aircraft.cursor, 2);
    EXPECT_NEAR(aircraft.latitude, track.lat(2) + 0.1 / 4.0 * (track.lat(3) - track.lat(2)), 1e-6);

    // Past the newest fix: hidden, cursor held at n - 3.
    aircraft.replayTime = track.time(7) + 10.0;
    step(1);
    EXPECT_FALSE(aircraft.active);
    EXPECT_TRUE(aircraft.noData);
    EXPECT_EQ(aircraft.cursor, 5);

    // Before the data: held at 1.
    aircraft.replayTime = track.time(0) - 100.0;
    step(1);
    EXPECT_FALSE(aircraft.active);
    EXPECT_TRUE(aircraft.noData);
    EXPECT_EQ(aircraft.cursor, 1);
}

TEST_F(TrackingAircraftTest, ImplausibleAndOldFixesAreDropped)
{
    // The newest track fix at 36000 s; a fix 2 km away 10 s later needs 720 km/h.
    const double twoKm = 2000.0 / (radius + 1000.0) * degPerRad;
    struct Case
    {
        double dt;   // s after the newest fix
        double dLat; // deg
        bool taken;
        bool message;
    } cases[] = {{10.0, twoKm, false, true}, {40.0, twoKm, true, false},  {10.0, 0.5 * twoKm, true, false},
                 {0.0, 0.0, false, false},   {0.6, 0.0, false, false},    {-5.0, 0.0, false, false},
                 {29.0, 2.1 * twoKm, false, true}};
    for (const Case& c : cases) {
        VntTrackingAircraft tracked("vt-trainer");
        tracked.addFix(1.0, 8.0, 1000.0, 36000.0);
        testing::internal::CaptureStderr();
        tracked.addFix(1.0 + c.dLat, 8.0, 1000.0, 36000.0 + c.dt);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(tracked.rawFixes.size(), c.taken ? 2u : 1u) << c.dt << " s " << c.dLat;
        EXPECT_EQ(errors.find("addFix: BAD FIX detected, speed exceeding 500 km/h.") != std::string::npos, c.message)
            << c.dt;
    }
}

TEST_F(TrackingAircraftTest, FirstFixesPassUncheckedWhileTheTrackIsEmpty)
{
    aircraft.subdivisions = 5;
    aircraft.addFix(1.0, 8.0, 1000.0, 36000.0);
    aircraft.addFix(1.2, 8.0, 1000.0, 36004.0); // 22 km in 4 s, but the track is still empty
    EXPECT_EQ(aircraft.rawFixes.size(), 2u);
    EXPECT_EQ(aircraft.getLastFixTime(), 0.0);
    for (int k = 2; k < 5; ++k)
        aircraft.addFix(1.2 + 0.001 * k, 8.0, 1000.0, 36000.0 + 4.0 * k);
    // The track runs one raw fix behind: its newest entry is raw fix 3.
    EXPECT_EQ(aircraft.getLastFixTime(), 36012.0);
}

TEST_F(TrackingAircraftTest, FixesOffTheEarthAreDropped)
{
    const double bad[][4] = {{NAN, 8.0, 1000.0, 36000.0}, {1.0, INFINITY, 1000.0, 36000.0},
                             {1.0, 8.0, NAN, 36000.0},    {1.0, 8.0, 1000.0, NAN},
                             {90.5, 8.0, 1000.0, 36000.0}, {1.0, -180.5, 1000.0, 36000.0}};
    for (const auto& b : bad)
        aircraft.addFix(b[0], b[1], b[2], b[3]);
    EXPECT_TRUE(aircraft.rawFixes.empty());
    EXPECT_TRUE(log.contains("dropped: no position on the earth"));
}

// The tracking client's thread feeds fixes while the simulation steps; run under
// ThreadSanitizer.
TEST_F(TrackingAircraftTest, FeederThreadAndSimulationShareTheFixes)
{
    aircraft.subdivisions = 5;
    aircraft.replayTime = track.time(2);
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        for (int k = 0; k < 400; ++k) {
            BtkScopedLock hold(aircraft.fixLock);
            if (aircraft.getLastFixTime() < track.time(k))
                track.add(aircraft, k);
        }
        done = true;
    });
    // At least one step follows the last fix, however late a busy machine runs the feeder.
    for (int steps = 0;; ++steps) {
        const bool fed = done;
        aircraft.update(0.02, &flight);
        if (fed && steps >= 200)
            break;
    }
    feeder.join();
    BtkScopedLock hold(aircraft.fixLock);
    EXPECT_EQ(aircraft.rawFixes.size(), 400u);
    EXPECT_EQ(aircraft.trackFixes.size(), 5u * 397u);
    EXPECT_GE(aircraft.cursor, 1);
    EXPECT_LE(aircraft.cursor, 397);
}

} // namespace
