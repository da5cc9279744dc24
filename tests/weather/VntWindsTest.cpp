#include "WeatherTestSupport.h"

#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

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

} // namespace
