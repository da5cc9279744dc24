#include "WeatherTestSupport.h"

#include "base/BtkTimer.h"
#include "navdata/VntSituation.h"
#include "weather/VntAirmassClock.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntLiftProfiles.h"
#include "weather/VntSink.h"
#include "weather/VntThermal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double lat0 = 47.0, lon0 = 10.0;

// Latitude of the point `metres` north of lat0 at `altitude`, so that the item's own
// distance formula gives exactly that many metres.
double northBy(double metres, double altitude)
{
    return lat0 + std::asin(metres / (altitude + Vnt::earthRadius)) / Vnt::degToRad;
}

struct ThermalItems : ::testing::Test
{
    // 2 m/s, 2000 m high, radius 500 m, a life of 1000 s born at 0 s of the day.
    BtkRefPtr<VntThermal> makeThermal(VntAtmosphere* atmosphere = nullptr)
    {
        return new VntThermal(atmosphere, lat0, lon0, 1000.0, 2000.0f, 500.0f, 2.0f, 0.0f, 1000.0f, 0.0f);
    }
    void at(double seconds) { clock.clockMs = seconds * 1000.0; }

    TestSimContext clock;
};

TEST_F(ThermalItems, Thermal_CoreGivesStrengthAtThirtyPercentOfLife)
{
    BtkRefPtr<VntThermal> thermal = makeThermal();
    at(300.0);
    EXPECT_NEAR(thermal->verticalSpeed(lat0, lon0, 1500.0), 2.0, 1e-9);
    EXPECT_EQ(thermal->kind, 3);
}

TEST_F(ThermalItems, Thermal_LiftFollowsProfileAcrossRadiusAndLife)
{
    BtkRefPtr<VntThermal> thermal = makeThermal();
    // At 500 m above the base the column is a tenth wider than at its base.
    const double widened = 500.0 * 1.1;
    struct Case
    {
        double lifeFraction, radiusFraction, expectedFactor;
    } cases[] = {
        {0.3, 0.7, 0.5}, {0.3, 0.85, -0.9}, {0.1, 0.0, 0.9}, {0.2, 0.0, 0.95}, {0.3, 1.2, 0.0},
    };
    for (const Case& c : cases) {
        at(1000.0 * c.lifeFraction);
        EXPECT_NEAR(thermal->verticalSpeed(northBy(c.radiusFraction * widened, 1500.0), lon0, 1500.0),
                    2.0 * c.expectedFactor, 1e-6)
            << "life " << c.lifeFraction << " radius " << c.radiusFraction;
    }
}

TEST_F(ThermalItems, Thermal_FadesAtBaseTopAndEndsOfLife)
{
    BtkRefPtr<VntThermal> thermal = makeThermal();
    at(300.0);
    EXPECT_NEAR(thermal->fade(1050.0), 0.5, 1e-9);
    EXPECT_NEAR(thermal->fade(3000.0), 0.0, 1e-9);
    EXPECT_EQ(thermal->fade(999.0), 0.0);
    at(30.0);
    EXPECT_NEAR(thermal->fade(1500.0), 0.5, 1e-9); // half of the first minute
    at(1000.0);
    EXPECT_EQ(thermal->verticalSpeed(lat0, lon0, 1500.0), 0.0);
    EXPECT_EQ(thermal->cloudFade(), 0.0);
}

TEST_F(ThermalItems, Thermal_BornInTheFutureHasNoFadeIn)
{
    BtkRefPtr<VntThermal> thermal = new VntThermal(nullptr, lat0, lon0, 1000.0, 2000.0f, 500.0f, 2.0f, 0.0f,
                                                   1000.0f, 100.0f);
    at(50.0); // a server clock ahead of ours
    EXPECT_EQ(thermal->fade(1500.0), 1.0);
}

TEST_F(ThermalItems, Thermal_CoreLeansDownwindByClimbTime)
{
    VntSituation situation;
    situation.windLayers.push_back({0.0, 270.0, 10.0}); // towards the east at every height
    PlaneTerrain terrain(46.5, 9.5, 47.5, 10.5);
    VntAtmosphere atmosphere(&terrain);
    atmosphere.initialize(situation, &terrain);
    BtkRefPtr<VntThermal> thermal = makeThermal(&atmosphere);
    ASSERT_EQ(thermal->core.size(), 6u);
    const BtkVec3d top = thermal->core.back();
    EXPECT_NEAR(top.z, 3000.0, 1e-9);
    EXPECT_NEAR((top.y - lon0) * std::cos(lat0 * Vnt::degToRad) / Vnt::degPerM, 7500.0, 1e-6);
    EXPECT_NEAR(top.x, lat0, 1e-9);
    // Halfway up the core lies halfway downwind.
    const BtkVec3d middle = thermal->getCorePosition(2000.0);
    EXPECT_NEAR((middle.y - lon0) * std::cos(lat0 * Vnt::degToRad) / Vnt::degPerM, 3750.0, 1e-6);
    // The box holds the whole drifted core with twice the radius around it.
    EXPECT_TRUE(thermal->boxContains(top.x, top.y + 900.0 * Vnt::degPerM / std::cos(lat0 * Vnt::degToRad)));
}

// The packed copy of a leaning core rules out only points where the exact distance finds
// no lift and no turbulence: at the column's widened edge, at its segments' ends and a
// centimetre either side, and in the fades at its base and top.
TEST_F(ThermalItems, Thermal_PackedCoreRulesOutOnlyWhatTheExactTestDoes)
{
    VntSituation situation;
    situation.windLayers.push_back({0.0, 250.0, 6.0});
    situation.windLayers.push_back({1500.0, 300.0, 14.0}); // the lean turns with height
    PlaneTerrain terrain(46.5, 9.5, 47.5, 10.5);
    VntAtmosphere atmosphere(&terrain);
    atmosphere.initialize(situation, &terrain);
    at(300.0);
    const VntAirmassClock::Hold instant;
    int inside = 0, ruledOut = 0;
    for (const float radius : {500.0f, 3.0f}) {
        BtkRefPtr<VntThermal> thermal =
            new VntThermal(&atmosphere, lat0, lon0, 1000.0, 2000.0f, radius, 1.5f, 0.0f, 1000.0f, 0.0f);
        std::vector<double> altitudes;
        for (const BtkVec3d& point : thermal->core)
            for (const double d : {-0.01, -1e-6, 0.0, 1e-6, 0.01})
                altitudes.push_back(point.z + d);
        for (const double altitude : {1050.0, 1500.0, 2222.0, 2950.0})
            altitudes.push_back(altitude);
        for (const double altitude : altitudes) {
            const BtkVec3d c = thermal->getCorePosition(altitude);
            const double reach = radius * (1.0 + (altitude - thermal->base()) / 5000.0);
            for (int ray = 0; ray < 16; ++ray) {
                const double angle = ray * M_PI / 8.0;
                for (const double edge : {0.9, 0.999999, 1.0, 1.000001, 1.001, 1.02, 1.5, 3.0}) {
                    // As angles at the point's own radius, as the thermal measures them.
                    const double angular = reach * edge / ((altitude + Vnt::earthRadius) * Vnt::degToRad);
                    const double la = c.x + angular * std::cos(angle);
                    const double lo = c.y + angular * std::sin(angle) / std::cos(c.x * Vnt::degToRad);
                    VntThermal::exactDistanceOnly = true;
                    const double lift = thermal->verticalSpeed(la, lo, altitude);
                    const double turbulence = thermal->turbulence(la, lo, altitude);
                    ASSERT_EQ(thermal->ruledOut(la, lo, altitude), !thermal->boxContains(la, lo));
                    VntThermal::exactDistanceOnly = false;
                    if (thermal->ruledOut(la, lo, altitude)) {
                        ASSERT_EQ(lift, 0.0) << la << " " << lo << " " << altitude;
                        ASSERT_EQ(turbulence, 0.0) << la << " " << lo << " " << altitude;
                        ++ruledOut;
                    }
                    inside += lift != 0.0;
                }
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_GT(ruledOut, 1000) << "nearly all points beyond the reach";
}

// The centre line at an altitude, by the walk up the core's points: at, between, below and
// above them, bit for bit.
TEST_F(ThermalItems, Thermal_CorePositionIsOnTheSegmentOfTheAltitude)
{
    VntSituation situation;
    situation.windLayers.push_back({0.0, 250.0, 6.0});
    situation.windLayers.push_back({1500.0, 300.0, 14.0});
    PlaneTerrain terrain(46.5, 9.5, 47.5, 10.5);
    VntAtmosphere atmosphere(&terrain);
    atmosphere.initialize(situation, &terrain);
    BtkRefPtr<VntThermal> thermal =
        new VntThermal(&atmosphere, lat0, lon0, 1000.0, 2000.0f, 400.0f, 1.5f, 0.0f, 1000.0f, 0.0f);
    const std::vector<BtkVec3d>& core = thermal->core;
    auto walk = [&](double altitude) {
        for (size_t i = 1; i < core.size(); ++i)
            if (altitude <= core[i].z) {
                if (altitude < core[i - 1].z)
                    return core.front();
                const double span = core[i].z - core[i - 1].z;
                if (span <= 0.0)
                    return core[i - 1];
                return core[i - 1] + (core[i] - core[i - 1]) * ((altitude - core[i - 1].z) / span);
            }
        return core.back();
    };
    std::vector<double> altitudes = {-HUGE_VAL, 0.0, 999.0, 3000.5, HUGE_VAL, std::nan("")};
    for (const BtkVec3d& point : core)
        for (const double d : {-1.0, -1e-9, 0.0, 1e-9, 1.0, 123.4})
            altitudes.push_back(point.z + d);
    for (const double altitude : altitudes) {
        const BtkVec3d expected = walk(altitude), got = thermal->getCorePosition(altitude);
        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << altitude;
    }
}

TEST_F(ThermalItems, Thermal_PlaceholderGivesNothing)
{
    BtkRefPtr<VntThermal> thermal = new VntThermal(nullptr, lat0, lon0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f, 600.0f, -1.0f);
    at(100.0);
    EXPECT_EQ(thermal->verticalSpeed(lat0, lon0, 0.0), 0.0);
    EXPECT_EQ(thermal->turbulence(lat0, lon0, 0.0), 0.0);
}

TEST_F(ThermalItems, Thermal_TurbulenceIsProfileSlope)
{
    BtkRefPtr<VntThermal> thermal = makeThermal();
    at(300.0);
    // Near the core the profile is flat-ish; at the sink ring it changes fast.
    const double core = thermal->turbulence(lat0, lon0, 1500.0);
    const double ring = thermal->turbulence(northBy(0.775 * 550.0, 1500.0), lon0, 1500.0);
    EXPECT_GT(ring, core);
    // The profile's slope across r = 0.775 +- 0.1, times the strength.
    VntInterpTable2D& profile = Vnt::thermalProfile();
    const double expected = std::fabs(profile.lookup(0.3, 0.875) - profile.lookup(0.3, 0.675)) / 0.2 * 2.0;
    EXPECT_NEAR(ring, expected, 1e-6);
}

TEST_F(ThermalItems, Thermal_CoreShapeIsDrawnThroughPainter)
{
    struct Recorder : VntAtmospherePainter
    {
        void setFog(float) override {}
        void drawLocalShape(const BtkVec3d& origin, double, double, const float* rgba,
                            const VntLocalShape& shape) override
        {
            ++calls;
            strips = shape.strips.size();
            triangles = shape.triangles.size();
            lastOrigin = origin;
            alpha = rgba[3];
        }
        int calls = 0;
        size_t strips = 0, triangles = 0;
        BtkVec3d lastOrigin;
        float alpha = 0;
    } painter;
    BtkRefPtr<VntThermal> thermal = makeThermal();
    thermal->drawCore(thermal->basePoint, painter);
    EXPECT_EQ(painter.calls, 1);
    EXPECT_EQ(painter.strips, 5u); // segments start at 0, 400, .., 1600 m above the base
    EXPECT_EQ(painter.triangles, 15u);
    EXPECT_EQ(painter.lastOrigin, BtkVec3d());
    EXPECT_FLOAT_EQ(painter.alpha, 0.4f);
    BtkRefPtr<VntThermal> weak = new VntThermal(nullptr, lat0, lon0, 1000.0, 2000.0f, 500.0f, 0.5f, 0.0f, 1000.0f, 0.0f);
    weak->drawCore(BtkVec3d(), painter);
    EXPECT_EQ(painter.calls, 1);
}

// A sink born `ageS` seconds ago by the wall clock, of the given life.
BtkRefPtr<VntSink> sinkOfAge(double ageS, float lifeS)
{
    BtkRefPtr<VntSink> sink = new VntSink(lat0, lon0, 500.0, 4500.0, 800.0f, 2.5f, lifeS);
    sink->birth = std::fmod(Btk::timeOfDay().ms - ageS * 1000.0 + 86400000.0, 86400000.0);
    return sink;
}

TEST_F(ThermalItems, Sink_SinksAtCentreAndFadesAboveBase)
{
    BtkRefPtr<VntSink> sink = sinkOfAge(500.0, 1000.0f);
    EXPECT_EQ(sink->kind, 5);
    EXPECT_NEAR(sink->verticalSpeed(lat0, lon0, 2000.0), -2.5, 1e-6);
    EXPECT_NEAR(sink->verticalSpeed(lat0, lon0, 520.0), -1.25, 1e-6);
    EXPECT_EQ(sink->verticalSpeed(lat0, lon0, 499.0), 0.0);
    EXPECT_EQ(sink->verticalSpeed(northBy(810.0, 2000.0), lon0, 2000.0), 0.0);
}

TEST_F(ThermalItems, Sink_TimeScaleAgesFaster)
{
    BtkRefPtr<VntSink> sink = sinkOfAge(250.0, 1000.0f);
    clock.scale = 4.0; // 250 s of wall clock are 1000 s of flight: the end of its life
    EXPECT_NEAR(sink->verticalSpeed(lat0, lon0, 2000.0), 0.0, 1e-6);
}

// A query skips a sink whose highest lift cannot beat the lift it has: the bound holds at
// every distance, height and age, and a sink that can lift (a negative strength, a time
// scale running backwards, a birth outside the day) gives no bound.
TEST_F(ThermalItems, Sink_LiftNeverExceedsItsHighestLift)
{
    struct Case
    {
        float strength;
        double timeScale, birthMs;
        bool bounded;
    } cases[] = {
        {2.5f, 1.0, 1000000.0, true},   {0.0f, 4.0, 1000000.0, true},  {-1.5f, 1.0, 1000000.0, false},
        {2.5f, -1.0, 1000000.0, false}, {2.5f, 1.0, -5000.0, false},   {2.5f, 1.0, 86400000.0, false},
    };
    for (const Case& c : cases) {
        VntSink sink(lat0, lon0, 500.0, 4500.0, 800.0f, c.strength, 1000.0f);
        sink.birth = c.birthMs;
        clock.scale = c.timeScale;
        const double bound = sink.highestLift();
        EXPECT_EQ(bound < 1.0, c.bounded) << c.strength << " " << c.timeScale << " " << c.birthMs;
        for (double ageS = 0.0; ageS <= 1300.0; ageS += 13.0)
            for (double metres = 0.0; metres <= 820.0; metres += 4.1) {
                const VntAirmassClock::Hold instant(0u, 1000000.0 + ageS * 1000.0, c.timeScale);
                for (double altitude : {500.0, 510.0, 2000.0, 4490.0})
                    ASSERT_LE(sink.verticalSpeed(northBy(metres, altitude), lon0, altitude), bound)
                        << ageS << " s, " << metres << " m, " << altitude << " m";
            }
    }
}

// Where a sink says it only sinks at an altitude, every answer there is negative or +0
// (never -0, never lift), at every distance and age; a sink that can lift or answer -0 (no
// strength, a negative one, a time scale running backwards, a birth after the time of day
// a day ago, the very base or top) says so nowhere.
TEST_F(ThermalItems, Sink_SinksOnlyWhereItSaysSo)
{
    struct Case
    {
        float strength, life;
        double timeScale, birthMs;
        bool sinksOnly; // in the middle of the column
    } cases[] = {
        {2.5f, 1000.0f, 1.0, 1000000.0, true},   {2.5f, 0.0f, 1.0, 1000000.0, true},
        {2.5f, 1000.0f, 0.0, 1000000.0, true},   {0.0f, 1000.0f, 1.0, 1000000.0, false},
        {-1.5f, 1000.0f, 1.0, 1000000.0, false}, {2.5f, 1000.0f, -1.0, 1000000.0, false},
        {2.5f, 1000.0f, 1.0, 1e9, false},
    };
    for (const Case& c : cases) {
        VntSink sink(lat0, lon0, 500.0, 4500.0, 800.0f, c.strength, c.life);
        sink.birth = c.birthMs;
        for (double ageS = 0.0; ageS <= 1300.0; ageS += 13.0) {
            const VntAirmassClock::Hold instant(0u, 1000000.0 + ageS * 1000.0, c.timeScale);
            EXPECT_EQ(sink.sinksOnlyAt(2000.0), c.sinksOnly) << c.strength << " " << c.timeScale << " " << ageS;
            for (double altitude : {500.0, std::nextafter(500.0, 1e9), 500.0 + 1e-9, 520.0, 2000.0, 4499.0,
                                    std::nextafter(4500.0, 0.0), 4500.0, std::nan("")}) {
                if (!sink.sinksOnlyAt(altitude))
                    continue;
                EXPECT_TRUE(altitude > 500.0 && altitude < 4500.0) << altitude;
                for (double metres = 0.0; metres <= 820.0; metres += 4.1) {
                    const double v = sink.verticalSpeed(northBy(metres, altitude), lon0, altitude);
                    ASSERT_TRUE(v < 0.0 || (v == 0.0 && !std::signbit(v)))
                        << v << " at " << ageS << " s, " << metres << " m, " << altitude << " m";
                }
            }
        }
    }
}

TEST(SinkAge, CountsTheDayRestartingAtMidnight)
{
    VntSink sink(lat0, lon0, 0.0, 4000.0, 500.0f, 2.5f, 600.0f);
    struct Case
    {
        double birthMs, nowMs, expectedMs;
    } cases[] = {
        {1000.0, 61000.0, 60000.0},
        {86399000.0, 1000.0, 2000.0}, // born at 23:59:59, asked at 00:00:01
        {5000.0, 5000.0, 0.0},
    };
    for (const Case& c : cases) {
        sink.birth = c.birthMs;
        EXPECT_DOUBLE_EQ(sink.ageMs(c.nowMs), c.expectedMs) << c.birthMs << " -> " << c.nowMs;
    }
}

} // namespace
