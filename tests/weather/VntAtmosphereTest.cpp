/*
 * Checks the atmosphere over a flat test terrain: its air tables, the set-up from a situation,
 * wind between layers, fog, debug drawing, refresh periods and the time-of-day factor. Most tests
 * build a terrain, construct an atmosphere on it and call initialize() with a situation, since the
 * airmass tree, the fog and the wind layers come from that call; the air tables and the time of
 * day work without it. Thermals live by the simulated clock, so tests that add them create a
 * TestSimContext first. The last tests use the atmosphere as a scene node, with its references and
 * render state, and set it up twice.
 */
#include "WeatherTestSupport.h"

#include "engine/GngGL.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "navdata/VntSituation.h"
#include "terrain/GgTerrainGroup.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntAtmospherePainter.h"
#include "weather/VntCloudHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A 32 km square scenery near 47 N, like the demo's.
PlaneTerrain demoLikeTerrain()
{
    // 0.288 degrees of latitude are about 32 km. The longitude span is wider, 0.4224 degrees,
    // because a degree of longitude shrinks with the cosine of the latitude, here about 0.68.
    return PlaneTerrain(47.0, 10.0, 47.288, 10.4224);
}

TEST(Atmosphere, StandardAtmosphereTables)
{
    // No initialize() here: the tables answer from construction on. Heights below sea level are
    // valid too, and the density ratio is taken against sea level, hence exactly 1 at 0 m.
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    EXPECT_DOUBLE_EQ(atmosphere.getDensity(0.0), 1.2255);
    EXPECT_DOUBLE_EQ(atmosphere.getDensity(-1000.0), 1.2854);
    EXPECT_DOUBLE_EQ(atmosphere.getTemperature(5500.0), -20.75);
    EXPECT_DOUBLE_EQ(atmosphere.getPressure(3000.0), 70107.0);
    EXPECT_DOUBLE_EQ(atmosphere.getDensityRatioSqrt(0.0), 1.0);
    EXPECT_NEAR(atmosphere.getViscosity(0.0), 1.79e-5, 0.01e-5);
}

TEST(Atmosphere, ResearchFixedAltitudeReplacesEveryArgument)
{
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    VntSituation situation;
    situation.research = true;
    situation.fixedAltitude = true;
    situation.researchSettings.fixed_altitude = 3000.0;
    ASSERT_TRUE(atmosphere.initialize(situation, &terrain));
    // 70107 is what the plain table gives at 3000 m, so each argument, whether below or above, has
    // been replaced by the fixed altitude.
    for (double altitude : {0.0, 500.0, 12000.0})
        EXPECT_DOUBLE_EQ(atmosphere.getPressure(altitude), 70107.0) << altitude;
}

// The terrain is made exactly 25 km from south to north, which gives a tree whose deepest level is
// 2. The thermal area is given in kilometres and kept in degrees: 20 becomes 20000 m times degrees
// per metre in latitude, and that divided by the cosine of the mean latitude in longitude, so that
// the area is equally wide on the ground both ways.
TEST(Atmosphere, InitializeCopiesWeatherAndBuildsTree)
{
    PlaneTerrain terrain(47.0, 10.0, 47.0 + 25000.0 * Vnt::degPerM, 10.3);
    VntAtmosphere atmosphere(&terrain);
    VntSituation situation;
    situation.thermal_area = 20.0;
    situation.visibility = 40000.0;
    situation.max_num_thermals = 321;
    // The tree exists only after initialize(); before that the accessor returns null.
    EXPECT_EQ(atmosphere.airmassTree(), nullptr);
    ASSERT_TRUE(atmosphere.initialize(situation, &terrain));
    ASSERT_NE(atmosphere.airmassTree(), nullptr);
    EXPECT_EQ(atmosphere.airmassTree()->deepestLevel, 2);
    EXPECT_EQ(atmosphere.maxThermals, 321);
    EXPECT_NEAR(atmosphere.thermalAreaLatitude, 20000.0 * Vnt::degPerM, 1e-12);
    EXPECT_NEAR(atmosphere.thermalAreaLongitude,
                atmosphere.thermalAreaLatitude / std::cos(terrain.area.meanLatitude() * Vnt::degToRad), 1e-12);
    // Fog density is inversely proportional to visibility: 2.146 / 40000 m is about 5.4e-5 per
    // metre.
    EXPECT_NEAR(atmosphere.fogDensity, 2.146 / 40000.0, 1e-7);
}

TEST(Atmosphere, SmallTerrainGivesOneLevelTree)
{
    // About 5.5 km from south to north, too small to be divided: the root at level 0 is the whole
    // tree.
    PlaneTerrain terrain(47.0, 10.0, 47.05, 10.05);
    VntAtmosphere atmosphere(&terrain);
    ASSERT_TRUE(atmosphere.initialize(VntSituation(), &terrain));
    EXPECT_EQ(atmosphere.airmassTree()->deepestLevel, 0);
}

TEST(Atmosphere, NoVisibilityGivesNoFog)
{
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    VntSituation situation;
    // A visibility of zero means no fog; put into the usual quotient it would divide by zero.
    situation.visibility = 0.0;
    ASSERT_TRUE(atmosphere.initialize(situation, &terrain));
    EXPECT_EQ(atmosphere.fogDensity, 0.0);
    struct FogPainter : VntAtmospherePainter
    {
        void setFog(float density) override { fog = density; }
        void drawLocalShape(const BtkVec3d&, double, double, const float*, const VntLocalShape&) override {}
        // Starts at a value no fog has, so the test also fails if applyFog() never calls the
        // painter.
        float fog = -1.0f;
    } painter;
    atmosphere.applyFog(painter);
    EXPECT_EQ(painter.fog, 0.0f);
}

// Direction and strength are interpolated separately and linearly, and the direction is not
// normalised again. At 500 m the north wind (-1, 0) and the east wind (0, -1) mix to (-0.5, -0.5)
// with strength 10. At -500 m the factor is -0.5, so the strength is 5 - 0.5 * 10 = 0 and the
// direction (-1, 0) - 0.5 * (1, -1) = (-1.5, 0.5). Above the top layer its values hold.
TEST(Atmosphere, LayerWindInterpolatesBetweenLayersAndHoldsAboveTop)
{
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    VntSituation situation;
    situation.windLayers.push_back({0.0, 0.0, 5.0});     // from the north
    situation.windLayers.push_back({1000.0, 90.0, 15.0}); // from the east
    ASSERT_TRUE(atmosphere.initialize(situation, &terrain));
    struct Case
    {
        double altitude, strength;
        BtkVec3d direction;
    } cases[] = {
        {500.0, 10.0, {-0.5, -0.5, 0.0}}, {0.0, 5.0, {-1.0, 0.0, 0.0}}, {5000.0, 15.0, {0.0, -1.0, 0.0}},
        {-500.0, 0.0, {-1.5, 0.5, 0.0}}, // the line through the two lowest layers continues
    };
    for (const Case& c : cases) {
        BtkVec3d direction;
        double strength = -1.0;
        atmosphere.getLayerWind(c.altitude, direction, strength);
        EXPECT_NEAR(strength, c.strength, 1e-9) << c.altitude;
        EXPECT_NEAR(direction.x, c.direction.x, 1e-9) << c.altitude;
        EXPECT_NEAR(direction.y, c.direction.y, 1e-9) << c.altitude;
    }
}

TEST(Atmosphere, NoLayersIsCalm)
{
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    // An unlikely start value, to show that without layers the direction is left as the caller had
    // it while the strength is set to 0. Callers must therefore not rely on the direction when the
    // strength is 0.
    BtkVec3d direction(7.0, 7.0, 7.0);
    double strength = -1.0;
    atmosphere.getLayerWind(100.0, direction, strength); // before initialize: no layer at all
    EXPECT_EQ(strength, 0.0);
    EXPECT_EQ(direction, BtkVec3d(7.0, 7.0, 7.0));
    ASSERT_TRUE(atmosphere.initialize(VntSituation(), &terrain));
    atmosphere.getLayerWind(3000.0, direction, strength);
    EXPECT_EQ(strength, 0.0);
}

TEST(Atmosphere, SingleLayerHoldsAboveThroughSentinel)
{
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    VntSituation situation;
    // With one layer there is no second one to interpolate to; the sentinel added by initialize()
    // closes the interval above it. Wind from 270 degrees blows east, so y is +1.
    situation.windLayers.push_back({500.0, 270.0, 10.0});
    ASSERT_TRUE(atmosphere.initialize(situation, &terrain));
    for (double altitude : {500.0, 5000.0}) {
        BtkVec3d direction;
        double strength = 0.0;
        atmosphere.getLayerWind(altitude, direction, strength);
        EXPECT_NEAR(strength, 10.0, 1e-9) << altitude;
        EXPECT_NEAR(direction.y, 1.0, 1e-9) << altitude;
    }
}

// A core is drawn if it lies within the given range of the player and its life has not ended. The
// painter notes the latitude of each shape, which tells the three thermals apart.
TEST(Atmosphere, DrawsCoresNearPlayerThatStillLive)
{
    struct CountingPainter : VntAtmospherePainter
    {
        void setFog(float) override {}
        void drawLocalShape(const BtkVec3d&, double latitude, double, const float*, const VntLocalShape&) override
        {
            drawnLatitudes.push_back(latitude);
        }
        std::vector<double> drawnLatitudes;
    } painter;
    TestSimContext clock;
    // The clock runs in milliseconds, thermal times in seconds: now is 100 s. The third thermal
    // below is born at 40 s and lives 50 s, so it ended at 90 s; a birth time of -1 means now.
    clock.clockMs = 100000.0;
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    ASSERT_TRUE(atmosphere.initialize(VntSituation(), &terrain));
    const double lat = 47.1, lon = 10.2, km = 1000.0 * Vnt::degPerM;
    atmosphere.addThermal(lat + 2 * km, lon, 600, 1500, 300, 3, 0, 600, -1);  // near, drawn
    atmosphere.addThermal(lat + 9 * km, lon, 600, 1500, 300, 3, 0, 600, -1);  // beyond 8 km
    atmosphere.addThermal(lat + 3 * km, lon, 600, 1500, 300, 3, 0, 50, 40);   // ended 10 s ago
    atmosphere.drawDebug(painter, BtkVec3d(), lat, lon, 8000.0);
    ASSERT_EQ(painter.drawnLatitudes.size(), 1u);
    EXPECT_NEAR(painter.drawnLatitudes[0], lat + 2 * km, 1e-12);
}

TEST(Atmosphere, AnswersTheWindsocksLayerWind)
{
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    VntSituation situation;
    situation.windLayers.push_back({0.0, 90.0, 6.0}); // from the east
    ASSERT_TRUE(atmosphere.initialize(situation, &terrain));
    // The call goes through the base class, whose version takes a float strength, to reach the
    // interface the windsocks use instead of the atmosphere's own one with a double.
    BtkLayerWind& socks = atmosphere;
    BtkVec3d vector;
    float strength = 0.0f;
    socks.getLayerWind(0.0, vector, strength);
    EXPECT_FLOAT_EQ(strength, 6.0f);
    EXPECT_NEAR(vector.y, -1.0, 1e-9); // blowing towards the west
}

// Replaces the three refreshes by notes of the step in which each was called, so the schedule in
// update() can be tested without any thermals, sinks or waves being made. The test has to advance
// step itself.
class CountingAtmosphere : public VntAtmosphere
{
public:
    using VntAtmosphere::VntAtmosphere;
    void refreshThermals(double, double) override { thermalSteps.push_back(step); }
    void refreshSinks(double, double) override { sinkSteps.push_back(step); }
    void refreshWaves(double, double) override { waveSteps.push_back(step); }
    int step = 0;
    std::vector<int> thermalSteps, sinkSteps, waveSteps;
};

TEST(Atmosphere, UpdateRunsRefreshesOnTheirPeriods)
{
    PlaneTerrain terrain = demoLikeTerrain();
    CountingAtmosphere atmosphere(&terrain);
    // The loop counts in the atmosphere's own member because the overrides read it during
    // update().
    for (atmosphere.step = 1; atmosphere.step <= 12; ++atmosphere.step)
        atmosphere.update(1.0, 47.1, 10.2);
    // The accumulator restarts from zero: each refresh runs at most once per step.
    EXPECT_EQ(atmosphere.waveSteps, (std::vector<int>{1, 3, 5, 7, 9, 11}));
    // With 1.0 passed per step, thermals come round every third step and sinks every sixth; on
    // steps 6 and 12 both run in the same call.
    EXPECT_EQ(atmosphere.thermalSteps, (std::vector<int>{3, 6, 9, 12}));
    EXPECT_EQ(atmosphere.sinkSteps, (std::vector<int>{6, 12}));
}

TEST(Atmosphere, TimeOfDayFactorIsOneAtNoonAndNegativeAtNight)
{
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    testing::internal::CaptureStderr();
    // The day counts from the start of the year: 6 * 30 + 21 - 30 = 171, midsummer.
    atmosphere.setTimeOfDay(12.0, 6 * 30 + 21 - 30);
    const double noon = atmosphere.timeOfDayFactor;
    atmosphere.setTimeOfDay(0.0, 6 * 30 + 21 - 30);
    const double midnight = atmosphere.timeOfDayFactor;
    atmosphere.setTimeOfDay(9.0, 6 * 30 + 21 - 30);
    const double morning = atmosphere.timeOfDayFactor;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_DOUBLE_EQ(noon, 1.0);
    // The factor is not clamped at zero, so users of it must expect negative values while the sun
    // is down.
    EXPECT_LT(midnight, 0.0);
    EXPECT_GT(morning, 0.3);
    EXPECT_LT(morning, 1.0);
    EXPECT_NE(log.find("tod_scale = "), std::string::npos);
    EXPECT_NE(log.find("solar_elev = "), std::string::npos);
}

// At 47 N the noon sun stands 90 - 47 + 23.44 deg high at midsummer (day 171) and
// 90 - 47 - 23.33 deg at midwinter (day 351); the equation of time (-1.2 min in June)
// makes 15 h a little higher than 9 h.
TEST(Atmosphere, TimeOfDayFactorAtKnownDatesAndTimes)
{
    // The borders lie evenly about 47 N, so the mean latitude used for the sun is 47 degrees.
    PlaneTerrain terrain(46.9, 10.0, 47.1, 10.3);
    VntAtmosphere atmosphere(&terrain);
    struct Case
    {
        double hours;
        int day;
        // Text expected in the log, in radians: 1.15953 is about 66.4 degrees, 0.343204 about 19.7
        // degrees.
        const char* noon;
        double factor;
    } cases[] = {
        {9.0, 171, "noon elev = 1.15953", 0.7070543889851602},
        {15.0, 171, "noon elev = 1.15953", 0.7128937947071315},
        {9.0, 351, "noon elev = 0.343204", 0.4741040085888375},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        atmosphere.setTimeOfDay(c.hours, c.day);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.noon), std::string::npos) << log;
        EXPECT_NEAR(atmosphere.timeOfDayFactor, c.factor, 1e-9) << c.hours << " h, day " << c.day;
    }
}

// A cloud group kept alive by reference, as the flight screen's is.
class CountedCloudHost : public BtkObject, public VntCloudHost
{
public:
    bool createCumulus(double, double, double, double, VntCloudHandle&) override { return false; }
    void removeCloud(BtkObject*) override {}
    // Gives the atmosphere an object to hold a reference on; the counts in the test below depend
    // on it.
    BtkObject* hostObject() override { return this; }
};

TEST(Atmosphere, FlightScreenNodeOverTheTerrainGroup)
{
    GngScene scene;
    BtkRefPtr<GgTerrainGroup> terrainGroup = new GgTerrainGroup(&scene); // no areas yet: the globe
    BtkRefPtr<CountedCloudHost> clouds = new CountedCloudHost();
    BtkRefPtr<VntAtmosphere> atmosphere = new VntAtmosphere(&scene, terrainGroup.get(), clouds.get());
    // One reference is the test's own, the other the atmosphere's.
    EXPECT_EQ(clouds->refCount(), 2);
    EXPECT_EQ(atmosphere->name(), "Atmosphere");
    EXPECT_EQ(atmosphere->scene(), &scene);
    // The thermal area's longitude half-width comes from the group's mean latitude, 0.
    EXPECT_NEAR(atmosphere->thermalAreaLongitude, atmosphere->thermalAreaLatitude, 1e-12);
    ASSERT_TRUE(atmosphere->initialize(VntSituation(), terrainGroup.get()));
    // Without areas the terrain group spans the globe, so the tree reaches from pole to pole.
    EXPECT_EQ(atmosphere->airmassTree()->south, -90.0);
    EXPECT_EQ(atmosphere->airmassTree()->north, 90.0);

    // Its debug shapes blend over the scene unlit, untextured, unfogged, without depth writes.
    const GngState* state = atmosphere->state();
    // The state must be on the node itself, since drawing relies on it to set up and restore these
    // modes.
    ASSERT_NE(state, nullptr);
    for (const uint32_t off : {uint32_t(GL_LIGHTING), uint32_t(GL_FOG)})
        EXPECT_EQ(state->disables.count(off), 1u) << off;
    for (const uint32_t on : {uint32_t(GL_BLEND), uint32_t(GL_DEPTH_TEST)})
        EXPECT_EQ(state->enables.count(on), 1u) << on;
    const auto* blend = static_cast<const GngBlendFunc*>(state->attribute(GngBlendFunc::typeId()));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->source, uint32_t(GL_SRC_ALPHA));
    EXPECT_EQ(blend->destination, uint32_t(GL_ONE_MINUS_SRC_ALPHA));
    const auto* depth = static_cast<const GngDepthMask*>(state->attribute(GngDepthMask::typeId()));
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->flag, 0);

    // Never culled.
    atmosphere->computeBound();
    // An infinite radius passes every view test. The dirty flag has to be cleared as well, or the
    // bound would count as still to be computed.
    EXPECT_TRUE(std::isinf(atmosphere->bound.radius));
    EXPECT_FALSE(atmosphere->boundDirty);

    // Releasing the last reference destroys the atmosphere, which must give up its hold on the
    // cloud group.
    atmosphere = nullptr;
    EXPECT_EQ(clouds->refCount(), 1);
}

// A second set-up keeps the field but makes the research thermal once.
TEST(Atmosphere, SecondInitializeKeepsOneResearchThermal)
{
    TestSimContext clock;
    PlaneTerrain terrain = demoLikeTerrain();
    VntAtmosphere atmosphere(&terrain);
    VntSituation situation;
    situation.research = true;
    situation.researchSettings.use_fixed_thermal = true;
    situation.researchSettings.thermal_latitude = 47.1;
    situation.researchSettings.thermal_longitude = 10.2;
    ASSERT_TRUE(atmosphere.initialize(situation, &terrain));
    // Added after the first set-up, so the list is now research thermal, then field thermal.
    VntThermal* field = atmosphere.addThermal(47.15, 10.25, 500, 1500, 300, 3, 0, 1000, -1);
    ASSERT_TRUE(atmosphere.initialize(situation, &terrain));
    ASSERT_EQ(atmosphere.thermals.size(), 2u);
    // The field thermal has moved to the front: the second set-up took the old research thermal
    // out and appended a new one. The raw pointer stays valid because the list still holds the
    // field thermal.
    EXPECT_EQ(atmosphere.thermals[0].get(), field);
    // The tree holds the research thermal once, the field thermal once.
    std::vector<VntSpatialItem*> items;
    // The tree is checked apart from the list, since a thermal removed from one could linger in
    // the other and be found twice.
    atmosphere.getAirmassItems(47.1, 10.2, items);
    EXPECT_EQ(std::count(items.begin(), items.end(), atmosphere.thermals[1].get()), 1);
    items.clear();
    atmosphere.getAirmassItems(47.15, 10.25, items);
    EXPECT_EQ(std::count(items.begin(), items.end(), field), 1);
}

} // namespace
