// Take-off, landing, flight and engine time, fix times and task progress of recorded
// flights, on fixes laid out in thousandths of a minute northward (1.853 m each).
#include "IgcFileFixture.h"

#include "aircraft/IGCLib.h"
#include "launcher/analysis/FlightAnalysis.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace FlightAnalysis;

// A fix at 47 N 10 E plus `north` thousandths of a minute of latitude.
IgcFix fixAt(int seconds, int north, int enl = 0)
{
    IgcFix f;
    const int t = seconds % 86400;
    f.hour = static_cast<uint8_t>(t / 3600);
    f.minute = static_cast<uint8_t>(t / 60 % 60);
    f.second = static_cast<uint8_t>(t % 60);
    f.latDegrees = 47;
    f.latMinutes = static_cast<float>(north / 1000.0);
    f.lonDegrees = 10;
    f.enl = static_cast<int16_t>(enl);
    return f;
}

// Legs of 10 s: 134 thousandths is 24.8 m/s, 135 is 25.02 m/s; 90 is 16.68 m/s (above
// 60 km/h), 89 is 16.49 m/s.
std::vector<IgcFix> flight(int start, const std::vector<int>& enl = {0, 200, 200, 200, 199, 0, 0})
{
    const int steps[] = {0, 134, 135, 500, 90, 89, 0};
    std::vector<IgcFix> fixes;
    int north = 0;
    for (int i = 0; i < 7; ++i) {
        north += steps[i];
        fixes.push_back(fixAt(start + 10 * i, north, enl[static_cast<size_t>(i)]));
    }
    return fixes;
}

TEST(FlightAnalysis, LegDistanceIsTheArcAt111195MetresPerDegree)
{
    IgcFix a = fixAt(0, 0), b = a;
    b.latDegrees = 48;
    EXPECT_NEAR(legDistance(a, b), 111195.0, 1e-6);
    b = a;
    b.lonDegrees = 11; // one degree of longitude at 47 N
    EXPECT_NEAR(legDistance(a, b), 111195.0 * std::cos(47 * M_PI / 180), 2.0);
    // Identical fixes: cos rounds above 1, which acos would turn into NaN.
    IgcFix c = fixAt(0, 0);
    c.latMinutes = 33.333f;
    c.lonMinutes = 17.777f;
    EXPECT_EQ(legDistance(c, c), 0.0);
    EXPECT_EQ(legSpeed(c, c), 0.0);
}

TEST(FlightAnalysis, LegSpeedOverTheClock)
{
    EXPECT_NEAR(legSpeed(fixAt(0, 0), fixAt(10, 135)), 25.02, 0.01);
    EXPECT_NEAR(legSpeed(fixAt(0, 0), fixAt(10, 134)), 24.83, 0.01);
    // A leg of no time is not fast, however far it goes.
    EXPECT_EQ(legSpeed(fixAt(5, 0), fixAt(5, 9000)), 0.0);
    // Across midnight the leg keeps its 10 s.
    EXPECT_NEAR(legSpeed(fixAt(86395, 0), fixAt(86405, 135)), 25.02, 0.01);
    EXPECT_EQ(legSeconds(fixAt(86395, 0), fixAt(86405, 0)), 10);
}

TEST(FlightAnalysis, TakeoffLandingAndEngineTime)
{
    struct Case
    {
        const char* name;
        int start;
    };
    for (const Case& c : {Case{"morning", 36000}, Case{"past midnight", 86400 - 25}}) {
        SCOPED_TRACE(c.name);
        FlightTimes times;
        ASSERT_TRUE(analyzeFlight(flight(c.start), times));
        EXPECT_EQ(times.takeoff, 2);     // 24.8 m/s is not yet a take-off, 25.02 is
        EXPECT_EQ(times.landing, 4);     // the last leg above 60 km/h ends at fix 4
        EXPECT_EQ(times.flightTime, 20); // positive also across midnight
        // Legs (1,2) and (2,3) have ENL 200 at both ends; (3,4) ends at 199.
        EXPECT_EQ(times.engineTime, 20);
    }
}

TEST(FlightAnalysis, EngineLegNeedsBothEndsAt200)
{
    struct Case
    {
        std::vector<int> enl;
        double engine;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, 0},
        {{0, 0, 200, 199, 200, 0, 0}, 0},
        {{0, 0, 200, 200, 0, 0, 0}, 10},
        {{200, 200, 0, 0, 0, 200, 200}, 0}, // before take-off and after landing
        {{0, 0, 0, 200, 200, 200, 200}, 10},
    };
    for (const Case& c : cases) {
        FlightTimes times;
        ASSERT_TRUE(analyzeFlight(flight(36000, c.enl), times));
        EXPECT_EQ(times.engineTime, c.engine) << testing::PrintToString(c.enl);
    }
}

TEST(FlightAnalysis, FlightsWithoutTakeoffOrTooShort)
{
    FlightTimes times;
    times.flightTime = 5;
    EXPECT_FALSE(analyzeFlight({fixAt(0, 0)}, times));
    EXPECT_EQ(times.flightTime, 5); // unchanged

    // Never faster than 25 m/s: no take-off, times 0.
    EXPECT_FALSE(analyzeFlight({fixAt(0, 0), fixAt(10, 134), fixAt(20, 268)}, times));
    EXPECT_EQ(times.flightTime, 0);
    EXPECT_EQ(times.engineTime, 0);

    // Two fixes one fast leg apart: take-off and landing at fix 1.
    ASSERT_TRUE(analyzeFlight({fixAt(0, 0), fixAt(10, 500)}, times));
    EXPECT_EQ(times.takeoff, 1);
    EXPECT_EQ(times.landing, 1);
    EXPECT_EQ(times.flightTime, 0);
}

TEST(FlightAnalysis, FixTimesKeepRisingPastMidnight)
{
    const std::vector<double> times = fixTimes({fixAt(86390, 0), fixAt(86399, 0), fixAt(5, 0), fixAt(5, 0)});
    EXPECT_EQ(times, (std::vector<double>{86390, 86399, 86405, 86405}));
    // A fix 18 s out of order is no midnight: it keeps the time before it, and the fixes
    // after it keep their own day.
    EXPECT_EQ(fixTimes({fixAt(43200, 0), fixAt(43220, 0), fixAt(43202, 0), fixAt(43224, 0)}),
              (std::vector<double>{43200, 43220, 43220, 43224}));
    // Only a step back of 10000 s or more is midnight.
    EXPECT_EQ(fixTimes({fixAt(20000, 0), fixAt(10001, 0), fixAt(20010, 0)}),
              (std::vector<double>{20000, 20000, 20010}));
    EXPECT_EQ(fixTimes({fixAt(20000, 0), fixAt(10000, 0)}), (std::vector<double>{20000, 96400}));
    const std::vector<VntTrackFix> track = progressFixes({fixAt(86399, 0, 199), fixAt(1, 1000, 200)});
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track[1].time, 86401.0f);
    EXPECT_NEAR(track[1].lat, 47 + 1.0 / 60, 1e-6);
    EXPECT_EQ(track[1].lon, 10.0);
    EXPECT_EQ(track[1].alt, 0.0);
    EXPECT_EQ(track[0].flags, 0);
    EXPECT_EQ(track[1].flags, VntTrackFix::ENGINE_RUNNING);
}

TEST(FlightAnalysis, TaskProgressOverTheTrack)
{
    // Start and finish cylinders 30 km apart on the meridian, flown at 30 m/s.
    VntTaskPoint start, finish;
    start.lat = 47;
    start.lon = 10;
    finish.lat = 47 + 30000 / 111195.0;
    finish.lon = 10;
    std::vector<IgcFix> fixes;
    for (int i = 0; i <= 110; ++i) {
        IgcFix f = fixAt(36000 + 10 * i, 0);
        const double lat = 47 - 1000 / 111195.0 + i * 300 / 111195.0;
        f.latDegrees = 47;
        f.latMinutes = static_cast<float>((lat - 47) * 60);
        fixes.push_back(f);
    }
    TaskResult result;
    ASSERT_TRUE(analyzeTask(fixes, {start, finish}, result));
    EXPECT_NEAR(result.distance, 30000, 600);
    EXPECT_NEAR(result.speed, 108, 8); // km/h

    TaskResult untouched;
    untouched.distance = 7;
    EXPECT_FALSE(analyzeTask(fixes, {start}, untouched));
    EXPECT_EQ(untouched.distance, 7);
    EXPECT_EQ(untouched.speed, -1);
}

} // namespace

namespace {

// A flight written as an IGC file and read back as the analysis page reads it.
IGCLib readFlight(const std::vector<igcfile::Fix>& fixes)
{
    TempDir dir;
    IGCLib igc;
    EXPECT_TRUE(igc.readFile(dir.write("f.igc", igcfile::file(fixes))));
    return igc;
}

std::vector<double> altitudesOf(IGCLib& igc)
{
    std::vector<double> altitudes;
    for (size_t i = 0; i < igc.fixes.size(); ++i)
        altitudes.push_back(igc.getAltitude(i));
    return altitudes;
}

// A sailplane's track: 20 min at 30 m/s eastwards and in 22 s circles at 25 m/s.
std::vector<igcfile::Fix> sailplaneFlight()
{
    std::vector<igcfile::Fix> fixes;
    double northM = 0, eastM = 0, circle = 0;
    for (int t = 0; t < 1200; t += 2) {
        if (t % 240 < 120) {
            eastM += 60;
        } else {
            circle += 2 * 2 * M_PI / 22;
            northM += 50 * std::cos(circle);
            eastM += 50 * std::sin(circle);
        }
        fixes.push_back({36000 + t, 47 + northM / 111195.0, 10 + eastM / 75800.0, 1000});
    }
    return fixes;
}

} // namespace

TEST(FlightAnalysis, GliderTypesOfFootLaunchedFlying)
{
    struct Case { const char* text; bool foot; };
    const Case cases[] = {{"Paraglider", true},      {"PARAGLIDER EN-B", true}, {"Hang glider", true},
                          {"Hang-Glider Class 1", true}, {"Hanggliding", true}, {"Gleitschirm", true},
                          {"parapente", true},       {"ASK 21", false},         {"Unknown", false},
                          {"", false},               {"Hang", false},           {"Discus 2", false}};
    for (const Case& c : cases)
        EXPECT_EQ(namesFootLaunchedGlider(c.text), c.foot) << c.text;
}

// Three hours of a paraglider at 10 m/s and a hang glider at 13 m/s, thermalling: the
// sailplane thresholds find no take-off (0 h), the foot-launched ones the whole flight.
TEST(FlightAnalysis, FootLaunchedFlightsFromTheirSpeeds)
{
    struct Case { const char* name; double speed; bool pressure; };
    const Case cases[] = {{"paraglider", 10.0, true}, {"hang glider", 13.0, true},
                          {"paraglider without barometer", 10.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IGCLib igc = readFlight(igcfile::footLaunchedFlight(47.01, 10.015, c.speed, 3 * 3600, c.pressure));
        ASSERT_EQ(igc.fixes.size(), 6000u);
        FlightTimes sailplane;
        EXPECT_FALSE(analyzeFlight(igc.fixes, sailplane)) << "no leg above 25 m/s";
        EXPECT_TRUE(hasFootLaunchedSpeeds(igc.fixes));
        FlightTimes times;
        ASSERT_TRUE(analyzeFootLaunchedFlight(igc.fixes, altitudesOf(igc), times));
        const std::vector<double> clock = fixTimes(igc.fixes);
        EXPECT_NEAR(clock[times.takeoff], 36600, 6);
        EXPECT_NEAR(clock[times.landing], 36600 + 3 * 3600, 6);
        EXPECT_NEAR(times.flightTime, 3 * 3600, 10);
        EXPECT_EQ(times.engineTime, 0);
    }
    // A sailplane's track is not taken for a foot-launched one, circles and all.
    EXPECT_FALSE(hasFootLaunchedSpeeds(readFlight(sailplaneFlight()).fixes));
    // A receiver that never moves is no flight of either kind.
    std::vector<igcfile::Fix> resting = igcfile::footLaunchedFlight(47.01, 10.015, 10.0, 0, true);
    IGCLib still = readFlight(resting);
    EXPECT_FALSE(hasFootLaunchedSpeeds(still.fixes));
    FlightTimes none;
    EXPECT_FALSE(analyzeFootLaunchedFlight(still.fixes, altitudesOf(still), none));
    EXPECT_EQ(none.flightTime, 0);
}

// Leaving a hill and sinking or climbing without ground speed (soaring into the wind)
// counts as flight by the climb rate alone.
TEST(FlightAnalysis, FootLaunchedTakeoffByClimbRate)
{
    std::vector<IgcFix> fixes;
    std::vector<double> altitudes;
    for (int t = 0; t < 200; t += 2) {
        fixes.push_back(fixAt(36000 + t, 0));
        altitudes.push_back(1500.0 - 2.0 * std::clamp(t - 100, 0, 60)); // 2 m/s down from 100 s to 160 s
    }
    FlightTimes times;
    ASSERT_TRUE(analyzeFootLaunchedFlight(fixes, altitudes, times));
    EXPECT_NEAR(fixTimes(fixes)[times.takeoff], 36100, 10);
    EXPECT_NEAR(fixTimes(fixes)[times.landing], 36160, 10);
}
