// The demo wave situation over the paged demo terrain (geometry only, as the server loads
// it): the ridge's lee wave is found and lifts the air downwind of the crest.
#include "WeatherTestSupport.h"

#include "base/BtkMutex.h"
#include "navdata/VntSituation.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntWave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Steps the atmosphere at the start position, under the simulation lock as the flight
// screen does, until every wave cell near it has handed its waves over; their count.
size_t waveField(VntAtmosphere& atmosphere, const VntSituation& situation)
{
    BtkMutex& lock = BtkSimContext::current().simulationLock();
    for (int i = 0; i < 30000; ++i) {
        {
            BtkScopedLock held(lock);
            atmosphere.update(1.7, situation.latitude, situation.longitude);
            bool handedOver = !atmosphere.waveGenerators.empty();
            for (const BtkRefPtr<VntWaveGen>& generator : atmosphere.waveGenerators)
                handedOver = handedOver && generator->handedOver;
            // A generator's waves are only to be read once it has handed them over.
            if (handedOver) {
                size_t waves = 0;
                for (const BtkRefPtr<VntWaveGen>& generator : atmosphere.waveGenerators)
                    waves += generator->waves().size();
                return waves;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the wave scans did not end";
    return 0;
}

TEST(DemoWave, RidgeMakesALeeWaveTheGeneratorFinds)
{
    const std::string data = std::string(VT_BINARY_DIR) + "/data";
    VntSituation situation;
    ASSERT_TRUE(situation.read(data + "/situation/demo_wave.stn"));
    ASSERT_EQ(situation.terrainId, "demo");
    GgTerrain::setGeometryOnly();
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(data + "/scenery/demo/terrain", 0, 0, 0));
    TestSimContext clock;
    BtkRefPtr<VntAtmosphere> atmosphere = new VntAtmosphere(nullptr, group.get(), nullptr);
    ASSERT_TRUE(atmosphere->initialize(situation, group.get()));

    const size_t waves = waveField(*atmosphere, situation);
    ASSERT_GT(waves, 0u);
    // The waves stand on the ridge crest (23 km east of the west edge, 10.3036 E), and 7/12
    // of a wavelength downwind, 1000 m over the crest, the air climbs to the first crest.
    double lift = 0.0;
    for (const BtkRefPtr<VntWaveGen>& generator : atmosphere->waveGenerators)
        for (const BtkRefPtr<VntWave>& wave : generator->waves()) {
            EXPECT_NEAR(wave->longitude, 10.3036, 0.03);
            EXPECT_GT(wave->crestHeight, situation.thermal_ceiling);
            VntSurfaceQuery query;
            query.localNormal = {0.0, 0.0, -1.0};
            query.normalStale = false;
            query.elevation = 0.0; // far below: no ridge deflection, no ground gradient
            BtkScopedLock held(BtkSimContext::current().simulationLock());
            const double east = wave->longitude + 7.0 / 12.0 * wave->wavelength * Vnt::degPerM / std::cos(wave->latitude * Vnt::degToRad);
            lift = std::max(lift, -atmosphere->getWinds(wave->latitude, east, wave->crestHeight + 1000.0, query).z);
        }
    EXPECT_GT(lift, 1.0) << "m/s of wave lift";
    std::printf("demo wave: %zu waves, best lift %.2f m/s\n", waves, lift);

    // With the default thermal ceiling (2100 m) the crest stays below the wave threshold.
    situation.thermal_ceiling = 2100.0;
    ASSERT_TRUE(atmosphere->initialize(situation, group.get()));
    EXPECT_EQ(waveField(*atmosphere, situation), 0u);
}

} // namespace
