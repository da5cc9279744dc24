// Lee waves over the demo scenery's ground (its shape function behind the terrain seam, and
// once the paged demo terrain itself), with a 15 m/s west wind and a thermal ceiling of 800 m:
// - the wave generator scanning each of the nine wave cells over the scenery (time per
//   cell, terrain queries and waves per cell);
// - getWinds in the wave field the generators made, at random points inside wave boxes in
//   the lee of the ridge and along a glider's track through the lee (time per query, share
//   of the queries inside a wave's box).
#include "base/BtkSimContext.h"
#include "base/VntTerrainSurface.h"
#include "navdata/VntSituation.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainSurface.h"
#include "tools/vt_terrain_gen/DemoTerrainShape.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntWaveGen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace demo_shape;

constexpr double south = kLat0, west = kLon0;
constexpr double north = kLat0 + kCells * kDlat, east = kLon0 + kCells * kDlon;

// The demo ground; tiles are its 1 km grid cells.
class DemoTerrain : public VntTerrainSurface
{
public:
    DemoTerrain() { setPerlinNoiseSize(256); }

    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        ++queries;
        if (!bounds().contains(latitude, longitude))
            return false;
        query.elevation = groundHeight(eastKm(longitude), northKm(latitude));
        query.level = 0;
        query.localNormal = {0.0, 0.0, -1.0};
        query.normalStale = false;
        lastLatitude = latitude; // the tile of the last query, for its mean elevation
        lastLongitude = longitude;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override { query.normalStale = false; }
    VntTerrainBounds bounds() const override { return {south, west, north, east}; }
    bool tileMeanElevation(const VntSurfaceQuery&, float& meanM) override
    {
        const double row = std::floor((lastLatitude - kLat0) / kDlat);
        const double column = std::floor((lastLongitude - kLon0) / kDlon);
        double sum = 0.0;
        for (int corner = 0; corner < 4; ++corner) {
            const double lat = kLat0 + (row + (corner >> 1)) * kDlat, lon = kLon0 + (column + (corner & 1)) * kDlon;
            sum += groundHeight(eastKm(lon), northKm(lat));
        }
        meanM = float(sum / 4.0);
        return true;
    }

    std::atomic<long> queries{0};
    double lastLatitude = 0.0, lastLongitude = 0.0; // degrees
};

struct Cell
{
    int32_t row, column;
};

std::vector<Cell> sceneryCells()
{
    std::vector<Cell> cells;
    for (int32_t row = int32_t((south + 90.0) / VntWaveGen::cellLatSize());
         row <= int32_t((north + 90.0) / VntWaveGen::cellLatSize()); ++row)
        for (int32_t column = int32_t((west + 180.0) / VntWaveGen::cellLonSize());
             column <= int32_t((east + 180.0) / VntWaveGen::cellLonSize()); ++column)
            cells.push_back({row, column});
    return cells;
}

struct Scenery
{
    // Over the shape function, or over another ground (the paged terrain).
    explicit Scenery(VntTerrainSurface* otherGround = nullptr) : ground(otherGround ? otherGround : &terrain)
    {
        atmosphere = new VntAtmosphere(ground);
        VntSituation situation;
        situation.windLayers.push_back({0.0, 270.0, 15.0});
        situation.thermal_ceiling = 800.0;
        situation.max_num_thermals = 0;
        situation.max_num_sink = 0;
        atmosphere->initialize(situation, ground);
        groundHeight(10.0, 10.0); // builds the noise tables before any thread asks
    }

    // Every cell's generator run to the end and handed over.
    void makeField()
    {
        for (const Cell& cell : sceneryCells())
            atmosphere->getWaveGenerator(cell.row, cell.column);
        for (const BtkRefPtr<VntWaveGen>& generator : atmosphere->waveGenerators)
            while (!generator->isDone())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        atmosphere->refreshWaves((south + north) / 2.0, (west + east) / 2.0);
        for (const BtkRefPtr<VntWaveGen>& generator : atmosphere->waveGenerators)
            waves += generator->waves().size();
    }

    DemoTerrain terrain;
    VntTerrainSurface* ground;
    BtkRefPtr<VntAtmosphere> atmosphere;
    size_t waves = 0;
};

void BM_WaveGeneratorDemoCell(benchmark::State& state)
{
    Scenery scenery;
    const std::vector<Cell> cells = sceneryCells();
    size_t cellIndex = 0, waves = 0, scans = 0;
    const long queriesBefore = scenery.terrain.queries;
    for (auto _ : state) {
        const Cell& cell = cells[cellIndex++ % cells.size()];
        BtkRefPtr<VntWaveGen> generator = new VntWaveGen(scenery.atmosphere.get(), cell.row, cell.column);
        generator->findWaveSpots(generator->lineSpacing, generator->step, 90.0);
        waves += generator->waves().size();
        ++scans;
    }
    state.counters["cells"] = double(cells.size());
    state.counters["waves/cell"] = double(waves) / double(scans);
    state.counters["queries/cell"] = double(scenery.terrain.queries - queriesBefore) / double(scans);
    state.SetLabel("per cell scanned");
}
BENCHMARK(BM_WaveGeneratorDemoCell)->Unit(benchmark::kMillisecond);

struct Point
{
    double latitude, longitude, altitude;
    VntSurfaceQuery query;
};

void runQueries(benchmark::State& state, Scenery& scenery, const std::vector<Point>& points)
{
    BtkScopedLock held(BtkSimContext::current().simulationLock());
    size_t i = 0, withWaves = 0;
    std::vector<VntSpatialItem*> items;
    for (const Point& p : points) {
        items.clear();
        scenery.atmosphere->getAirmassItems(p.latitude, p.longitude, items);
        withWaves += !items.empty();
    }
    for (auto _ : state) {
        const Point& p = points[i++ % points.size()];
        benchmark::DoNotOptimize(scenery.atmosphere->getWinds(p.latitude, p.longitude, p.altitude, p.query));
    }
    state.counters["waves"] = double(scenery.waves);
    state.counters["in wave box"] = double(withWaves) / double(points.size());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("per getWinds query");
}

void BM_GetWindsInWaveFieldRandom(benchmark::State& state)
{
    Scenery scenery;
    scenery.makeField();
    std::mt19937 generator(11);
    // The lee of the ridge, 1500 to 4500 m.
    std::uniform_real_distribution<double> lat(south, north), lon(10.29, east), alt(1500.0, 4500.0);
    // Only points inside some wave's box.
    std::vector<Point> points;
    std::vector<VntSpatialItem*> items;
    while (points.size() < (1u << 16)) {
        Point p;
        p.latitude = lat(generator);
        p.longitude = lon(generator);
        p.altitude = alt(generator);
        items.clear();
        scenery.atmosphere->getAirmassItems(p.latitude, p.longitude, items);
        if (items.empty())
            continue;
        scenery.terrain.querySurface(p.latitude, p.longitude, p.query);
        points.push_back(p);
    }
    runQueries(state, scenery, points);
}
BENCHMARK(BM_GetWindsInWaveFieldRandom);

void BM_GetWindsInWaveFieldTrack(benchmark::State& state)
{
    Scenery scenery;
    scenery.makeField();
    // A glider flying east through the lee at 2500 m, one query per 0.5 m (a panel's
    // question at 50 steps a second), so each wave's solve starts from its last answer;
    // 8 km, from the ridge to the scenery's east edge, then again.
    std::vector<Point> points(1 << 14);
    const double latitude = 47.15, startLongitude = 10.305;
    const double stepDeg = 0.5 / (kMetresPerDegree * std::cos(latitude * kDegToRad));
    for (size_t i = 0; i < points.size(); ++i) {
        Point& p = points[i];
        p.latitude = latitude;
        p.longitude = startLongitude + double(i) * stepDeg;
        p.altitude = 2500.0;
        scenery.terrain.querySurface(p.latitude, p.longitude, p.query);
    }
    runQueries(state, scenery, points);
}
BENCHMARK(BM_GetWindsInWaveFieldTrack);

// All nine generators on their own threads, as the atmosphere starts them: wall time until
// the last is done.
void BM_WaveGeneratorDemoSceneryThreads(benchmark::State& state)
{
    size_t waves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scenery scenery;
        state.ResumeTiming();
        scenery.makeField();
        waves = scenery.waves;
        state.PauseTiming();
        scenery.atmosphere = nullptr;
        state.ResumeTiming();
    }
    state.counters["waves"] = double(waves);
    state.SetLabel("per scenery, nine threads");
}
BENCHMARK(BM_WaveGeneratorDemoSceneryThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same over the paged demo terrain (geometry only, as the server loads it): the
// generators' queries go through the terrain group's own tiles and caches.
void BM_WaveGeneratorPagedDemoTerrain(benchmark::State& state)
{
    GgTerrain::setGeometryOnly();
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    if (!group->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0)) {
        state.SkipWithError("demo terrain missing");
        return;
    }
    GgTerrainSurface surface(group.get());
    size_t waves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scenery scenery(&surface);
        state.ResumeTiming();
        scenery.makeField();
        waves = scenery.waves;
        state.PauseTiming();
        scenery.atmosphere = nullptr;
        state.ResumeTiming();
    }
    state.counters["waves"] = double(waves);
    state.SetLabel("per scenery, nine threads, paged terrain");
}
BENCHMARK(BM_WaveGeneratorPagedDemoTerrain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
