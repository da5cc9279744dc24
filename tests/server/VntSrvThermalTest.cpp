// The server's shared thermals: grid geometry, placement on the demo terrain, the pending
// lists and the THERMAL values, with scripted ENet clients on 127.0.0.1.
#include "ServerHarness.h"

#include "base/BtkGeodesy.h"
#include "base/BtkRandom.h"
#include "server/VntSrvTerrainSurface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The demo scenery's local plane: km east and north of its south-west corner (47 N, 10 E).
constexpr double metresPerDegree = 2 * M_PI * 6378000.0 / 360;
// With this radius a degree is about 111317 m, so 10 km north gives latitude 47.0898.
double demoLat(double northKm) { return 47.0 + northKm * 1000 / metresPerDegree; }
// One cosine, at 47.144 degrees, serves the whole scenery: a degree of longitude is about 75.7 km
// everywhere on the plane, whatever the latitude.
double demoLon(double eastKm) { return 10.0 + eastKm * 1000 / (std::cos(47.144 * M_PI / 180) * metresPerDegree); }
// The airfield on the valley floor and a point on the ridge's west flank.
const double airfieldLat = demoLat(10), airfieldLon = demoLon(12.48);

// Builds the bytes of an AIRCRAFT_STATE message. The defaults put the aircraft at 1500 m with no
// flags set.
std::vector<uint8_t> stateAt(uint8_t playerId, double latitude, double longitude, double time = 43210,
                             double altitude = 1500, uint8_t flags = 0)
{
    VntNetState state;
    state.playerId = playerId;
    state.time = time;
    state.latitude = latitude;
    state.longitude = longitude;
    state.altitude = altitude;
    state.flags = flags;
    VntNetMessage m;
    writeState(m, VntNet::AIRCRAFT_STATE, state);
    return m.bytes();
}

// Sends a state and ticks until the server has stored it.
bool sendState(ServerHarness& h, TestClient& c, uint8_t id, double lat, double lon, double time = 43210)
{
    c.sendBytes(stateAt(id, lat, lon, time), false);
    // The state is recognised by its time alone. A second call for the same player needs another
    // time, or the old state would already satisfy the wait and the new position might not be
    // stored yet.
    return h.pumpUntil([&] { return h.server->player(id)->currentState.time == time; }, {&c});
}

// Reads and checks the opcode, then the values behind it. A message that does not decode fails the
// test through EXPECT, but a thermal is still returned.
VntNetThermal decodeThermal(const Received& r)
{
    VntNetThermal t;
    VntNetMessage m(r.bytes.data(), r.bytes.size());
    uint8_t op = 0;
    EXPECT_TRUE(m.readUInt8(op) && op == VntNet::THERMAL && readThermal(m, t));
    return t;
}

// Pumps the client only (the server is not ticked) until done() or 500 ms.
bool receiveUntil(TestClient& c, const std::function<bool()>& done)
{
    // Each server tick may send a thermal, so tests that count them per tick wait here, where the
    // server stands still.
    for (int i = 0; i < 500; ++i) {
        c.pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Every setting in lines must end with a newline, so that the closing brace stands on a line of
// its own.
std::string weather(const std::string& lines) { return "weather {\n" + lines + "}\n"; }

} // namespace

TEST(VntSrvThermalGrid, CellsAreShorterThan20KmAndHoldTheSpacingsSquare)
{
    // 35 km by 41 km, and exactly 20 km, at the demo's latitude.
    struct Case { double northSouthM, eastWestM; int rows, columns; } cases[] = {
        {35000, 41000, 2, 3}, {20000, 20000, 2, 2}, {19900, 5000, 1, 1}, {40000, 60000, 3, 4}};
    for (const Case& c : cases) {
        const double south = 47.0, west = 10.0;
        const double north = south + c.northSouthM / 111195.0;
        // Widen the east edge until the distance along the mid-latitude reaches the extent.
        double east = west, stepDeg = 0.01;
        const double mid = (south + north) / 2;
        // Steps east while the width falls short of the extent and halves the step when it would
        // reach it. The result ends up just below the extent, by about the last step of 1e-12
        // degrees.
        while (stepDeg > 1e-12) {
            if (surfaceDistance(mid, west, mid, east + stepDeg) < c.eastWestM)
                east += stepDeg;
            else
                stepDeg /= 2;
        }
        east += 1e-11; // at or just past the extent
        int rows = 0, columns = 0;
        // The tiny extra on both edges puts an extent of exactly 20 km on the upper side of the
        // limit: a cell must be shorter than 20 km, so it needs 2 cells, and 40 km needs 3.
        VntSrvThermalGrid::cellCounts(south, west, north + 1e-11, east, rows, columns);
        EXPECT_EQ(rows, c.rows) << c.northSouthM;
        EXPECT_EQ(columns, c.columns) << c.eastWestM;
    }
    // The count is the product of both ratios, cut only at the end: 13667 / 2500 x 17500 / 2500 =
    // 5.47 x 7 = 38.3, so 38, where cutting each ratio first would give 35. Cells of 4 km at a
    // spacing of 5 km give 0.64 and so no thermal.
    struct Count { double w, h, dist; int expected; } counts[] = {
        {13667, 17500, 2500, 38}, {17500, 13667, 2500, 38}, {16000, 16000, 5000, 10}, {4000, 4000, 5000, 0},
        {13667, 17500, 0, 0}, {13667, 17500, -100, 0}};
    for (const Count& c : counts)
        EXPECT_EQ(VntSrvThermalGrid::thermalsPerCellFor(c.w, c.h, c.dist), c.expected) << c.w << " " << c.dist;
}

TEST(VntSrvThermalGrid, DemoSceneryIsTwoByTwoWithAreasAtTheirCorners)
{
    ServerHarness h(weather("thermal_dist = 2500\n"));
    ASSERT_TRUE(h.start());
    const VntSrvThermalGrid& grid = h.server->thermalGrid;
    ASSERT_EQ(grid.rows, 2);
    ASSERT_EQ(grid.columns, 2);
    EXPECT_NEAR(grid.south, 47.0, 1e-9);
    EXPECT_NEAR(grid.west, 10.0, 1e-9);
    EXPECT_NEAR(grid.cellHeight, (grid.north - grid.south) / 2, 1e-12);
    const VntSrvThermalArea* area = grid.area(1, 0);
    ASSERT_NE(area, nullptr);
    // Rows count from the south and columns from the west, so area (1, 0) begins one cell height
    // above the grid's southern edge.
    EXPECT_DOUBLE_EQ(area->south, grid.south + grid.cellHeight);
    EXPECT_DOUBLE_EQ(area->west, grid.west);
    // An index past the last row gives nullptr and does not wrap.
    EXPECT_EQ(grid.area(2, 0), nullptr);
    // Cells of 16 km: (16.0 / 2.5)^2 = 41 once the 40074 km circumference is used.
    const double d = 360 / 40074155.889191404;
    // d is the number of degrees in a metre, so dividing by it turns the cell's degrees into
    // metres. The width also needs the cosine of the grid's middle latitude.
    const double w = std::cos((grid.south + grid.north) / 2 * M_PI / 180) * grid.cellWidth / d;
    EXPECT_EQ(grid.thermalsPerCell, int((w / 2500) * (grid.cellHeight / d / 2500)));
    EXPECT_GT(grid.thermalsPerCell, 30);
    EXPECT_TRUE(h.log().find("Thermal grid: 2 x 2") != std::string::npos);
}

TEST(VntSrvThermalGrid, SpacingOfZeroOrBelowMakesNoThermalsAndSaysSo)
{
    for (const char* dist : {"0", "-500"}) {
        ServerHarness h(weather(std::string("thermal_dist = ") + dist + "\n"));
        ASSERT_TRUE(h.start());
        EXPECT_EQ(h.server->thermalGrid.thermalsPerCell, 0);
        TestClient a;
        uint8_t id = 0;
        ASSERT_TRUE(h.join(a, 0xA, id));
        // With a stored state the player could activate an area, so the zero count below comes
        // from the spacing and not from a missing position.
        ASSERT_TRUE(sendState(h, a, id, airfieldLat, airfieldLon));
        h.server->mainLoopPass();
        EXPECT_EQ(h.server->numThermals(), 0) << dist;
        EXPECT_TRUE(h.log().find("thermal_dist") != std::string::npos) << dist;
    }
}

TEST(VntSrvThermalGrid, PlayerWithoutAStateActivatesNothing)
{
    ServerHarness h(weather("thermal_dist = 5000\n"));
    ASSERT_TRUE(h.start());
    TestClient a;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(a, 0xA, id));
    double distance = 0;
    // A player who has joined but sent no state is passed over, so there is no nearest one at all.
    EXPECT_EQ(h.server->nearestPlayer(airfieldLat, airfieldLon, distance), nullptr);
    h.server->mainLoopPass();
    for (const auto& area : h.server->thermalGrid.areas)
        EXPECT_FALSE(area->active);
    EXPECT_EQ(h.server->numThermals(), 0);
    h.pumpRounds(20, {&a});
    EXPECT_TRUE(a.take(VntNet::THERMAL).empty());
}

TEST(VntSrvThermal, WritesTruncatedValuesInTheirOrder)
{
    VntSrvThermal t(47.123f, 10.456f, 612.7f, 1488.9f, 301.6f, 2.37f, 4.99f, 1234.9f, 43210.5f);
    VntNetMessage m;
    t.write(m);
    // The 23 bytes include the opcode, which decodeThermal() reads first.
    ASSERT_EQ(m.size(), 23u);
    VntNetThermal d = decodeThermal(Received{1, m.bytes()});
    EXPECT_FLOAT_EQ(float(d.latitude), 47.123f);
    EXPECT_FLOAT_EQ(float(d.longitude), 10.456f);
    // Base, height, radius and lifetime lose their fractions: 612.7 goes out as 612, where
    // rounding would give 613.
    EXPECT_EQ(d.base, 612);
    EXPECT_EQ(d.height, 1488);
    EXPECT_EQ(d.radius, 301);
    // Strength and extra are sent in tenths and cut as well: 2.37 becomes 2.3 and 4.99 becomes
    // 4.9.
    EXPECT_NEAR(d.strength, 2.3, 1e-9);
    EXPECT_NEAR(d.extra, 4.9, 1e-9);
    EXPECT_EQ(d.lifetime, 1234);
    EXPECT_FLOAT_EQ(float(d.birthTime), 43210.5f);
    // A thermal is dead from the very moment birth + life is reached, and still alive 0.9 s
    // earlier.
    EXPECT_TRUE(t.isDead(43210.5f + 1234.9f));
    EXPECT_FALSE(t.isDead(43210.5f + 1234.0f));
}

// 300 km/h for the rest of the thermal's life: farther ones, and dead ones, are dropped.
TEST(VntSrvPlayer, SendsOnlyThermalsReachableBeforeTheyDie)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(a, 0xA, id));
    ASSERT_TRUE(sendState(h, a, id, airfieldLat, airfieldLon));
    VntSrvPlayer* p = h.server->player(id);
    // Whatever was queued for the player since the join must go, or a tick could send one of those
    // instead.
    p->pendingThermals.clear();
    // 300 km/h is 83.3 m/s. In 120 s that reaches 10000 m, enough for 9000; in 100 s only 8333 m,
    // which is not. In 1800 s it is 150 km, between the last two distances.
    struct Case { float remainingS; double distanceM; bool sent; } cases[] = {
        {120, 9000, true}, {100, 9000, false}, {0, 10, false}, {-5, 10, false}, {1800, 149000, true},
        {1800, 151000, false}};
    for (const Case& c : cases) {
        const float now = h.server->curr_time;
        const float life = 1800;
        // The birth is set back so that just remainingS is left of the 1800 s: with 120 s left it
        // lies 1680 s before now.
        BtkRefPtr<VntSrvThermal> t = new VntSrvThermal(float(airfieldLat + c.distanceM / 111195.0), float(airfieldLon),
                                                       600, 1500, 300, 3, 2, life, now - (life - c.remainingS));
        p->addThermals({t});
        a.received.clear();
        h.server->tick(0);
        // The queue is empty either way: a thermal out of reach is removed, not kept for a later
        // tick.
        EXPECT_TRUE(p->pendingThermals.empty());
        if (c.sent)
            EXPECT_TRUE(h.pumpUntil([&] { return !a.take(VntNet::THERMAL).empty(); }, {&a})) << c.remainingS;
        else {
            h.pumpRounds(40, {&a});
            EXPECT_TRUE(a.take(VntNet::THERMAL).empty()) << c.remainingS << " " << c.distanceM;
        }
    }
    // A dropped one does not use up the tick: the next reachable one goes in the same tick.
    const float now = h.server->curr_time;
    // 0.081 degrees is about 9 km. The first has 100 s left (8.3 km) and is dropped, the second
    // has 120 s (10 km) and is sent, and the third waits for the next tick.
    p->addThermals({new VntSrvThermal(float(airfieldLat + 0.081), float(airfieldLon), 600, 1500, 300, 3, 2, 600, now - 500),
                    new VntSrvThermal(float(airfieldLat - 0.081), float(airfieldLon), 600, 1500, 300, 3, 2, 600, now - 480),
                    new VntSrvThermal(float(airfieldLat), float(airfieldLon), 600, 1500, 300, 3, 2, 600, now)});
    a.received.clear();
    h.server->tick(0);
    // The server must not tick here, or it would send the third thermal too and the pending count
    // of 1 would fail.
    ASSERT_TRUE(receiveUntil(a, [&] { return !a.take(VntNet::THERMAL).empty(); }));
    // The dropped thermal lies north of the airfield and the reachable one south, so the latitude
    // tells which was sent.
    EXPECT_LT(decodeThermal(a.take(VntNet::THERMAL)[0]).latitude, airfieldLat);
    EXPECT_EQ(p->pendingThermals.size(), 1u);
}

TEST(VntSrvPlayer, NewThermalsQueueByDistanceInDegrees)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    TestClient a;
    uint8_t id = 0;
    ASSERT_TRUE(h.join(a, 0xA, id));
    ASSERT_TRUE(sendState(h, a, id, 47.1, 10.2));
    VntSrvPlayer* p = h.server->player(id);
    p->pendingThermals.clear();
    // Longitudes count unscaled: 0.03 east is farther than 0.025 north.
    const float offsets[][2] = {{0.03f, 0}, {0, 0.03f}, {0.01f, 0}, {0.025f, 0}, {0, 0.001f}};
    for (const auto& o : offsets)
        p->addThermal(new VntSrvThermal(47.1f + o[0], 10.2f + o[1], 0, 0, 0, 0, 0, 600, 0));
    // Each thermal gets a number that tells it apart: 1000 per degree north and 100000 per degree
    // east, so 0.01 north is 10 and 0.001 east is 100.
    std::vector<float> order;
    for (const auto& t : p->pendingThermals)
        order.push_back((t->latitude - 47.1f) * 1000 + (t->longitude - 10.2f) * 100000);
    ASSERT_EQ(order.size(), 5u);
    const float expected[] = {100, 10, 25, 30, 3000}; // 0.001 E, 0.01 N, 0.025 N, then the tie: first in stays first
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(order[i], expected[i], 0.5) << i;
}

// Placement on the demo terrain: on the valley floor a thermal stays where it was drawn,
// 5 m above the ground; on the ridge's flank it walks uphill.
TEST(VntSrvThermal, StandsOnTheTerrainAndClimbsSteepSlopes)
{
    ServerHarness h(weather("thermal_ceiling = 2500\n"));
    ASSERT_TRUE(h.start());
    VntSrvThermalArea* area = h.server->thermalGrid.area(0, 1);
    struct Case { double lat, lon; bool climbs; } cases[] = {
        {airfieldLat, airfieldLon, false}, {demoLat(8), demoLon(21.3), true}, {demoLat(12), demoLon(21.3), true}};
    for (const Case& c : cases) {
        // The same seed before each case makes every run draw the same numbers, whichever cases
        // come before.
        Btk::srand(7);
        area->thermals.clear();
        VntSurfaceQuery q;
        q.maximumError = 5;
        ASSERT_TRUE(h.server->findTerrainTriangle(c.lat, c.lon, q));
        const double ground = q.elevation;
        ASSERT_TRUE(creatThermal(area, c.lat, c.lon));
        ASSERT_EQ(area->thermals.size(), 1u);
        const VntSrvThermal& t = *area->thermals[0];
        // Compares the point asked for with the one the thermal ended up at, which shows whether
        // it walked.
        const double moved = surfaceDistance(c.lat, c.lon, t.latitude, t.longitude);
        if (c.climbs) {
            EXPECT_GT(t.base, ground + 100) << c.lat;
            EXPECT_GT(moved, 200) << c.lat;
            EXPECT_GT(t.longitude, c.lon); // up the west flank is east
        } else {
            EXPECT_NEAR(t.base, ground + 5, 0.01);
            EXPECT_LT(moved, 1);
        }
        // height = ceiling - base + 0.3 x the tile's mean elevation
        float mean = 0;
        VntSurfaceQuery at;
        at.maximumError = 5;
        // The mean elevation belongs to the tile under the thermal's final place, so the terrain
        // is queried again after the climb. A base of 600 m and a mean of 1000 m would give 2500 -
        // 600 + 300 = 2200 m.
        ASSERT_TRUE(h.server->findTerrainTriangle(t.latitude, t.longitude, at));
        ASSERT_TRUE(h.server->terrainSurface()->tileMeanElevation(at, mean));
        EXPECT_NEAR(t.height, 2500 - t.base + 0.3 * mean, 1.0);
    }
}

// Radius and strength are redrawn up to their bounds; means at or below 0 end too.
TEST(VntSrvThermal, RadiusAndStrengthHaveFloorsAndTheirRedrawsEnd)
{
    // With means of 0 or below, every thermal is expected exactly at the floors of 150 and 1.
    // Redrawing until a value passes might never end there, so this case also shows that the
    // number of draws is limited.
    struct Case { const char* radius; const char* strength; bool exactlyAtFloor; } cases[] = {
        {"300", "5", false}, {"120", "0.9", false}, {"0", "0", true}, {"-50", "-2", true}};
    for (const Case& c : cases) {
        ServerHarness h(weather(std::string("thermal_radius = ") + c.radius + "\nthermal_strength = " + c.strength + "\n"));
        ASSERT_TRUE(h.start());
        VntSrvThermalArea* area = h.server->thermalGrid.area(0, 0);
        Btk::srand(11);
        // Several thermals per setting, as radius, strength and life are drawn at random and one
        // could meet the limits by chance.
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(creatThermal(area, airfieldLat, airfieldLon));
        for (const auto& t : area->thermals) {
            EXPECT_GE(t->radius, 150.0f) << c.radius;
            EXPECT_GE(t->strength, 1.0f) << c.strength;
            EXPECT_GE(t->life, 600.0f);
            EXPECT_LE(t->life, 1800.0f);
            if (c.exactlyAtFloor) {
                EXPECT_EQ(t->radius, 150.0f);
                EXPECT_EQ(t->strength, 1.0f);
            }
        }
    }
}

TEST(VntSrvThermal, FreshlyFilledAreaGivesAgesNowAFullOneDoesNot)
{
    ServerHarness h;
    ASSERT_TRUE(h.start());
    VntSrvThermalArea* area = h.server->thermalGrid.area(0, 0);
    Btk::srand(3);
    for (bool fill : {true, false}) {
        // fill marks an area that is being filled from empty. Its thermals get a birth in the
        // past, as if the field had existed for a while; otherwise they are born at curr_time
        // exactly.
        area->fill = fill;
        area->thermals.clear();
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(creatThermal(area, airfieldLat, airfieldLon));
        for (const auto& t : area->thermals) {
            if (fill)
                EXPECT_LT(t->birth, h.server->curr_time - 0.5f);
            else
                EXPECT_EQ(t->birth, h.server->curr_time);
            // The age given in advance must stay below the life drawn, or a thermal would be dead
            // as soon as it is made.
            EXPECT_GT(t->remaining(h.server->curr_time), 0);
        }
    }
}

// A scripted flight: A's first states fill the area around the valley; B joining later is
// handed every live thermal, nearest first, one THERMAL per tick.
TEST(VntServerThermals, JoiningPlayerIsHandedTheFieldNearestFirstOnePerTick)
{
    // The area setting of 10 leaves only the south-west cell in range: its centre is about 5 km
    // from the airfield. A spacing of 5 km in a 16 km cell gives 10 thermals.
    ServerHarness h(weather("thermal_dist = 5000\nthermal_area = 10\n"));
    ASSERT_TRUE(h.start());
    Btk::srand(54);
    TestClient a, b;
    uint8_t idA = 0, idB = 0;
    ASSERT_TRUE(h.join(a, 0xA, idA));
    ASSERT_TRUE(sendState(h, a, idA, airfieldLat, airfieldLon));
    h.server->mainLoopPass(); // the CONNECT asked for a grid update
    const VntSrvThermalGrid& grid = h.server->thermalGrid;
    ASSERT_TRUE(grid.area(0, 0)->active);
    EXPECT_FALSE(grid.area(0, 1)->active); // its centre is 11.7 km away
    EXPECT_FALSE(grid.area(1, 1)->active);
    const int total = h.server->numThermals();
    // Some placements may fail, so the cell need not reach its full number, but more than half
    // must succeed and it may never hold more.
    EXPECT_GT(total, grid.thermalsPerCell / 2);
    EXPECT_LE(total, grid.thermalsPerCell);
    EXPECT_EQ(total, grid.area(0, 0)->count());
    // A was queued each new thermal as it was made.
    h.pumpRounds(40, {&a});
    EXPECT_FALSE(a.take(VntNet::THERMAL).empty());

    ASSERT_TRUE(h.join(b, 0xB, idB));
    const double latB = demoLat(4), lonB = demoLon(11);
    b.received.clear();
    b.sendBytes(stateAt(idB, latB, lonB), false);
    // The server ticks while this waits, so B may already have been sent some thermals when the
    // count below begins.
    ASSERT_TRUE(h.pumpUntil([&] { return h.server->player(idB)->currentState.time > 0; }, {&b}));
    // One per tick from here on.
    for (int k = 0; k < 3; ++k) {
        // The list in the client keeps growing, so each tick is measured against the size before
        // it.
        const size_t before = b.take(VntNet::THERMAL).size();
        h.server->tick(0);
        ASSERT_TRUE(receiveUntil(b, [&] { return b.take(VntNet::THERMAL).size() == before + 1; }));
        // A condition that never holds waits out the full time, so that a second thermal from the
        // same tick would have arrived.
        receiveUntil(b, [] { return false; });
        EXPECT_EQ(b.take(VntNet::THERMAL).size(), before + 1);
    }
    h.pumpUntil([&] { return h.server->player(idB)->pendingThermals.empty(); }, {&b});
    // The queue being empty means that the last thermal was sent, not that it has arrived; these
    // rounds bring it in.
    h.pumpRounds(40, {&b});
    std::vector<Received> got = b.take(VntNet::THERMAL);
    // B may get fewer than all: those it cannot reach before they die are dropped, and the channel
    // is unreliable.
    EXPECT_GE(int(got.size()), total / 2);
    EXPECT_LE(int(got.size()), total);
    double lastKey = -1;
    for (const Received& r : got) {
        EXPECT_EQ(r.bytes.size(), 23u);
        EXPECT_EQ(r.channel, VntNet::UNRELIABLE_CHANNEL);
        VntNetThermal t = decodeThermal(r);
        // The key is the squared distance in degrees with longitude unscaled, the same order as in
        // the pending queue. B sends no second state, so the distances stay as they were when the
        // queue was built.
        const double key = std::pow(t.latitude - float(latB), 2) + std::pow(t.longitude - float(lonB), 2);
        EXPECT_GE(key, lastKey - 1e-12);
        lastKey = key;
        EXPECT_GE(t.radius, 150);
        EXPECT_GE(t.strength, 1.0 - 1e-9);
        EXPECT_GE(t.lifetime, 600);
        EXPECT_LE(t.lifetime, 1800);
        // The handed-over thermals keep their own birth time, so B sees the same age as A and not
        // one that starts at its join.
        EXPECT_LE(t.birthTime, h.server->curr_time);
        EXPECT_TRUE(grid.area(0, 0)->count() > 0);
    }
    // Born in the past: the area was empty when it was filled.
    int past = 0;
    for (const auto& t : grid.area(0, 0)->thermals)
        past += t->birth < h.server->curr_time - 1 ? 1 : 0;
    EXPECT_EQ(past, total);
}
