#include "WeatherTestSupport.h"

#include "base/BtkRandom.h"
#include "base/BtkTimer.h"
#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr double south = 47.0, west = 10.0, north = 47.288, east = 10.4224;
constexpr double midLat = (south + north) / 2, midLon = (west + east) / 2;

// Destination (degrees) from the middle of the area, bearing clockwise from north.
void offset(double bearingDeg, double metres, double& latitude, double& longitude)
{
    const double b = bearingDeg * Vnt::degToRad;
    latitude = midLat + metres * std::cos(b) * Vnt::degPerM;
    longitude = midLon + metres * std::sin(b) * Vnt::degPerM / std::cos(midLat * Vnt::degToRad);
}

struct ThermalField : ::testing::Test
{
    void build(double riseNorth = 0.0, double riseEast = 0.0)
    {
        terrain = std::make_unique<PlaneTerrain>(south, west, north, east, 500.0, riseNorth, riseEast);
        atmosphere = new VntAtmosphere(terrain.get());
        VntSituation situation;
        situation.max_num_thermals = 100;
        situation.max_num_sink = 50;
        situation.thermal_area = 10.0;
        ASSERT_TRUE(atmosphere->initialize(situation, terrain.get()));
    }
    VntThermal* thermalAt(double bearing, double metres)
    {
        double latitude, longitude;
        offset(bearing, metres, latitude, longitude);
        return atmosphere->addThermal(latitude, longitude, 500.0, 1500.0, 300.0, 3.0, 0.0, 1000.0, -1.0);
    }
    size_t itemsAt(double latitude, double longitude)
    {
        std::vector<VntSpatialItem*> items;
        atmosphere->getAirmassItems(latitude, longitude, items);
        return items.size();
    }

    // A thermal map over the whole area: columns cells per row, one row, west to east.
    void setMap(int32_t columns, std::vector<uint8_t> values)
    {
        VntThermalMap& map = atmosphere->thermalMap;
        map.swLatitude = south;
        map.swLongitude = west;
        map.neLatitude = north;
        map.neLongitude = east;
        map.columns = columns;
        map.rows = 1;
        map.cellHeight = north - south;
        map.cellWidth = (east - west) / columns;
        map.data = std::move(values);
    }

    TestSimContext clock;
    std::unique_ptr<PlaneTerrain> terrain;
    BtkRefPtr<VntAtmosphere> atmosphere;
};

TEST_F(ThermalField, AddThermalNeedsTreeAndSetsCloudBase)
{
    terrain = std::make_unique<PlaneTerrain>(south, west, north, east);
    atmosphere = new VntAtmosphere(terrain.get());
    EXPECT_EQ(atmosphere->addThermal(midLat, midLon, 500, 1500, 300, 3, 0, 1000, -1), nullptr);
    EXPECT_EQ(atmosphere->createSink(midLat, midLon), nullptr);
    ASSERT_TRUE(atmosphere->initialize(VntSituation(), terrain.get()));
    VntThermal* thermal = atmosphere->addThermal(midLat, midLon, 500, 1500, 300, 3, 0, 1000, -1);
    ASSERT_NE(thermal, nullptr);
    // 1500 - (2100 - 1800) above the base.
    EXPECT_DOUBLE_EQ(thermal->cloudBase, 1700.0);
    EXPECT_EQ(itemsAt(midLat, midLon), 1u);
}

TEST_F(ThermalField, InitThermalsOnTiltedTerrainFillsTheArea)
{
    build(0.0, std::tan(20.0 * Vnt::degToRad));
    setMap(1, {255});
    atmosphere->maxThermals = 1000;
    Btk::srand(1234);
    testing::internal::CaptureStderr();
    atmosphere->initThermals(midLat, midLon);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("initializing thermals (1000):"), std::string::npos);

    // 2000 tries, each taken with p = cos 20 deg: 1879 thermals, give or take 11 (one
    // standard deviation); a probability of 1 would give 2000, of cos 25 deg 1813.
    const double p = std::cos(20.0 * Vnt::degToRad);
    const double expected = 2000.0 * p;
    EXPECT_NEAR(double(atmosphere->thermals.size()), expected, 3.0 * std::sqrt(2000.0 * p * (1.0 - p)));
    const uint32_t now = VntThermal::now();
    bool agesSpread = false;
    for (const BtkRefPtr<VntThermal>& thermal : atmosphere->thermals) {
        const BtkVec3d base = thermal->core.front();
        EXPECT_TRUE(terrain->area.contains(base.x, base.y));
        // The slope walk moved the trigger uphill (east) from the start of the area.
        EXPECT_GE(thermal->radius, 150.0f);
        EXPECT_GE(thermal->strength, 1.0f);
        EXPECT_LE(int64_t(thermal->birth), int64_t(now));
        agesSpread |= int64_t(now) - thermal->birth > 60000;
    }
    EXPECT_TRUE(agesSpread);
    // The map is 1 and the ground faces the sun at 20 deg: sinks only where u > 1 - cos 20.
    EXPECT_LE(atmosphere->sinks.size(), 50u);
    EXPECT_GT(atmosphere->sinks.size(), 0u);
    EXPECT_EQ(atmosphere->thermalLifeMin, 600);
}

TEST_F(ThermalField, ClimbSlopeWalksUphillAndStopsAtEdge)
{
    build(0.0, 0.1); // rising east, 5.7 deg
    double latitude = midLat, longitude = midLon, base = 0.0;
    VntSurfaceQuery query;
    atmosphere->climbSlope(latitude, longitude, base, query, 90.0);
    EXPECT_GT(longitude, midLon);
    EXPECT_NEAR(latitude, midLat, 1e-6);
    EXPECT_GT(base, 500.0);
    // 50 steps of 5.7 x 2.5 m after the first 50 m, on the sphere of 1852 m per arc minute.
    const double walked = (longitude - midLon) * std::cos(midLat * Vnt::degToRad) * 60.0 * 1852.0;
    EXPECT_NEAR(walked, 50.0 + 49 * std::atan(0.1) / Vnt::degToRad * 2.5, 1.0);
    // Downhill nothing moves.
    double downLat = midLat, downLon = midLon, downBase = 10000.0;
    atmosphere->climbSlope(downLat, downLon, downBase, query, 270.0);
    EXPECT_EQ(downLon, midLon);
}

TEST_F(ThermalField, ExpiredItemsLeaveListsAndTree)
{
    build();
    atmosphere->maxThermals = 0;
    clock.clockMs = 3600000.0;
    VntThermal* thermal = thermalAt(0.0, 0.0);
    ASSERT_NE(thermal, nullptr);
    VntSink* sink = atmosphere->createSink(midLat + 0.05, midLon);
    ASSERT_NE(sink, nullptr);
    atmosphere->maxSinks = 0;
    EXPECT_EQ(itemsAt(midLat, midLon), 1u);
    clock.clockMs += 999000.0;
    atmosphere->refreshThermals(midLat, midLon);
    EXPECT_EQ(atmosphere->thermals.size(), 1u);
    clock.clockMs += 2000.0; // past birth + life
    atmosphere->refreshThermals(midLat, midLon);
    EXPECT_TRUE(atmosphere->thermals.empty());
    EXPECT_EQ(itemsAt(midLat, midLon), 0u);

    atmosphere->refreshSinks(midLat, midLon);
    ASSERT_EQ(atmosphere->sinks.size(), 1u);
    sink->birth = std::fmod(Btk::timeOfDay().ms - (sink->life + 5.0) * 1000.0 + 86400000.0, 86400000.0);
    atmosphere->refreshSinks(midLat, midLon);
    EXPECT_TRUE(atmosphere->sinks.empty());
    EXPECT_EQ(itemsAt(midLat + 0.05, midLon), 0u);
}

TEST_F(ThermalField, SmallTerrainTreeSurvivesEmptyingAndRefilling)
{
    terrain = std::make_unique<PlaneTerrain>(47.0, 10.0, 47.05, 10.05); // under 10 km: one level
    atmosphere = new VntAtmosphere(terrain.get());
    ASSERT_TRUE(atmosphere->initialize(VntSituation(), terrain.get()));
    atmosphere->maxThermals = 0;
    ASSERT_EQ(atmosphere->airmassTree()->deepestLevel, 0);
    atmosphere->addThermal(47.02, 10.02, 500, 1500, 300, 3, 0, 100, -1);
    clock.clockMs += 200000.0;
    atmosphere->refreshThermals(47.02, 10.02); // its last item leaves the root
    EXPECT_TRUE(atmosphere->thermals.empty());
    atmosphere->addThermal(47.03, 10.03, 500, 1500, 300, 3, 0, 100, -1);
    EXPECT_EQ(itemsAt(47.03, 10.03), 1u);
}

TEST_F(ThermalField, ThermalBornInFutureIsRemoved)
{
    build();
    atmosphere->maxThermals = 0;
    clock.clockMs = 100000.0;
    atmosphere->addThermal(midLat, midLon, 500, 1500, 300, 3, 0, 1000, 200.0);
    atmosphere->refreshThermals(midLat, midLon);
    EXPECT_TRUE(atmosphere->thermals.empty());
}

TEST_F(ThermalField, SinkBornBeforeMidnightExpiresAfterIt)
{
    build();
    atmosphere->maxSinks = 0;
    VntSink* sink = atmosphere->createSink(midLat, midLon);
    ASSERT_NE(sink, nullptr);
    // Born a minute "later" in the day: that is, almost a day ago across midnight.
    sink->birth = std::fmod(Btk::timeOfDay().ms + 60000.0, 86400000.0);
    atmosphere->refreshSinks(midLat, midLon);
    EXPECT_TRUE(atmosphere->sinks.empty());
}

TEST_F(ThermalField, MultiplayerCreatesNothingButAcceptsServerThermals)
{
    build();
    clock.multiplayer = true;
    atmosphere->refreshThermals(midLat, midLon);
    atmosphere->refreshSinks(midLat, midLon);
    EXPECT_TRUE(atmosphere->thermals.empty());
    EXPECT_TRUE(atmosphere->sinks.empty());
    ASSERT_NE(thermalAt(0.0, 0.0), nullptr);
    EXPECT_EQ(atmosphere->thermals.size(), 1u);
}

TEST_F(ThermalField, RefreshFillsToTargetAndNightCreatesNone)
{
    build();
    Btk::srand(7);
    atmosphere->refreshThermals(midLat, midLon);
    EXPECT_GT(atmosphere->thermals.size(), 30u);
    EXPECT_LE(atmosphere->thermals.size(), 100u);

    build();
    atmosphere->timeOfDayFactor = -0.2;
    atmosphere->refreshThermals(midLat, midLon);
    EXPECT_TRUE(atmosphere->thermals.empty());
}

TEST_F(ThermalField, OutsideTerrainOnlyPlaceholders)
{
    build();
    Btk::srand(5);
    atmosphere->refreshThermals(south - 1.0, west - 1.0);
    EXPECT_EQ(atmosphere->thermals.size(), 100u);
    for (const BtkRefPtr<VntThermal>& thermal : atmosphere->thermals)
        EXPECT_EQ(thermal->strength, 0.0f);
}

TEST_F(ThermalField, FindThermalInSectorTakesNearestBeyond500mWithCloudBonus)
{
    build();
    thermalAt(0.0, 300.0);                    // too near
    VntThermal* east2k = thermalAt(90.0, 2000.0);
    VntThermal* west5k = thermalAt(270.0, 5000.0);
    VntThermal* north1k = thermalAt(5.0, 1000.0);
    double distance = 0.0;
    EXPECT_EQ(atmosphere->findThermalInSector(midLat, midLon, 800.0, distance, nullptr, -9999, 9999), north1k);
    EXPECT_NEAR(distance, 1000.0, 5.0);
    west5k->cloud = new BtkObject; // counts at a tenth of its distance
    EXPECT_EQ(atmosphere->findThermalInSector(midLat, midLon, 800.0, distance, nullptr, -9999, 9999), west5k);
    EXPECT_NEAR(distance, 5000.0, 10.0);
    EXPECT_EQ(atmosphere->findThermalInSector(midLat, midLon, 800.0, distance, west5k, -9999, 9999), north1k);
    west5k->searchExcluded = true;
    EXPECT_EQ(atmosphere->findThermalInSector(midLat, midLon, 800.0, distance, nullptr, 45, 135), east2k);

    struct Case
    {
        double from, to;
        VntThermal* expected;
    } sectors[] = {
        {350.0, 20.0, north1k}, {-10.0, 20.0, north1k}, {60.0, 120.0, east2k}, {100.0, 350.0, nullptr},
    };
    for (const Case& c : sectors)
        EXPECT_EQ(atmosphere->findThermalInSector(midLat, midLon, 800.0, distance, nullptr, c.from, c.to), c.expected)
            << c.from << ".." << c.to;
}

TEST_F(ThermalField, FindThermalAheadTakesThePlainHeadingDifference)
{
    build();
    VntThermal* slightlyRight = thermalAt(10.0, 3000.0);
    VntThermal* farLeft = thermalAt(300.0, 3000.0);
    double distance = 0.0;
    // Heading 350: 340 deg to the first (not 20: the difference is not brought into
    // 0..180), 50 deg to the second.
    EXPECT_EQ(atmosphere->findThermalAhead(midLat, midLon, 1500.0, distance, 350.0, 30.0, nullptr, -9999, 9999),
              farLeft);
    EXPECT_NEAR(distance, 3000.0, 10.0);
    EXPECT_EQ(atmosphere->findThermalAhead(midLat, midLon, 1500.0, distance, 40.0, 30.0, nullptr, -9999, 9999),
              slightlyRight);
    // Out of glide reach (1000 m above the bases x 2): the nearest in any direction.
    EXPECT_EQ(atmosphere->findThermalAhead(midLat, midLon, 1500.0, distance, 320.0, 2.0, nullptr, -9999, 9999),
              atmosphere->findThermalInSector(midLat, midLon, 1500.0, distance, nullptr, -9999, 9999));
}

// The placeholders beyond the terrain hold no lift: neither search flies to one, however
// near and straight ahead it lies.
TEST_F(ThermalField, SearchesPassOverPlaceholders)
{
    build();
    VntThermal* real = thermalAt(30.0, 3000.0);
    double latitude = 0.0, longitude = 0.0;
    offset(0.0, 1500.0, latitude, longitude);
    BtkRefPtr<VntThermal> placeholder = new VntThermal(atmosphere.get(), latitude, longitude, 0.0, 0.0f, 0.0f, 0.0f,
                                                       0.0f, 1000.0f, -1.0f);
    atmosphere->thermals.push_back(placeholder);
    double distance = 0.0;
    EXPECT_EQ(atmosphere->findThermalAhead(midLat, midLon, 1500.0, distance, 0.0, 30.0, nullptr, -9999, 9999), real);
    EXPECT_EQ(atmosphere->findThermalInSector(midLat, midLon, 1500.0, distance, nullptr, -9999, 9999), real);
}

// The cloud bonus of the search ahead: a thermal 3000 m away 1 deg off the heading costs
// 24000; one with a cloud at 30 deg costs 0.03 x 720000 = 21600 and wins, at 37 deg
// 0.03 x 888000 = 26640 and loses.
TEST_F(ThermalField, FindThermalAheadCountsACloudAtThreePercent)
{
    struct Case
    {
        double cloudBearing;
        bool cloudWins;
    } cases[] = {{30.0, true}, {37.0, false}, {-30.0 + 360.0, false}};
    for (const Case& c : cases) {
        build();
        VntThermal* plain = thermalAt(1.0, 3000.0);
        VntThermal* clouded = thermalAt(c.cloudBearing, 3000.0);
        clouded->cloud = new BtkObject;
        double distance = 0.0;
        EXPECT_EQ(atmosphere->findThermalAhead(midLat, midLon, 1500.0, distance, 0.0, 30.0, nullptr, -9999, 9999),
                  c.cloudWins ? clouded : plain)
            << c.cloudBearing;
    }
}

// A cloud counts at a tenth of its distance: at 9 km it beats a plain thermal at 1 km, at
// 11 km it does not.
TEST_F(ThermalField, FindThermalInSectorCountsACloudAtATenth)
{
    for (const double cloudM : {9000.0, 11000.0}) {
        build();
        VntThermal* near = thermalAt(0.0, 1000.0);
        VntThermal* clouded = thermalAt(180.0, cloudM);
        clouded->cloud = new BtkObject;
        double distance = 0.0;
        EXPECT_EQ(atmosphere->findThermalInSector(midLat, midLon, 800.0, distance, nullptr, -9999, 9999),
                  cloudM < 10000.0 ? clouded : near)
            << cloudM;
    }
}

// The probability is the map value times the cosine between the ground normal and the sun.
TEST_F(ThermalField, ThermalProbabilityIsMapTimesSunOnTheSlope)
{
    const double tilt = 20.0 * Vnt::degToRad;
    struct Case
    {
        const char* sun;
        BtkVec3d direction; // towards the sun, north-east-down
        double expected;
    } cases[] = {
        {"overhead", {0.0, 0.0, -1.0}, 0.8 * std::cos(tilt)},
        {"square on the slope", {0.0, -std::sin(tilt), -std::cos(tilt)}, 0.8},
        {"low in the west", {0.0, -std::cos(10.0 * Vnt::degToRad), -std::sin(10.0 * Vnt::degToRad)},
         0.8 * std::cos(60.0 * Vnt::degToRad)},
        {"behind the slope", {0.0, std::sin(tilt), std::cos(tilt)}, -0.8},
    };
    build(0.0, std::tan(tilt)); // rising east: the slope faces west
    setMap(1, {204});           // 0.8
    for (const Case& c : cases) {
        atmosphere->sunDirection = c.direction;
        VntSurfaceQuery query;
        EXPECT_NEAR(atmosphere->thermalProbability(midLat, midLon, query), c.expected, 1e-9) << c.sun;
    }
    // Off the terrain: one half, whatever the sun.
    VntSurfaceQuery query;
    EXPECT_EQ(atmosphere->thermalProbability(south - 1.0, midLon, query), 0.5);
}

// A two-valued map, 1 in the west half and 0 in the east, under the sun overhead on flat
// ground: thermals start only in the west, sinks only in the east.
TEST_F(ThermalField, SinksTakeTheCellsWhereThermalsAreUnlikely)
{
    build();
    setMap(2, {255, 0});
    Btk::srand(99);
    testing::internal::CaptureStderr();
    atmosphere->initThermals(midLat, midLon);
    testing::internal::GetCapturedStderr();
    ASSERT_GT(atmosphere->thermals.size(), 50u);
    ASSERT_GT(atmosphere->sinks.size(), 20u);
    for (const BtkRefPtr<VntThermal>& thermal : atmosphere->thermals)
        EXPECT_LT(thermal->core.front().y, midLon);
    for (const BtkRefPtr<VntSink>& sink : atmosphere->sinks)
        EXPECT_GT(sink->longitude, midLon);

    // The refresh replaces expired sinks by the same rule.
    const size_t count = atmosphere->sinks.size();
    for (const BtkRefPtr<VntSink>& sink : atmosphere->sinks)
        sink->birth = std::fmod(Btk::timeOfDay().ms - 3600000.0 + 86400000.0, 86400000.0);
    atmosphere->refreshSinks(midLat, midLon);
    EXPECT_GT(atmosphere->sinks.size(), count / 4);
    for (const BtkRefPtr<VntSink>& sink : atmosphere->sinks)
        EXPECT_GT(sink->longitude, midLon);
}

// Over a tile of mean elevation 1000 m the thermal reaches 0.2 x 1000 m higher; without a
// tile it reaches the ceiling.
TEST_F(ThermalField, ThermalOverHighGroundGainsAFifthOfTheTileMean)
{
    struct Case
    {
        bool tiles;
        double expectedHeight;
    } cases[] = {{true, 2100.0 - 505.0 + 200.0}, {false, 2100.0 - 505.0}};
    for (const Case& c : cases) {
        build();
        terrain->tileMean = 1000.0;
        terrain->hasTiles = c.tiles;
        VntSurfaceQuery query;
        ASSERT_TRUE(terrain->querySurface(midLat, midLon, query));
        testing::internal::CaptureStderr();
        VntThermal* thermal = atmosphere->creatThermal(midLat, midLon, query);
        testing::internal::GetCapturedStderr();
        ASSERT_NE(thermal, nullptr);
        EXPECT_NEAR(thermal->base(), 505.0, 1e-9);
        EXPECT_NEAR(thermal->top() - thermal->base(), c.expectedHeight, 1e-3) << c.tiles;
    }
}

// Sink radii spread evenly between the minimum and the maximum; strengths spread normally
// by 0.4 of the mean.
TEST_F(ThermalField, SinkRadiusIsUniformAndStrengthNormal)
{
    build();
    Btk::srand(31);
    const int n = 4000;
    double radiusSum = 0.0, radiusSquares = 0.0, strengthSum = 0.0, strengthSquares = 0.0;
    float smallest = 1e9f, largest = 0.0f;
    for (int i = 0; i < n; ++i) {
        VntSink* sink = atmosphere->createSink(midLat, midLon);
        radiusSum += sink->radius;
        radiusSquares += double(sink->radius) * sink->radius;
        strengthSum += sink->strength;
        strengthSquares += double(sink->strength) * sink->strength;
        smallest = std::min(smallest, sink->radius);
        largest = std::max(largest, sink->radius);
    }
    const double radiusMean = radiusSum / n, strengthMean = strengthSum / n;
    // Uniform over 200..1000 m: mean 600, standard deviation 800 / sqrt 12 = 230.9.
    EXPECT_NEAR(radiusMean, 600.0, 3.0 * 230.9 / std::sqrt(double(n)));
    EXPECT_NEAR(std::sqrt(radiusSquares / n - radiusMean * radiusMean), 230.9, 6.0);
    EXPECT_GE(smallest, 200.0f);
    EXPECT_LT(smallest, 202.0f);
    EXPECT_LE(largest, 1000.0f);
    EXPECT_GT(largest, 998.0f);
    // 2.5 m/s, give or take 1.0.
    EXPECT_NEAR(strengthMean, 2.5, 3.0 * 1.0 / std::sqrt(double(n)));
    EXPECT_NEAR(std::sqrt(strengthSquares / n - strengthMean * strengthMean), 1.0, 0.04);
}

// A fake of the server's terrain walk: a plane it counts the queries of. No atmosphere.
TEST(TriggerPlacement, NeedsOnlyATerrainAndASeed)
{
    PlaneTerrain terrain(south, west, north, east, 500.0, 0.0, 0.2); // rising east at 11.3 deg
    double latitude = midLat, longitude = midLon, base = 0.0;
    VntSurfaceQuery query;
    ASSERT_TRUE(VntAtmosphere::placeTrigger(latitude, longitude, base, terrain, query));
    EXPECT_NEAR(latitude, midLat, 1e-6);
    EXPECT_GT(longitude, midLon); // uphill, east
    // 50 steps: 50 m, then 49 of 11.31 x 2.5 m; the base is the ground reached (not 5 m above).
    const double walked = (longitude - midLon) * std::cos(midLat * Vnt::degToRad) * 60.0 * 1852.0;
    EXPECT_NEAR(walked, 50.0 + 49 * std::atan(0.2) / Vnt::degToRad * 2.5, 1.0);
    EXPECT_NEAR(base, query.elevation, 1e-9);
    EXPECT_EQ(terrain.queries, 51);
    // Flat ground: the trigger stays, 5 m above it.
    PlaneTerrain flat(south, west, north, east, 300.0);
    latitude = midLat, longitude = midLon;
    ASSERT_TRUE(VntAtmosphere::placeTrigger(latitude, longitude, base, flat, query));
    EXPECT_EQ(longitude, midLon);
    EXPECT_EQ(base, 305.0);
    // Off the terrain nothing is placed.
    EXPECT_FALSE(VntAtmosphere::placeTrigger(latitude = south - 1.0, longitude, base, flat, query));

    // The same seed gives the same random field: an atmosphere does not reseed.
    auto draw = [] {
        Btk::srand(77);
        VntAtmosphere atmosphere(nullptr);
        return Btk::rand();
    };
    const int first = draw();
    EXPECT_EQ(draw(), first);
}

} // namespace
