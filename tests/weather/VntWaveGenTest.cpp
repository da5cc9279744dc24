// The wave generator over a synthetic north-south ridge, and the atmosphere that starts
// generators, takes over their waves and answers the wave wind. Also run under
// ThreadSanitizer in CI: the hand-over between generator threads and the main thread.
#include "WeatherTestSupport.h"

#include "base/BtkGeodesy.h"
#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntWaveGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <set>
#include <thread>

namespace {

// Cell (1096, 1014): 47.0 to 47.125 N, 10.125 to 10.3125 E.
constexpr int32_t row = 1096, column = 1014;
constexpr double cellWest = 10.125; // degrees
constexpr double ridgeEastM = 5000.0; // ridge axis east of the cell's west edge

double eastOf(double longitude)
{
    return (longitude - cellWest) * Vnt::earthRadius * Vnt::degToRad * std::cos(47.0625 * Vnt::degToRad);
}
double longitudeAt(double eastM)
{
    return cellWest + eastM / (Vnt::earthRadius * Vnt::degToRad * std::cos(47.0625 * Vnt::degToRad));
}

// A ridge running north-south: a valley floor, the ridge crest 5 km east of the cell's west
// edge and a hill at 11 km that ends the lee valley. Tiles have the mean elevation of the
// point asked. Counts its queries; may take time over each, like a terrain that loads.
class RidgeTerrain : public VntTerrainSurface
{
public:
    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        ++queries;
        if (delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (!bounds().contains(latitude, longitude))
            return false;
        query.elevation = elevation(eastOf(longitude));
        query.level = 0;
        query.localNormal = {0.0, 0.0, -1.0};
        query.normalStale = false;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override { query.normalStale = false; }
    VntTerrainBounds bounds() const override { return {46.9, 10.0, 47.3, std::min(10.5, longitudeAt(eastEdgeM))}; }
    bool tileMeanElevation(const VntSurfaceQuery& query, float& meanM) override
    {
        meanM = float(query.elevation);
        return true;
    }
    // Grows now and then, as a terrain that loads tiles.
    int64_t memorySize() const override { return queries / 50; }

    double elevation(double eastM) const
    {
        const double ridge = (eastM - ridgeEastM) / 1200.0, hill = (eastM - 11000.0) / 1500.0;
        return floor + (crest - floor) * std::exp(-ridge * ridge) + (hillTop - floor) * std::exp(-hill * hill);
    }

    double floor = 800.0, crest = 1600.0, hillTop = 1400.0; // m
    double eastEdgeM = 1e9; // where the terrain ends, east of the cell's west edge
    int delayMs = 0;
    std::atomic<int> queries{0};
};

struct WaveGen : ::testing::Test
{
    void build(double strength, double fromDeg = 270.0, double ceiling = 800.0)
    {
        atmosphere = new VntAtmosphere(&terrain);
        VntSituation situation;
        situation.windLayers.push_back({0.0, fromDeg, strength});
        situation.thermal_ceiling = ceiling;
        situation.max_num_thermals = 0;
        situation.max_num_sink = 0;
        ASSERT_TRUE(atmosphere->initialize(situation, &terrain));
    }
    // Scans the cell on this thread.
    const std::vector<BtkRefPtr<VntWave>>& scan(double heading)
    {
        generator = new VntWaveGen(atmosphere.get(), row, column);
        generator->findWaveSpots(1000.0, 400.0, heading);
        return generator->waves();
    }
    // Steps the atmosphere as the flight screen does, under the global simulation lock,
    // until its generator of the test cell has handed over.
    VntWaveGen* stepUntilHandedOver(double latitude, double longitude)
    {
        BtkMutex& lock = BtkSimContext::current().simulationLock();
        for (int i = 0; i < 20000; ++i) {
            {
                BtkScopedLock held(lock);
                atmosphere->update(1.7, latitude, longitude);
                for (const BtkRefPtr<VntWaveGen>& g : atmosphere->waveGenerators)
                    if (g->row == row && g->column == column && g->handedOver)
                        return g.get();
                VntSurfaceQuery query;
                terrain.querySurface(latitude, longitude, query);
                atmosphere->getWinds(latitude, longitude, 3000.0, query); // an aircraft flying meanwhile
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }
    BtkVec3d windAt(double latitude, double longitude, double altitude)
    {
        BtkScopedLock held(BtkSimContext::current().simulationLock());
        VntSurfaceQuery query;
        terrain.querySurface(latitude, longitude, query);
        return atmosphere->getWinds(latitude, longitude, altitude, query);
    }

    TestSimContext context;
    RidgeTerrain terrain;
    BtkRefPtr<VntAtmosphere> atmosphere;
    BtkRefPtr<VntWaveGen> generator;
};

TEST_F(WaveGen, StrongWindAcrossTheRidgeMakesOneWavePerScanLine)
{
    build(15.0);
    const std::vector<BtkRefPtr<VntWave>>& waves = scan(90.0);
    // Lines 1000 m apart along the west edge of a cell 0.125 degrees high: 14, but the one
    // from the south-west corner leaves the cell at once (a great circle heading east bends
    // south).
    ASSERT_EQ(waves.size(), 13u);
    for (size_t i = 0; i < waves.size(); ++i) {
        const VntWave& wave = *waves[i];
        EXPECT_EQ(wave.lineIndex, int32_t(i + 1));
        EXPECT_NEAR(wave.wavelength, (0.6 * 15.0 - 3.0) * 1000.0, 1e-6);
        EXPECT_EQ(wave.trainLength, 3.0 * wave.wavelength);
        EXPECT_EQ(wave.top, 10000.0);
        EXPECT_EQ(wave.width, 1000.0);
        EXPECT_EQ(wave.heading, 90.0);
        // The 20 m refinement finds the crest on the ridge line.
        EXPECT_NEAR(eastOf(wave.longitude), ridgeEastM, 20.0) << i;
        EXPECT_NEAR(wave.crestHeight, 1600.0, 1.0) << i;
        const double threshold = 800.0 + 0.3 * double(float(wave.crestHeight));
        EXPECT_GT(wave.amplitude, 0.0) << i;
        EXPECT_LE(wave.amplitude, wave.wavelength / 2.0) << i;
        EXPECT_LE(wave.amplitude, wave.crestHeight - threshold + 1e-9) << i;
        EXPECT_EQ(wave.kind, 9);
    }
}

TEST_F(WaveGen, WavelengthGrowsWithTheWindAndEightMetresPerSecondMakeNone)
{
    struct Case
    {
        double strength;
        size_t waves;
        double wavelength;
    } cases[] = {{8.0, 0, 0.0}, {10.0, 13, 3000.0}, {15.0, 13, 6000.0}, {20.0, 13, 9000.0}};
    for (const Case& c : cases) {
        build(c.strength);
        const std::vector<BtkRefPtr<VntWave>>& waves = scan(90.0);
        ASSERT_EQ(waves.size(), c.waves) << c.strength;
        for (const BtkRefPtr<VntWave>& wave : waves)
            EXPECT_NEAR(wave->wavelength, c.wavelength, 1e-6) << c.strength;
    }
}

TEST_F(WaveGen, ShallowLeeLowCrestOrNoValleyEndMakesNoWave)
{
    struct Case
    {
        const char* what;
        double floor, hillTop, ceiling;
        size_t waves;
    } cases[] = {
        {"lee drop 800 m", 800.0, 1400.0, 800.0, 13},
        {"lee drop under 300 m", 1350.0, 1400.0, 800.0, 0},
        {"crest below the thermal ceiling's threshold", 800.0, 1400.0, 1200.0, 0},
        {"ground never rises again in the cell", 800.0, 800.0, 800.0, 0},
    };
    for (const Case& c : cases) {
        terrain.floor = c.floor;
        terrain.hillTop = c.hillTop;
        build(15.0, 270.0, c.ceiling);
        EXPECT_EQ(scan(90.0).size(), c.waves) << c.what;
    }
}

TEST_F(WaveGen, AmplitudeIsTheLeeDropScaledWhenTheValleyEndsSooner)
{
    // The valley ends about 3.6 km behind the crest, where the hill starts to rise. A
    // threshold far below the crest leaves the drop as the amplitude's limit.
    struct Case
    {
        double strength;
        double lowest, highest; // amplitude over the drop half a wavelength downwind
    } cases[] = {{15.0, 1.0, 1.0}, {20.0, 0.6, 0.95}};
    for (const Case& c : cases) {
        build(c.strength, 270.0, -5000.0);
        const std::vector<BtkRefPtr<VntWave>>& waves = scan(90.0);
        ASSERT_EQ(waves.size(), 13u) << c.strength;
        for (const BtkRefPtr<VntWave>& wave : waves) {
            double leeLatitude, leeLongitude;
            destinationPoint(wave->latitude, wave->longitude, 90.0, wave->wavelength / 2.0, leeLatitude, leeLongitude);
            const double drop = wave->crestHeight - terrain.elevation(eastOf(leeLongitude));
            EXPECT_GE(wave->amplitude, c.lowest * drop - 1e-6) << c.strength;
            EXPECT_LE(wave->amplitude, c.highest * drop + 1e-6) << c.strength;
        }
    }
}

TEST_F(WaveGen, NoTerrainHalfAWavelengthDownwindMakesNoWave)
{
    // The lee valley ends about 8.6 km east of the cell's edge, inside the terrain; the
    // lee sample half a wavelength (4.5 km) behind the crest lies beyond it.
    terrain.eastEdgeM = 9000.0;
    build(20.0);
    EXPECT_TRUE(scan(90.0).empty());
    terrain.eastEdgeM = 10000.0;
    build(20.0);
    EXPECT_EQ(scan(90.0).size(), 13u);
}

TEST_F(WaveGen, DiagonalWindScansFromBothEntryEdges)
{
    build(15.0, 225.0); // towards the north-east
    const std::vector<BtkRefPtr<VntWave>>& waves = scan(45.0);
    int firstLines = 0;
    for (const BtkRefPtr<VntWave>& wave : waves)
        firstLines += wave->lineIndex == 0;
    // The south edge's and the west edge's line 0 both start at the south-west corner.
    EXPECT_EQ(firstLines, 2);
}

TEST_F(WaveGen, ThreadReadsTheTerrainOnlyUnderTheSimulationLock)
{
    build(15.0);
    generator = new VntWaveGen(atmosphere.get(), row, column);
    generator->setHeading(90.0);
    BtkMutex& lock = BtkSimContext::current().simulationLock();
    lock.lock();
    ASSERT_TRUE(generator->start());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(terrain.queries.load(), 0); // waiting for the lock the main thread holds
    EXPECT_FALSE(generator->isDone());
    lock.unlock();
    generator->join();
    ASSERT_TRUE(generator->isDone());
    EXPECT_EQ(generator->waves().size(), 13u);
}

TEST_F(WaveGen, DoneFlagAloneHandsTheWavesOver)
{
    // No lock and no join on this side before reading: only the flag orders the waves.
    build(15.0);
    generator = new VntWaveGen(atmosphere.get(), row, column);
    generator->setHeading(90.0);
    ASSERT_TRUE(generator->start());
    while (!generator->isDone())
        std::this_thread::yield();
    ASSERT_EQ(generator->waves().size(), 13u);
    for (const BtkRefPtr<VntWave>& wave : generator->waves())
        EXPECT_NEAR(wave->wavelength, 6000.0, 1e-6);
    generator->join();
}

TEST_F(WaveGen, AtmosphereTakesOverTheWavesAndAnswersTheirWind)
{
    build(15.0);
    const double latitude = 47.06, longitude = longitudeAt(ridgeEastM + 1000.0);
    VntWaveGen* handedOver = stepUntilHandedOver(latitude, longitude);
    ASSERT_NE(handedOver, nullptr);
    ASSERT_EQ(handedOver->waves().size(), 13u);
    EXPECT_NEAR(handedOver->heading(), 90.0, 1e-9);
    EXPECT_FALSE(handedOver->waves().front()->debugLines.empty());

    std::vector<VntSpatialItem*> items;
    atmosphere->getAirmassItems(latitude, longitude, items);
    EXPECT_GE(items.size(), 1u);

    // 7/12 of a wavelength behind the ridge the streamlines climb towards the first wave
    // crest; past it they descend. 1500 m above the crest, far above the ridge-lift layer.
    const double rising = longitudeAt(ridgeEastM + 7.0 / 12.0 * 6000.0);
    const double sinking = longitudeAt(ridgeEastM + 13.0 / 12.0 * 6000.0);
    const BtkVec3d up = windAt(latitude, rising, 3100.0), down = windAt(latitude, sinking, 3100.0);
    EXPECT_LT(up.z, -1.0);
    EXPECT_GT(down.z, 1.0);
    EXPECT_GT(up.y, 5.0); // still blowing east
    // Upwind of the ridge the layer wind blows level.
    EXPECT_NEAR(windAt(latitude, longitudeAt(ridgeEastM - 4000.0), 3100.0).z, 0.0, 1e-9);
}

TEST_F(WaveGen, CellLeftBehindIsDroppedAfterTheRetentionPeriod)
{
    build(15.0);
    const double latitude = 47.06, longitude = longitudeAt(ridgeEastM + 3000.0);
    ASSERT_NE(stepUntilHandedOver(latitude, longitude), nullptr);
    atmosphere->waveRetentionMs = 0.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Far to the north: another cell, and the old one ages out.
    {
        BtkScopedLock held(BtkSimContext::current().simulationLock());
        atmosphere->refreshWaves(47.25, longitude);
    }
    for (const BtkRefPtr<VntWaveGen>& g : atmosphere->waveGenerators)
        EXPECT_FALSE(g->row == row && g->column == column);
    std::vector<VntSpatialItem*> items;
    atmosphere->getAirmassItems(latitude, longitude, items);
    EXPECT_TRUE(items.empty());
}

// The aircraft wakes every cell within 0.3 of a cell (0.0375 deg of latitude, 0.05625 deg
// of longitude) of it: one to four. Positions are fractions of the cell at 47 N, 9.94 E.
TEST_F(WaveGen, CellsWithinAThirdOfACellOfTheAircraftAreScanned)
{
    struct Case
    {
        double latitudeFraction, longitudeFraction;
        size_t cells;
    } cases[] = {
        {0.5, 0.5, 1}, {0.28, 0.5, 2}, {0.32, 0.5, 1}, {0.72, 0.5, 2}, {0.68, 0.5, 1},
        {0.5, 0.28, 2}, {0.5, 0.32, 1}, {0.5, 0.72, 2}, {0.28, 0.72, 4},
    };
    for (const Case& c : cases) {
        build(15.0);
        const double latitude = 47.0 + c.latitudeFraction * VntWaveGen::cellLatSize();
        const double longitude = 1013 * VntWaveGen::cellLonSize() - 180.0 + c.longitudeFraction * VntWaveGen::cellLonSize();
        {
            BtkScopedLock held(BtkSimContext::current().simulationLock());
            atmosphere->refreshWaves(latitude, longitude);
        }
        EXPECT_EQ(atmosphere->waveGenerators.size(), c.cells) << c.latitudeFraction << ", " << c.longitudeFraction;
        atmosphere = nullptr;
    }
}

// A second set-up ends the scans of the first and takes their waves out of the tree; the
// next step scans again with the new wind.
TEST_F(WaveGen, SecondInitializeDropsTheWavesAndScansAgain)
{
    build(15.0);
    const double latitude = 47.06, longitude = longitudeAt(ridgeEastM + 3000.0);
    ASSERT_NE(stepUntilHandedOver(latitude, longitude), nullptr);
    VntSituation situation;
    situation.windLayers.push_back({0.0, 270.0, 15.0});
    situation.thermal_ceiling = 800.0;
    situation.max_num_thermals = 0;
    situation.max_num_sink = 0;
    ASSERT_TRUE(atmosphere->initialize(situation, &terrain));
    EXPECT_TRUE(atmosphere->waveGenerators.empty());
    std::vector<VntSpatialItem*> items;
    atmosphere->getAirmassItems(latitude, longitude, items);
    EXPECT_TRUE(items.empty());
    VntWaveGen* again = stepUntilHandedOver(latitude, longitude);
    ASSERT_NE(again, nullptr);
    atmosphere->getAirmassItems(latitude, longitude, items);
    EXPECT_FALSE(items.empty());
    EXPECT_EQ(std::set<VntSpatialItem*>(items.begin(), items.end()).size(), items.size()); // each once
}

TEST_F(WaveGen, CalmWindStartsNoGenerator)
{
    build(7.9);
    atmosphere->refreshWaves(47.06, longitudeAt(ridgeEastM));
    EXPECT_TRUE(atmosphere->waveGenerators.empty());
}

TEST_F(WaveGen, AtmosphereEndsWhileItsGeneratorsScan)
{
    terrain.delayMs = 1;
    build(15.0);
    {
        BtkScopedLock held(BtkSimContext::current().simulationLock());
        atmosphere->refreshWaves(47.06, longitudeAt(ridgeEastM)); // starts the cell's scan
    }
    ASSERT_EQ(atmosphere->waveGenerators.size(), 1u);
    for (int i = 0; i < 10000 && terrain.queries.load() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(terrain.queries.load(), 5); // scanning
    atmosphere = nullptr;                 // stops and waits for the scan
    const int queries = terrain.queries.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(terrain.queries.load(), queries); // nothing scans any more
}

TEST_F(WaveGen, AtmosphereEndsWhileTheMainThreadHoldsTheSimulationLock)
{
    // The flight screen may release the weather inside its step; a generator waiting for
    // the lock must then give up instead of being joined forever.
    terrain.delayMs = 1;
    build(15.0);
    BtkMutex& lock = BtkSimContext::current().simulationLock();
    lock.lock();
    atmosphere->refreshWaves(47.06, longitudeAt(ridgeEastM));
    ASSERT_EQ(atmosphere->waveGenerators.size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the generator waits for the lock
    std::promise<void> released;
    std::future<void> done = released.get_future();
    std::thread releaser([&] {
        atmosphere = nullptr;
        released.set_value();
    });
    const bool ended = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    lock.unlock(); // lets a stuck generator go on, so that a failure ends the test
    releaser.join();
    EXPECT_TRUE(ended);
}

} // namespace
