#include "WeatherTestSupport.h"

#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntThermal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double lat0 = 47.1, lon0 = 10.1;

// An atmosphere over a plane with one layer at 0 m blowing `strength` from `fromDeg`.
struct Winds : ::testing::Test
{
    void build(double riseEast, double strength = 10.0, double fromDeg = 270.0)
    {
        terrain = std::make_unique<PlaneTerrain>(47.0, 10.0, 47.2, 10.3, 0.0, 0.0, riseEast);
        terrain->originLongitude = lon0; // sea level under the query point
        atmosphere = new VntAtmosphere(terrain.get());
        VntSituation situation;
        situation.windLayers.push_back({0.0, fromDeg, strength});
        ASSERT_TRUE(atmosphere->initialize(situation, terrain.get()));
    }
    BtkVec3d windAt(double heightAboveGround)
    {
        VntSurfaceQuery query;
        EXPECT_TRUE(terrain->querySurface(lat0, lon0, query));
        return atmosphere->getWinds(lat0, lon0, query.elevation + heightAboveGround, query);
    }
    void insert(ConstantAirmass& item) { atmosphere->airmassTree()->root->insert(&item); }
    void remove(ConstantAirmass& item) { atmosphere->airmassTree()->root->remove(&item); }

    TestSimContext clock;
    std::unique_ptr<PlaneTerrain> terrain;
    BtkRefPtr<VntAtmosphere> atmosphere;
};

TEST_F(Winds, GroundGradientSlowsWindOnFlatGround)
{
    build(0.0);
    struct Case
    {
        double height, east;
    } cases[] = {
        {500.0, 10.0}, {100.0, 10.0}, {1.0, 10.0 / 3.0}, {0.0, 10.0 / 3.0}, {10.0, 10.0 * std::log(100.0) / std::log(1000.0)},
    };
    for (const Case& c : cases) {
        const BtkVec3d v = windAt(c.height);
        EXPECT_NEAR(v.x, 0.0, 1e-9) << c.height;
        EXPECT_NEAR(v.y, c.east, 1e-9) << c.height;
        EXPECT_NEAR(v.z, 0.0, 1e-9) << c.height;
    }
    EXPECT_NEAR(windAt(10.0).y, 6.67, 0.005);
}

TEST_F(Winds, WindwardSlopeLiftsTheAir)
{
    build(std::tan(10.0 * Vnt::degToRad)); // rising towards the east, into the wind's path
    const BtkVec3d v = windAt(100.0);
    EXPECT_NEAR(v.z, -0.99 * 10.0 * std::sin(10.0 * Vnt::degToRad), 1e-6);
    EXPECT_NEAR(v.length(), 10.0, 0.01); // the wind bends along the slope, keeping nearly its speed
    // Above the ridge height scale the deflection has faded out.
    EXPECT_NEAR(windAt(1200.0).z, 0.0, 1e-9);
}

TEST_F(Winds, LeeSlopeSinks)
{
    build(std::tan(10.0 * Vnt::degToRad), 10.0, 90.0); // wind from the east, down the slope
    EXPECT_NEAR(windAt(100.0).z, 0.99 * 10.0 * std::sin(10.0 * Vnt::degToRad), 1e-6);
}

TEST_F(Winds, StrongestVerticalSpeedWins)
{
    build(0.0, 0.0);
    const double s = lat0 - 0.01, w = lon0 - 0.01, n = lat0 + 0.01, e = lon0 + 0.01;
    struct Case
    {
        double first, second, expectedZ;
    } cases[] = {{3.0, -2.0, -3.0}, {-1.0, -2.0, 1.0}, {0.5, 2.0, -2.0}};
    for (const Case& c : cases) {
        ConstantAirmass a(3, c.first, s, w, n, e), b(5, c.second, s, w, n, e);
        insert(a);
        insert(b);
        EXPECT_NEAR(windAt(500.0).z, c.expectedZ, 1e-12) << c.first << ", " << c.second;
        remove(a);
        remove(b);
    }
    ConstantAirmass neither(1, 5.0, s, w, n, e); // neither thermal nor sink found: no lift
    insert(neither);
    EXPECT_EQ(windAt(500.0).z, 0.0);
    remove(neither);
}

TEST_F(Winds, InvalidWindIsLoggedAndZeroed)
{
    build(0.0, 250.0);
    ConstantAirmass lift(3, 3.0, lat0 - 0.01, lon0 - 0.01, lat0 + 0.01, lon0 + 0.01);
    insert(lift);
    testing::internal::CaptureStderr();
    const BtkVec3d v = windAt(500.0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("VntAtmosphere::getWinds() (waves) Invalid wind vector: ["), std::string::npos) << log;
    EXPECT_NE(log.find(" 250 0]"), std::string::npos) << log;
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.y, 0.0);
    EXPECT_EQ(v.z, -3.0);
    remove(lift);
}

TEST_F(Winds, TurbulenceGrowsWithShearNearGround)
{
    build(0.0);
    VntSurfaceQuery query;
    terrain->querySurface(lat0, lon0, query);
    // One layer: no shear aloft, no lee slope on flat ground, no items.
    EXPECT_NEAR(atmosphere->getTurbulence(lat0, lon0, 500.0, query), 0.0, 1e-12);
    VntSituation situation;
    situation.windLayers.push_back({0.0, 270.0, 0.0});
    situation.windLayers.push_back({100.0, 270.0, 10.0});
    ASSERT_TRUE(atmosphere->initialize(situation, terrain.get()));
    atmosphere->turbulenceStrength = 2.0;
    // 0.1 m/s per metre over 20 m, divided by twice the half spacing.
    EXPECT_NEAR(atmosphere->getTurbulence(lat0, lon0, 50.0, query), 2.0 * 2.0 / 20.0, 1e-9);
}

// An airmass item whose turbulence is the same everywhere in its box.
class TurbulentAirmass : public ConstantAirmass
{
public:
    TurbulentAirmass(int32_t kindBits, double turbulenceValue, double south, double west, double north, double east)
        : ConstantAirmass(kindBits, 0.0, south, west, north, east), value(turbulenceValue)
    {
    }
    double turbulence(double, double, double) override { return value; }
    double value;
};

// Each term of the turbulence alone, times a turbulence strength of 2.
TEST_F(Winds, TurbulenceTermsAloneAtFixedPoints)
{
    const double lee10 = 0.20326668694206632; // c.z of the lee slope below, 100 m up
    struct Case
    {
        const char* term;
        double riseEast, windStrength, fromDeg, itemTurbulence, height, expected;
    } cases[] = {
        // 1 % of the strongest item's turbulence; calm, flat: nothing else.
        {"item", 0.0, 0.0, 270.0, 40.0, 500.0, 2.0 * 0.01 * 40.0},
        // Wind from the east down a slope rising east at 10 deg: the air follows the lee.
        {"lee", std::tan(10.0 * Vnt::degToRad), 10.0, 90.0, 0.0, 100.0, 2.0 * lee10},
        // The same slope windward: the deflected wind rises, which adds nothing.
        {"windward", std::tan(10.0 * Vnt::degToRad), 10.0, 270.0, 0.0, 100.0, 0.0},
        // Above the ridge height scale the lee term uses the layer's own down component, 0.
        {"lee aloft", std::tan(10.0 * Vnt::degToRad), 10.0, 90.0, 0.0, 1500.0, 0.0},
    };
    for (const Case& c : cases) {
        build(c.riseEast, c.windStrength, c.fromDeg);
        atmosphere->turbulenceStrength = 2.0;
        TurbulentAirmass item(3, c.itemTurbulence, lat0 - 0.01, lon0 - 0.01, lat0 + 0.01, lon0 + 0.01);
        TurbulentAirmass weaker(5, c.itemTurbulence / 2.0, lat0 - 0.01, lon0 - 0.01, lat0 + 0.01, lon0 + 0.01);
        insert(item);
        insert(weaker);
        VntSurfaceQuery query;
        ASSERT_TRUE(terrain->querySurface(lat0, lon0, query));
        EXPECT_NEAR(atmosphere->getTurbulence(lat0, lon0, query.elevation + c.height, query), c.expected, 1e-9)
            << c.term;
        remove(item);
        remove(weaker);
    }
}

TEST_F(Winds, ShearNearTheGroundDividesByTwiceTheSampleSpacing)
{
    build(0.0);
    VntSituation situation;
    situation.windLayers.push_back({0.0, 270.0, 0.0});
    situation.windLayers.push_back({100.0, 270.0, 10.0});
    ASSERT_TRUE(atmosphere->initialize(situation, terrain.get()));
    VntSurfaceQuery query;
    terrain->querySurface(lat0, lon0, query);
    // 5 m up: samples at 15 m and 0.1 m, 1.5 - 0.01 m/s over 2 x 14.9 m.
    EXPECT_NEAR(atmosphere->getTurbulence(lat0, lon0, 5.0, query), 1.49 / 29.8, 1e-9);
    // 50 m up: 2 m/s over 20 m.
    EXPECT_NEAR(atmosphere->getTurbulence(lat0, lon0, 50.0, query), 0.1, 1e-9);
}

// What the aircraft step hands over: its position and the terrain point under it.
struct FakeAircraftState
{
    double latitude, longitude, altitude;
    VntSurfaceQuery terrainQuery;
};

TEST_F(Winds, AircraftStateFormsAnswerAtItsPosition)
{
    build(std::tan(10.0 * Vnt::degToRad), 10.0, 90.0);
    FakeAircraftState state{lat0, lon0, 0.0, VntSurfaceQuery()};
    ASSERT_TRUE(terrain->querySurface(lat0, lon0, state.terrainQuery));
    state.altitude = state.terrainQuery.elevation + 100.0;
    EXPECT_NEAR(atmosphere->getWinds(state).z, 0.99 * 10.0 * std::sin(10.0 * Vnt::degToRad), 1e-6);
    EXPECT_NEAR(atmosphere->getTurbulence(state), 0.20326668694206632, 1e-9);
    ConstantAirmass lift(3, 2.0, lat0 - 0.01, lon0 - 0.01, lat0 + 0.01, lon0 + 0.01);
    insert(lift);
    std::vector<VntSpatialItem*> items;
    atmosphere->getAirmassItems(state, items);
    EXPECT_EQ(items.size(), 1u);
    remove(lift);
}

} // namespace

// The query marks the thermals it rules out in a 64-bit mask and asks each item otherwise:
// with 63 to 66 thermals at the point, the last ruled out and the first the lift, the answer
// is the exhaustive query's and the first thermal's.
TEST_F(Winds, ThermalsRuledOutAroundTheMaskSizeAnswerAsTheExhaustiveQuery)
{
    for (size_t count : {63u, 64u, 65u, 66u}) {
        SCOPED_TRACE(count);
        build(0.0, 0.0);
        clock.clockMs = 12.0 * 3600000.0;
        const double now = 12.0 * 3600.0, altitude = 1000.0;
        VntThermal* lift = atmosphere->addThermal(lat0, lon0, 0.0, 3000.0, 300.0, 3.0, 0.0, 3600.0, now - 600.0);
        ASSERT_NE(lift, nullptr);
        // The others hold the point in their boxes' corners, beyond their reach.
        const double offset = 360.0 * Vnt::degPerM;
        std::vector<VntThermal*> others;
        for (size_t i = 1; i < count; ++i)
            others.push_back(atmosphere->addThermal(lat0 + offset, lon0 + offset / std::cos(lat0 * Vnt::degToRad),
                                                    0.0, 3000.0, 300.0, 2.0, 0.0, 3600.0, now - 600.0));
        std::vector<VntSpatialItem*> items;
        atmosphere->getAirmassItems(lat0, lon0, items);
        ASSERT_EQ(items.size(), count);
        ASSERT_EQ(items.front(), lift);
        ASSERT_TRUE(others.back()->ruledOut(lat0, lon0, altitude));
        ASSERT_FALSE(lift->ruledOut(lat0, lon0, altitude));

        VntSurfaceQuery query;
        ASSERT_TRUE(terrain->querySurface(lat0, lon0, query));
        const double rising = lift->verticalSpeed(lat0, lon0, altitude); // m/s, positive up
        ASSERT_GT(rising, 1.0);
        atmosphere->exhaustiveQueries = VntThermal::exactDistanceOnly = true;
        const double exhaustive = atmosphere->getWinds(lat0, lon0, altitude, query).z;
        atmosphere->exhaustiveQueries = VntThermal::exactDistanceOnly = false;
        const double got = atmosphere->getWinds(lat0, lon0, altitude, query).z;
        ASSERT_FALSE(atmosphere->lastQueryFromNeighbourhood());
        EXPECT_NEAR(exhaustive, -rising, 1e-12); // north-east-down
        EXPECT_EQ(got, exhaustive);
    }
}
