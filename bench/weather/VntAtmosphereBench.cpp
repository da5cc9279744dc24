// The atmosphere's hot paths over a 32 km square area like the demo scenery's, with 1000
// thermals and 1000 sinks in the airmass quadtree: getWinds at random points (time and heap
// allocations per query), along the demo glider's path (per query) and refreshThermals as
// the flight screen calls it (time per call, the simulation clock advancing by the refresh
// period each call).
#include "base/BtkRandom.h"
#include "base/BtkSimContext.h"
#include "base/VntTerrainSurface.h"
#include "flight/VntAirVelocity.h"
#include "flight/VntAircraftState.h"
#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"

#include "bench/support/CountedAllocations.h"
#include "tests/flight/GliderRig.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double south = 47.0, west = 10.0, north = 47.288, east = 10.4224;

class FlatArea : public VntTerrainSurface
{
public:
    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        if (!bounds().contains(latitude, longitude))
            return false;
        query.elevation = 600.0;
        query.level = 0;
        query.localNormal = {0.0, 0.0, -1.0};
        query.normalStale = false;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override { query.normalStale = false; }
    VntTerrainBounds bounds() const override { return {south, west, north, east}; }
};

class BenchClock : public BtkNullSimContext
{
public:
    double simulationTimeMs() const override { return clockMs; }
    double clockMs = 12.0 * 3600000.0;
};

struct Field
{
    Field()
    {
        BtkSimContext::install(&clock);
        atmosphere = new VntAtmosphere(&terrain);
        VntSituation situation;
        situation.windLayers.push_back({0.0, 250.0, 6.0});
        situation.windLayers.push_back({1500.0, 270.0, 12.0});
        situation.max_num_thermals = 1000;
        situation.max_num_sink = 1000;
        situation.thermal_area = 16.0;
        std::fflush(stderr);
        atmosphere->initialize(situation, &terrain);
        Btk::srand(2024);
        std::mt19937 generator(77);
        std::uniform_real_distribution<double> lat(south, north), lon(west, east), u(0.0, 1.0);
        for (int i = 0; i < 1000; ++i)
            atmosphere->addThermal(lat(generator), lon(generator), 605.0, 1500.0 + 500.0 * u(generator),
                                   300.0 + 300.0 * u(generator), 1.0 + 4.0 * u(generator), 0.0,
                                   600.0 + 1200.0 * u(generator), 12.0 * 3600.0 - 1000.0 * u(generator));
        for (int i = 0; i < 1000; ++i)
            atmosphere->createSink(lat(generator), lon(generator));
    }
    ~Field() { BtkSimContext::install(nullptr); }

    BenchClock clock;
    FlatArea terrain;
    BtkRefPtr<VntAtmosphere> atmosphere;
};

} // namespace

static void AtmosphereGetWindsRandomPoints(benchmark::State& state)
{
    Field field;
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> lat(south, north), lon(west, east), alt(600.0, 2500.0);
    struct Point
    {
        double latitude, longitude, altitude;
    };
    std::vector<Point> points(4096);
    for (Point& p : points)
        p = {lat(generator), lon(generator), alt(generator)};
    // How crowded the field is: items at a point, and entries in the leaf a query scans.
    double itemsAtPoints = 0.0, leafEntries = 0.0;
    std::vector<VntSpatialItem*> found;
    for (const Point& p : points) {
        found.clear();
        field.atmosphere->getAirmassItems(p.latitude, p.longitude, found);
        itemsAtPoints += double(found.size());
        const VntQuadTile* tile = field.atmosphere->airmassTree()->root.get();
        while (tile && !tile->isLeaf()) {
            const VntQuadTile* next = nullptr;
            for (const VntQuadTile* child : tile->children)
                if (!next && child && child->contains(p.latitude, p.longitude))
                    next = child;
            tile = next;
        }
        leafEntries += tile ? double(tile->items.size()) : 0.0;
    }
    state.counters["items/point"] = benchmark::Counter(itemsAtPoints / double(points.size()));
    state.counters["leaf entries"] = benchmark::Counter(leafEntries / double(points.size()));
    VntSurfaceQuery query;
    field.terrain.querySurface(south, west, query);
    // One warm-up query sizes the scratch list.
    field.atmosphere->getWinds(points[0].latitude, points[0].longitude, points[0].altitude, query);
    size_t i = 0;
    const long before = bench::allocations.load();
    for (auto _ : state) {
        const Point& p = points[i];
        benchmark::DoNotOptimize(field.atmosphere->getWinds(p.latitude, p.longitude, p.altitude, query));
        i = (i + 1) & (points.size() - 1);
    }
    state.counters["allocs/query"] =
        benchmark::Counter(double(bench::allocations.load() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AtmosphereGetWindsRandomPoints);

// The aircraft step's form: the wind at an aircraft state, which carries its position and
// the terrain point under it. Per query.
static void AtmosphereGetWindsAircraftState(benchmark::State& state)
{
    Field field;
    std::mt19937 generator(9);
    std::uniform_real_distribution<double> lat(south, north), lon(west, east), alt(600.0, 2500.0);
    std::vector<VntAircraftState> states(1024);
    for (VntAircraftState& s : states) {
        s.latitude = lat(generator);
        s.longitude = lon(generator);
        s.altitude = alt(generator);
        field.terrain.querySurface(s.latitude, s.longitude, s.terrainQuery);
    }
    field.atmosphere->getWinds(states[0]);
    size_t i = 0;
    const long before = bench::allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.atmosphere->getWinds(states[i]));
        i = (i + 1) & (states.size() - 1);
    }
    state.counters["allocs/query"] =
        benchmark::Counter(double(bench::allocations.load() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AtmosphereGetWindsAircraftState);

static void AtmosphereRefreshThermals(benchmark::State& state)
{
    Field field;
    std::fflush(stderr);
    for (auto _ : state) {
        field.clock.clockMs += 2123.4;
        field.atmosphere->refreshThermals((south + north) / 2, (west + east) / 2);
    }
    state.counters["thermals"] = benchmark::Counter(double(field.atmosphere->thermals.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AtmosphereRefreshThermals);

// One physics sub-step of the demo glider (its 18 panels each asking the air's velocity)
// cruising through the field above, against the same sub-step in calm air (range 0).
static void AtmosphereDemoGliderSubStep(benchmark::State& state)
{
    Field field;
    GliderRig rig;
    if (!rig.load("vt-trainer", std::string(VT_BENCH_SOURCE_DIR) + "/data")) {
        state.SkipWithError("demo glider data not found");
        return;
    }
    VntAtmosphere* air = state.range(0) ? field.atmosphere.get() : nullptr;
    rig.latitude = south + 0.02;
    rig.longitude = (west + east) / 2;
    rig.startAltitude = 2000.0;
    const double airspeed = 105.0 * 0.2777778;
    const GliderRig::Trim trim = rig.trim(airspeed);
    auto place = [&] {
        rig.aircraft.ownControls.elevator = trim.elevator;
        rig.place(airspeed, trim.alpha, trim.gamma);
    };
    place();
    const double dt = 0.02;
    for (auto _ : state) {
        // The rig's sub-step, with the atmosphere handed to every part.
        rig.aircraft.step(dt, air, &rig.terrain);
        rig.mass.update(dt, &rig.aircraft, air);
        rig.config.update(&rig.aircraft);
        rig.aero.compute(dt, &rig.aircraft, air);
        rig.aircraft.applyForces(rig.aero.force, rig.aero.moment, rig.mass);
        if (rig.aircraft.altitude < 900.0 || rig.aircraft.altitude > 3000.0 || rig.aircraft.latitude > north - 0.02) {
            state.PauseTiming();
            place();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(rig.aircraft.altitude);
    state.SetLabel(air ? "1000 thermals, 1000 sinks, two wind layers" : "calm air");
}
BENCHMARK(AtmosphereDemoGliderSubStep)->Arg(1)->Arg(0);

namespace {
// Passes the flight parts' questions on to the field and keeps the points they ask at.
struct RecordedWinds : VntWindField
{
    struct Point
    {
        double latitude, longitude, altitude;
        VntSurfaceQuery query;
    };
    BtkVec3d getWinds(double latitude, double longitude, double altitude, const VntSurfaceQuery& query) override
    {
        points.push_back({latitude, longitude, altitude, query});
        return atmosphere->getWinds(latitude, longitude, altitude, query);
    }
    VntAtmosphere* atmosphere = nullptr;
    std::vector<Point> points;
};
} // namespace

// The sub-step's own queries: the points at which 2000 sub-steps of the demo glider (as in
// AtmosphereDemoGliderSubStep) asked the field, asked again in their order. Per query.
static void AtmosphereGetWindsGliderPath(benchmark::State& state)
{
    Field field;
    GliderRig rig;
    if (!rig.load("vt-trainer", std::string(VT_BENCH_SOURCE_DIR) + "/data")) {
        state.SkipWithError("demo glider data not found");
        return;
    }
    RecordedWinds recorded;
    recorded.atmosphere = field.atmosphere.get();
    rig.latitude = south + 0.02;
    rig.longitude = (west + east) / 2;
    rig.startAltitude = 2000.0;
    const double airspeed = 105.0 * 0.2777778;
    const GliderRig::Trim trim = rig.trim(airspeed);
    rig.aircraft.ownControls.elevator = trim.elevator;
    rig.place(airspeed, trim.alpha, trim.gamma);
    // Without an atmosphere the parts ask the stand-in field.
    Vnt::setStandInWindField(&recorded);
    const int steps = 2000;
    for (int i = 0; i < steps; ++i)
        rig.step(0.02);
    Vnt::setStandInWindField(nullptr);
    size_t i = 0;
    for (auto _ : state) {
        const RecordedWinds::Point& p = recorded.points[i];
        benchmark::DoNotOptimize(field.atmosphere->getWinds(p.latitude, p.longitude, p.altitude, p.query));
        if (++i == recorded.points.size())
            i = 0;
    }
    state.counters["queries/sub-step"] = benchmark::Counter(double(recorded.points.size()) / steps);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AtmosphereGetWindsGliderPath);
