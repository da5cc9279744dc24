// The airmass quadtree's leaf cells against the whole-leaf scan they replace: the same
// items in the same order at random points, on box edges and cell borders, after
// removals; and over the demo terrain with 1000 thermals and 1000 sinks the atmosphere's
// winds and turbulence, bit for bit, with the terrain normal fetched only where the ridge
// band needs it and the thermals' cheap distance bound before their exact test; and the box
// of items kept around a run of queries close together, as an aircraft's panels ask.
#include "WeatherTestSupport.h"

#include "navdata/VntSituation.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainSurface.h"
#include "weather/VntAirmassClock.h"
#include "weather/VntAirmassTree.h"
#include "weather/VntQuadTile.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntSink.h"
#include "weather/VntThermal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(AirmassCells, ListTheItemsTheWholeLeafScanFindsInItsOrder)
{
    // 0.32 degrees in 2 levels: leaves of 0.08 degrees, cells of 0.005.
    VntAirmassTree tree(47.0, 10.0, 47.32, 10.32, 2);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> corner(46.98, 47.34), size(0.0, 0.03);
    std::vector<std::unique_ptr<ConstantAirmass>> items;
    for (int i = 0; i < 600; ++i) {
        const double s = corner(random), w = corner(random) - 37.0;
        // Some boxes lie on cell borders exactly, some are points, some reach outside.
        const double h = i % 7 == 0 ? 0.0 : size(random), x = i % 11 == 0 ? 0.005 : size(random);
        const double south = i % 5 == 0 ? 47.0 + 0.005 * (i % 64) : s, west = i % 5 == 0 ? 10.0 + 0.005 * (i % 60) : w;
        items.push_back(std::make_unique<ConstantAirmass>(1 << (i % 4), 1.0, south, west, south + h, west + x));
        tree.root->insert(items.back().get());
    }
    // Removals rebuild the cells of the leaves they touch.
    for (int i = 0; i < 600; i += 9)
        tree.root->remove(items[size_t(i)].get());

    std::uniform_real_distribution<double> lat(46.99, 47.33), lon(9.99, 10.33);
    std::uniform_int_distribution<int> pick(0, 599), cellLine(0, 64);
    struct Points
    {
        const char* name;
        int kind; // 0 random, 1 a box corner or edge, 2 a cell border
    };
    for (const Points set : {Points{"random", 0}, Points{"box edges", 1}, Points{"cell borders", 2}}) {
        SCOPED_TRACE(set.name);
        size_t found = 0;
        for (int i = 0; i < 20000; ++i) {
            double la = lat(random), lo = lon(random);
            if (set.kind == 1) {
                const ConstantAirmass& item = *items[size_t(pick(random))];
                la = i % 2 ? item.minLatitude : item.maxLatitude;
                lo = i % 3 ? item.minLongitude : item.maxLongitude;
            } else if (set.kind == 2) {
                la = 47.0 + 0.005 * cellLine(random);
                lo = i % 2 ? 10.0 + 0.005 * cellLine(random) : lo;
            }
            for (int32_t mask : {1, 6, 15}) {
                std::vector<VntSpatialItem*> cells, scan;
                tree.root->query(la, lo, mask, cells);
                tree.root->queryWholeLeaf(la, lo, mask, scan);
                ASSERT_EQ(cells, scan) << la << " " << lo << " mask " << mask;
                found += cells.size();
            }
        }
        EXPECT_GT(found, 2000u);
    }
    std::vector<VntSpatialItem*> none;
    tree.root->query(std::nan(""), 10.1, 15, none);
    EXPECT_TRUE(none.empty());
}

// The leaf a point lies in, taken straight from the middle of each tile, and the cells'
// lists against no tree at all: every item whose box holds the point, in the order of
// insertion, for points anywhere, on leaf and cell edges and at the tree's corners.
TEST(AirmassCells, QueriesFindEveryItemWhoseBoxHoldsThePoint)
{
    // 0.32 degrees in 3 levels: leaves of 0.04 degrees, cells of 0.0025.
    VntAirmassTree tree(47.0, 10.0, 47.32, 10.32, 3);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> corner(47.0, 47.32), size(0.0, 0.05);
    std::vector<std::unique_ptr<ConstantAirmass>> items;
    std::vector<bool> inTree;
    for (int i = 0; i < 400; ++i) {
        const double s = corner(random), w = corner(random) - 37.0;
        items.push_back(std::make_unique<ConstantAirmass>(1 | (2 << (i % 3)), 1.0, s, w, s + size(random),
                                                          w + size(random)));
        tree.root->insert(items.back().get());
        inTree.push_back(true);
    }
    for (int i = 0; i < 400; i += 7) {
        tree.root->remove(items[size_t(i)].get());
        inTree[size_t(i)] = false;
    }
    std::uniform_real_distribution<double> lat(47.0, 47.32), lon(10.0, 10.32);
    std::uniform_int_distribution<int> line(0, 128);
    for (int i = 0; i < 30000; ++i) {
        double la = lat(random), lo = lon(random);
        if (i % 3 == 1)
            la = 47.0 + 0.0025 * line(random); // on a cell, leaf or tile edge
        if (i % 3 == 2)
            lo = 10.0 + 0.0025 * line(random);
        for (int32_t mask : {1, 4}) {
            std::vector<VntSpatialItem*> expected, found;
            for (size_t k = 0; k < items.size(); ++k)
                if (inTree[k] && (items[k]->kind & mask) && items[k]->boxContains(la, lo))
                    expected.push_back(items[k].get());
            tree.root->query(la, lo, mask, found);
            ASSERT_EQ(found, expected) << la << " " << lo << " mask " << mask;
            found.clear();
            tree.root->queryAt(la, lo, 500.0, mask, found); // items of no column stand everywhere
            ASSERT_EQ(found, expected) << la << " " << lo << " mask " << mask;
        }
    }
    for (const auto& item : items)
        tree.root->remove(item.get());
}

namespace {

// The demo terrain below 1000 thermals and 1000 sinks, and two wind layers.
struct DemoAir
{
    DemoAir()
    {
        GgTerrain::setGeometryOnly();
        group = new GgTerrainGroup();
        ok = group->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0);
        if (!ok)
            return;
        surface = std::make_unique<GgTerrainSurface>(group.get());
        atmosphere = new VntAtmosphere(surface.get());
        VntSituation situation;
        situation.windLayers.push_back({0.0, 250.0, 6.0});
        situation.windLayers.push_back({1500.0, 270.0, 12.0});
        situation.max_num_thermals = 1000;
        situation.max_num_sink = 1000;
        situation.thermal_area = 16.0;
        atmosphere->initialize(situation, surface.get());
        std::mt19937 generator(77);
        std::uniform_real_distribution<double> lat(group->south, group->north), lon(group->west, group->east),
            u(0.0, 1.0);
        for (int i = 0; i < 1000; ++i) {
            const double la = lat(generator), lo = lon(generator);
            const double ground = group->getElevation(la, lo, 10.0f);
            atmosphere->addThermal(la, lo, ground + 5.0, ground + 1000.0 + 500.0 * u(generator),
                                   300.0 + 300.0 * u(generator), 1.0 + 4.0 * u(generator), 0.0,
                                   600.0 + 1200.0 * u(generator), 12.0 * 3600.0 - 1000.0 * u(generator));
        }
        // Sinks age by the wall clock; without a life they stay at the end of their
        // profile, so that two queries a moment apart see the same sinks.
        for (int i = 0; i < 1000; ++i)
            if (VntSink* sink = atmosphere->createSink(lat(generator), lon(generator)))
                sink->life = 0.0f;
    }

    TestSimContext clock;
    BtkRefPtr<GgTerrainGroup> group;
    std::unique_ptr<GgTerrainSurface> surface;
    BtkRefPtr<VntAtmosphere> atmosphere;
    bool ok = false;
};

} // namespace

TEST(AirmassCells, DemoWindsAndTurbulenceAsTheExhaustiveQueries)
{
    DemoAir air;
    ASSERT_TRUE(air.ok);
    air.clock.clockMs = 12.0 * 3600000.0;
    std::mt19937 random(31);
    std::uniform_real_distribution<double> lat(air.group->south, air.group->north),
        lon(air.group->west, air.group->east), height(-30.0, 3000.0);
    int lifting = 0, inBand = 0;
    for (int i = 0; i < 100000; ++i) {
        const double la = lat(random), lo = lon(random);
        VntSurfaceQuery query;
        query.maximumError = 5.0f;
        ASSERT_TRUE(air.surface->querySurface(la, lo, query));
        const double altitude = query.elevation + height(random);
        air.atmosphere->exhaustiveQueries = VntThermal::exactDistanceOnly = true;
        const BtkVec3d expected = air.atmosphere->getWinds(la, lo, altitude, query);
        const double expectedTurbulence = air.atmosphere->getTurbulence(la, lo, altitude, query);
        air.atmosphere->exhaustiveQueries = VntThermal::exactDistanceOnly = false;
        const BtkVec3d got = air.atmosphere->getWinds(la, lo, altitude, query);
        ASSERT_TRUE(sameBits(got.x, expected.x) && sameBits(got.y, expected.y) && sameBits(got.z, expected.z))
            << la << " " << lo << " " << altitude;
        ASSERT_TRUE(sameBits(air.atmosphere->getTurbulence(la, lo, altitude, query), expectedTurbulence));
        lifting += got.z < -0.5;
        inBand += altitude - query.elevation < 1000.0;
    }
    // The points meet thermals and the ridge band.
    EXPECT_GT(lifting, 1000);
    EXPECT_GT(inBand, 20000);
}

// Queries far apart take their items from the tree, where sinks are not asked at points
// that a thermal ruled out holds: with sinks at every stage of their lives, some of no or
// negative strength, and points at the very bases and tops of sinks, the winds stay those
// of the exhaustive queries bit for bit, and sinking air still wins where no item answers
// +0.
TEST(AirmassCells, SinksUnaskedAtRandomPointsChangeNoAnswer)
{
    DemoAir air;
    ASSERT_TRUE(air.ok);
    air.clock.clockMs = 12.0 * 3600000.0;
    std::mt19937 random(83);
    std::uniform_real_distribution<double> u(0.0, 1.0), lat(air.group->south, air.group->north),
        lon(air.group->west, air.group->east);
    const double frozenMs = 50000000.0;
    std::vector<VntSink*> sinks;
    for (const BtkRefPtr<VntSink>& sink : air.atmosphere->sinks) {
        sink->life = float(600.0 + 1200.0 * u(random));
        sink->birth = frozenMs - u(random) * 1000.0 * sink->life;
        const double pick = u(random);
        sink->strength = pick < 0.05 ? -sink->strength : pick < 0.1 ? 0.0f : sink->strength;
        sinks.push_back(sink.get());
    }
    std::uniform_int_distribution<size_t> anySink(0, sinks.size() - 1);
    int sinking = 0, atEdges = 0;
    for (int i = 0; i < 60000; ++i) {
        double la = lat(random), lo = lon(random);
        VntSurfaceQuery query;
        query.maximumError = 5.0f;
        double altitude = 0.0;
        if (i % 4 == 3) {
            // At a sink's centre, at its base or top or a unit in the last place off them.
            const VntSink& sink = *sinks[anySink(random)];
            la = sink.latitude;
            lo = sink.longitude;
            const double edge = i % 8 == 3 ? sink.base : sink.top;
            altitude = i % 3 == 0 ? edge : std::nextafter(edge, i % 3 == 1 ? -HUGE_VAL : HUGE_VAL);
            ++atEdges;
        }
        if (!air.surface->querySurface(la, lo, query))
            continue;
        if (i % 4 != 3)
            altitude = query.elevation + 3000.0 * u(random);
        const VntAirmassClock::Hold instant(uint32_t(12.0 * 3600000.0), frozenMs, 1.0);
        air.atmosphere->exhaustiveQueries = VntThermal::exactDistanceOnly = true;
        const BtkVec3d expected = air.atmosphere->getWinds(la, lo, altitude, query);
        air.atmosphere->exhaustiveQueries = VntThermal::exactDistanceOnly = false;
        const BtkVec3d got = air.atmosphere->getWinds(la, lo, altitude, query);
        ASSERT_FALSE(air.atmosphere->lastQueryFromNeighbourhood());
        ASSERT_TRUE(sameBits(got.x, expected.x) && sameBits(got.y, expected.y) && sameBits(got.z, expected.z))
            << la << " " << lo << " " << altitude;
        sinking += got.z > 0.5;
    }
    EXPECT_GT(atEdges, 10000);
    EXPECT_GT(sinking, 100) << "where no thermal holds the point, the sinks still sink";
}

// The altitude bands of the cells leave out only columns that answer nothing there: every
// thermal or sink the query at an altitude leaves out gives no lift and no turbulence at
// the point, the rest come in the leaf's order, and leftOutHolds tells whether any was
// left out. The thermals lean in the layer wind, so most cells of their boxes see them at
// a few hundred metres only.
TEST(AirmassCells, ColumnsLeftOutByAltitudeAnswerNothingThere)
{
    DemoAir air;
    ASSERT_TRUE(air.ok);
    air.clock.clockMs = 12.0 * 3600000.0;
    const VntQuadTile& root = *air.atmosphere->airmassTree()->root;
    const int32_t airmass = VntSpatialItem::THERMAL | VntSpatialItem::SINK;
    std::mt19937 random(41);
    std::uniform_real_distribution<double> lat(air.group->south, air.group->north),
        lon(air.group->west, air.group->east), altitude(0.0, 4000.0);
    int leftOut = 0, kept = 0;
    for (int i = 0; i < 50000; ++i) {
        const double la = lat(random), lo = lon(random), al = altitude(random);
        std::vector<VntSpatialItem*> all, scan, atAltitude;
        root.query(la, lo, VntSpatialItem::AIRMASS, all);
        root.queryWholeLeaf(la, lo, VntSpatialItem::AIRMASS, scan);
        ASSERT_EQ(all, scan) << "the cells' two lists merged in the leaf's order";
        root.queryAt(la, lo, al, VntSpatialItem::AIRMASS, atAltitude);
        size_t next = 0;
        bool anyLeftOut = false;
        for (VntSpatialItem* item : all) {
            if (next < atAltitude.size() && atAltitude[next] == item) {
                ++next;
                ++kept;
                continue;
            }
            ASSERT_TRUE(item->kind & airmass);
            auto* mass = static_cast<VntAirmass*>(item);
            ASSERT_EQ(mass->verticalSpeed(la, lo, al), 0.0) << la << " " << lo << " " << al;
            ASSERT_EQ(mass->turbulence(la, lo, al), 0.0) << la << " " << lo << " " << al;
            anyLeftOut = true;
            ++leftOut;
        }
        ASSERT_EQ(next, atAltitude.size()) << "in the leaf's order, and nothing else";
        ASSERT_EQ(root.leftOutHolds(la, lo, al, airmass), anyLeftOut) << la << " " << lo << " " << al;
    }
    EXPECT_GT(leftOut, kept) << "most box candidates are left out";
    // Far below and above every column, where the bands end: nothing left out answers.
    for (const double al : {-HUGE_VAL, -1e9, -2001.5, -2000.0, -1999.5, 63534.5, 63535.0, 63536.0, 1e9, HUGE_VAL}) {
        const double la = lat(random), lo = lon(random);
        std::vector<VntSpatialItem*> all, atAltitude;
        root.query(la, lo, VntSpatialItem::AIRMASS, all);
        root.queryAt(la, lo, al, VntSpatialItem::AIRMASS, atAltitude);
        size_t next = 0;
        bool anyLeftOut = false;
        for (VntSpatialItem* item : all) {
            if (next < atAltitude.size() && atAltitude[next] == item) {
                ++next;
                continue;
            }
            ASSERT_EQ(static_cast<VntAirmass*>(item)->verticalSpeed(la, lo, al), 0.0) << al;
            anyLeftOut = true;
        }
        ASSERT_EQ(next, atAltitude.size()) << al;
        ASSERT_EQ(root.leftOutHolds(la, lo, al, airmass), anyLeftOut) << al;
    }
    // A NaN altitude leaves out nothing.
    std::vector<VntSpatialItem*> all, atNaN;
    const double la = (air.group->south + air.group->north) / 2, lo = (air.group->west + air.group->east) / 2;
    root.query(la, lo, VntSpatialItem::AIRMASS, all);
    root.queryAt(la, lo, std::nan(""), VntSpatialItem::AIRMASS, atNaN);
    EXPECT_EQ(atNaN, all);
}

namespace {

// Sinks at every stage of their lives under a frozen clock: the winds of two queries at one
// instant can be compared bit for bit.
constexpr double frozenTimeOfDayMs = 50000000.0;

void spreadSinkAges(DemoAir& air, std::mt19937& random)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (const BtkRefPtr<VntSink>& sink : air.atmosphere->sinks) {
        sink->life = float(600.0 + 1200.0 * u(random));
        sink->birth = frozenTimeOfDayMs - u(random) * 1000.0 * sink->life;
    }
}

// The winds and turbulence at a point, exhaustive and fast at one instant, bit for bit;
// fromBox tells whether the fast winds took their items from a box.
void expectSameAsExhaustive(DemoAir& air, double la, double lo, double altitude, const VntSurfaceQuery& query,
                            bool& fromBox)
{
    const VntAirmassClock::Hold instant(uint32_t(12.0 * 3600000.0), frozenTimeOfDayMs, 1.0);
    air.atmosphere->exhaustiveQueries = VntThermal::exactDistanceOnly = true;
    const BtkVec3d expected = air.atmosphere->getWinds(la, lo, altitude, query);
    const double expectedTurbulence = air.atmosphere->getTurbulence(la, lo, altitude, query);
    air.atmosphere->exhaustiveQueries = VntThermal::exactDistanceOnly = false;
    const BtkVec3d got = air.atmosphere->getWinds(la, lo, altitude, query);
    fromBox = air.atmosphere->lastQueryFromNeighbourhood();
    ASSERT_TRUE(sameBits(got.x, expected.x) && sameBits(got.y, expected.y) && sameBits(got.z, expected.z))
        << la << " " << lo << " " << altitude;
    ASSERT_TRUE(sameBits(air.atmosphere->getTurbulence(la, lo, altitude, query), expectedTurbulence))
        << la << " " << lo << " " << altitude;
}

} // namespace

// An aircraft's sub-steps ask the air at each of its panels, a few metres apart, and move on
// a metre: the box kept around such a run answers as the exhaustive queries do, also where
// the runs cross leaf edges and the edge of the tree's area, at the tops and bases of the
// columns, and when items come and go on the way.
TEST(AirmassCells, PanelRunsAnswerAsTheExhaustiveQueries)
{
    DemoAir air;
    ASSERT_TRUE(air.ok);
    air.clock.clockMs = 12.0 * 3600000.0;
    std::mt19937 random(53);
    spreadSinkAges(air, random);
    // Some sinks of no or of negative strength, which answer +0 or lift: the runs must still
    // ask those where the thermals they pass answer 0.
    for (size_t i = 0; i < air.atmosphere->sinks.size(); i += 10) {
        VntSink& sink = *air.atmosphere->sinks[i];
        sink.strength = i % 20 ? 0.0f : -sink.strength;
    }
    const VntAirmassTree& tree = *air.atmosphere->airmassTree();
    const double leafWidth = (tree.east - tree.west) / double(1 << tree.deepestLevel);
    std::uniform_real_distribution<double> u(0.0, 1.0), lat(tree.south, tree.north), lon(tree.west, tree.east);
    const double metre = Vnt::degPerM;
    int fromBox = 0, lifting = 0, queries = 0;
    for (int run = 0; run < 300; ++run) {
        // Start anywhere, on a leaf edge, or close to the tree's edge.
        double la = lat(random), lo = lon(random);
        if (run % 3 == 1)
            lo = tree.west + leafWidth * std::floor(1.0 + u(random) * ((1 << tree.deepestLevel) - 1));
        if (run % 3 == 2)
            la = tree.south + 30.0 * metre * u(random);
        VntSurfaceQuery query;
        query.maximumError = 5.0f;
        if (!air.surface->querySurface(la, lo, query))
            continue;
        double altitude = query.elevation + 3000.0 * u(random);
        const double heading = 2.0 * M_PI * u(random), climb = 4.0 * (u(random) - 0.5); // m per step
        const double cosLatitude = std::cos(la * Vnt::degToRad);
        for (int step = 0; step < 60; ++step) {
            if (step == 30 && run % 10 == 0) {
                // A thermal born at the aircraft, and the thermal it flies in gone (freed),
                // in the middle of the run.
                air.atmosphere->addThermal(la, lo, query.elevation + 5.0, 2000.0f, 400.0f, 3.0f, 0.0f, 900.0f, -1.0f);
                std::vector<VntSpatialItem*> here;
                air.atmosphere->getAirmassItems(la, lo, here);
                for (const BtkRefPtr<VntThermal>& thermal : air.atmosphere->thermals)
                    if (thermal.get() != here.back() && std::count(here.begin(), here.end(), thermal.get())) {
                        thermal->birth = 0;
                        thermal->life = 1;
                        break;
                    }
                air.atmosphere->refreshThermals(la, lo);
            }
            la += 0.7 * metre * std::cos(heading);
            lo += 0.7 * metre * std::sin(heading) / cosLatitude;
            altitude += climb;
            for (int panel = -9; panel <= 9; ++panel) {
                const double side = panel * metre;
                const double pla = la - side * std::sin(heading), plo = lo + side * std::cos(heading) / cosLatitude;
                const double pal = altitude + 0.2 * panel;
                bool boxed = false;
                expectSameAsExhaustive(air, pla, plo, pal, query, boxed);
                if (::testing::Test::HasFatalFailure())
                    return;
                fromBox += boxed;
                const BtkVec3d wind = air.atmosphere->getWinds(pla, plo, pal, query);
                lifting += wind.z < -0.5;
                ++queries;
            }
        }
    }
    // The runs along the tree's edge cannot keep a box: a third of them.
    EXPECT_GT(fromBox, queries / 2) << "the other runs take their items from the box";
    EXPECT_GT(lifting, queries / 20);
}

// The box test leaves out only items that answer nothing anywhere in the box, and an item
// kept answers nothing beyond its reach: at random points of boxes of an aircraft's size,
// every thermal and sink left out, or out of reach, gives no lift and no turbulence.
TEST(AirmassCells, ItemsLeftOutOfABoxAnswerNothingInIt)
{
    DemoAir air;
    ASSERT_TRUE(air.ok);
    air.clock.clockMs = 12.0 * 3600000.0;
    std::mt19937 random(61);
    spreadSinkAges(air, random);
    const VntAirmassClock::Hold instant(uint32_t(12.0 * 3600000.0), frozenTimeOfDayMs, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0), lat(air.group->south, air.group->north),
        lon(air.group->west, air.group->east), altitude(0.0, 4000.0);
    const double metre = Vnt::degPerM;
    int leftOut = 0, kept = 0, beyondReach = 0;
    for (int i = 0; i < 4000; ++i) {
        const double la = lat(random), lo = lon(random), al = altitude(random);
        const double halfLatitude = 40.0 * metre, halfLongitude = halfLatitude / std::cos(la * Vnt::degToRad);
        std::vector<VntSpatialItem*> near;
        air.atmosphere->getAirmassItems(la, lo, near);
        const VntLatLonBox box{la - halfLatitude, lo - halfLongitude, la + halfLatitude, lo + halfLongitude};
        for (VntSpatialItem* item : near) {
            VntLatLonBox reach{0, 0, 0, 0};
            const bool mayHold = item->mayHoldIn(box, al - 10.0, al + 10.0, reach);
            kept += mayHold;
            leftOut += !mayHold;
            // Beyond its reach, or anywhere when left out, the item answers nothing.
            auto* mass = static_cast<VntAirmass*>(item);
            for (int k = 0; k < 20; ++k) {
                const double pla = la + halfLatitude * (2.0 * u(random) - 1.0);
                const double plo = lo + halfLongitude * (2.0 * u(random) - 1.0), pal = al + 10.0 * (2.0 * u(random) - 1.0);
                if (mayHold && reach.contains(pla, plo))
                    continue;
                beyondReach += mayHold;
                ASSERT_EQ(mass->verticalSpeed(pla, plo, pal), 0.0) << pla << " " << plo << " " << pal;
                ASSERT_EQ(mass->turbulence(pla, plo, pal), 0.0) << pla << " " << plo << " " << pal;
            }
        }
    }
    EXPECT_GT(leftOut, 4 * kept) << "the box keeps few of the items whose box holds its middle";
    EXPECT_GT(kept, 1000);
    EXPECT_GT(beyondReach, 1000) << "and of those, many reach only part of it";
}

// A towplane and its glider take turns with their sub-steps: each keeps its box, the
// answers stay those of the exhaustive queries, and nearly every query takes its items
// from a box.
TEST(AirmassCells, AircraftTakingTurnsKeepTheirBoxes)
{
    DemoAir air;
    ASSERT_TRUE(air.ok);
    air.clock.clockMs = 12.0 * 3600000.0;
    std::mt19937 random(71);
    spreadSinkAges(air, random);
    const VntAirmassTree& tree = *air.atmosphere->airmassTree();
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double metre = Vnt::degPerM;
    int fromBox = 0, queries = 0;
    for (int run = 0; run < 40; ++run) {
        // The towplane 60 m ahead of the glider and 20 m above it, heading north.
        double la = tree.south + (0.1 + 0.8 * u(random)) * (tree.north - tree.south);
        const double lo = tree.west + (0.1 + 0.8 * u(random)) * (tree.east - tree.west);
        VntSurfaceQuery query;
        query.maximumError = 5.0f;
        ASSERT_TRUE(air.surface->querySurface(la, lo, query));
        const double altitude = query.elevation + 300.0 + 2000.0 * u(random);
        for (int step = 0; step < 100; ++step) {
            la += 0.7 * metre;
            for (double ahead : {60.0, 0.0})
                for (int panel = -9; panel <= 9; ++panel) {
                    const double pla = la + ahead * metre;
                    const double plo = lo + panel * metre / std::cos(la * Vnt::degToRad);
                    bool boxed = false;
                    expectSameAsExhaustive(air, pla, plo, altitude + ahead / 3.0 + 0.2 * panel, query, boxed);
                    if (::testing::Test::HasFatalFailure())
                        return;
                    fromBox += boxed;
                    ++queries;
                }
        }
    }
    // One box for both would be made anew at every turn: two queries of 19 without one.
    EXPECT_GT(fromBox, queries * 97 / 100) << fromBox << " of " << queries;
}

// The bands' whole metres above -2000 m: the floor and the ceiling of the altitude, clamped
// to 0..65535, at whole metres, between them, at the ends of the range and beyond.
TEST(AirmassCells, BandAltitudesAreTheClampedFloorAndCeiling)
{
    struct Case
    {
        double altitude;
        uint16_t floor, ceiling;
    };
    // A hair below and above 3000 m over the base (exact altitudes: the base added back
    // rounds to nothing else).
    const double below = std::nextafter(3000.0, 0.0) - 2000.0, above = std::nextafter(3000.0, 4000.0) - 2000.0;
    for (const Case& c : std::vector<Case>{{1000.0, 3000, 3000},
                                           {1000.25, 3000, 3001},
                                           {999.75, 2999, 3000},
                                           {below, 2999, 3000},
                                           {above, 3000, 3001},
                                           {-1999.0, 1, 1},
                                           {-1999.5, 0, 1},
                                           {-2000.0, 0, 0},
                                           {-2000.5, 0, 0},
                                           {-1e9, 0, 0},
                                           {-HUGE_VAL, 0, 0},
                                           {63534.0, 65534, 65534},
                                           {63534.5, 65534, 65535},
                                           {63535.0, 65535, 65535},
                                           {63535.5, 65535, 65535},
                                           {1e9, 65535, 65535},
                                           {HUGE_VAL, 65535, 65535}}) {
        EXPECT_EQ(VntQuadTile::bandFloor(c.altitude), c.floor) << c.altitude;
        EXPECT_EQ(VntQuadTile::bandCeiling(c.altitude), c.ceiling) << c.altitude;
    }
    EXPECT_EQ(VntQuadTile::bandFloor(std::nan("")), 0);
    EXPECT_EQ(VntQuadTile::bandCeiling(std::nan("")), 65535);
}
