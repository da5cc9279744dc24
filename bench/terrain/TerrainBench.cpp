// Ground queries on the loaded demo terrain (ns per query), the time to load the terrain
// around a point at full detail, and the start-up prefetch around the airfield (ms).
#include "base/BtkRandom.h"
#include "engine/GngCamera.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainSurface.h"
#include "terrain/GgTinTile.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

const std::string demoBase = std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain";

// The demo terrain with every tile at full detail, loaded once.
GgTerrainGroup& loadedDemo()
{
    static BtkRefPtr<GgTerrainGroup> group = [] {
        GgTerrain::setGeometryOnly();
        BtkRefPtr<GgTerrainGroup> g = new GgTerrainGroup();
        if (!g->addTerrain(demoBase, 0, 0, 0))
            std::abort();
        GgTerrain* area = g->areas[0].get();
        for (int r = 0; r < area->rows; ++r)
            for (int c = 0; c < area->cols; ++c)
                area->loadFullDetail(area->rowLatitude(r) + area->dlat / 2, area->columnLongitude(c) + area->dlon / 2, 0);
        return g;
    }();
    return *group;
}

void elevationAtRandomPoints(benchmark::State& state)
{
    GgTerrainGroup& group = loadedDemo();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(group.south, group.north), lon(group.west, group.east);
    for (auto _ : state)
        benchmark::DoNotOptimize(group.getElevation(lat(random), lon(random), 0.0f));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(elevationAtRandomPoints);

// A point moving about 5 m per query, as a wheel or a thermal source does.
void elevationNearThePreviousPoint(benchmark::State& state)
{
    GgTerrainGroup& group = loadedDemo();
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(-0.00005, 0.00005);
    double lat = (group.south + group.north) / 2, lon = (group.west + group.east) / 2;
    GgTerrainQuery query(0.0f);
    for (auto _ : state) {
        lat += step(random);
        lon += step(random);
        benchmark::DoNotOptimize(group.querySurface(lat, lon, query));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(elevationNearThePreviousPoint);

void surfaceAtRandomPoints(benchmark::State& state)
{
    GgTerrainGroup& group = loadedDemo();
    std::mt19937 random(13);
    std::uniform_real_distribution<double> lat(group.south, group.north), lon(group.west, group.east);
    GgTerrainQuery query(0.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(group.querySurface(lat(random), lon(random), query));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(surfaceAtRandomPoints);

// Through the seam the weather and the gear use, which keeps its last answer in the
// query: a point moving about 5 m per query and scattered points, height alone and with
// the normal (range 1).
void seamQueries(benchmark::State& state)
{
    GgTerrainGroup& group = loadedDemo();
    GgTerrainSurface surface(&group);
    const bool walk = state.range(0) == 0, normal = state.range(1) != 0;
    std::mt19937 random(19);
    std::uniform_real_distribution<double> step(-0.00005, 0.00005), lat(group.south, group.north),
        lon(group.west, group.east);
    double la = (group.south + group.north) / 2, lo = (group.west + group.east) / 2;
    VntSurfaceQuery query;
    for (auto _ : state) {
        if (walk) {
            la += step(random);
            lo += step(random);
        } else {
            la = lat(random);
            lo = lon(random);
        }
        benchmark::DoNotOptimize(surface.querySurface(la, lo, query));
        if (normal && query.normalStale)
            surface.calcNormal(query);
        benchmark::DoNotOptimize(query.localNormal);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(walk ? "near the previous point" : "random points") + (normal ? ", with normal" : ""));
}
BENCHMARK(seamQueries)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

// Opening the area and loading the 5 x 5 tiles around a point at full detail.
void loadFullDetailAroundAPoint(benchmark::State& state)
{
    GgTerrain::setGeometryOnly();
    for (auto _ : state) {
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
        group->addTerrain(demoBase, 0, 0, 0);
        GgTinTile* tile = group->loadFullDetail(47.09, 10.16, 2);
        benchmark::DoNotOptimize(tile);
    }
    state.SetLabel("5 x 5 tiles of 1 km, all levels");
}
BENCHMARK(loadFullDetailAroundAPoint)->Unit(benchmark::kMillisecond);

// Opening the area and prefetching around the airfield with the flight screen's budgets
// and radius (20 MB geometry, 16 MB textures, 50 km): the 32 x 32 tiles of the demo, at
// the detail a 1024 x 768 view with 60 deg wants from the airfield, or all at full detail
// without a view. Geometry only: the bench has no GL context for textures.
void prefetchAroundTheAirfield(benchmark::State& state)
{
    GgTerrain::setGeometryOnly();
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setViewport(0, 0, 1024, 768);
    camera->setPerspective(60.0f, 1024.0f / 768.0f, 0.5f, 20100.0f);
    const bool withView = state.range(0) != 0;
    // The budget counts all terrain in memory; the other benchmarks' terrain is not ours.
    const int32_t budget = GgTerrain::memSize + 20000000;
    int loadedTiles = 0;
    double megabytes = 0;
    for (auto _ : state) {
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
        group->addTerrain(demoBase, 0, 0, 0);
        GgTinTile* tile = group->prefetchArea(47.08993, 10.16500, budget, 16000000, 50000.0,
                                              withView ? camera.get() : nullptr, nullptr);
        benchmark::DoNotOptimize(tile);
        state.PauseTiming();
        loadedTiles = 0;
        for (GgTinTile* t : group->areas[0]->tinTiles)
            loadedTiles += t && t->loadedLevel >= 0;
        megabytes = (GgTerrain::memSize - (budget - 20000000)) / 1e6;
        state.ResumeTiming();
    }
    state.counters["tiles"] = loadedTiles;
    state.counters["MB"] = megabytes;
    state.SetLabel(withView ? "1024 x 768 view" : "every tile at full detail");
}
BENCHMARK(prefetchAroundTheAirfield)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
