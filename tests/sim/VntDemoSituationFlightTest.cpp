// The shipped demo situations as the launcher writes them for "Fly now!" after loading them
// (the launcher's golden files, which its situation test compares with what it writes),
// flown hands off over the demo scenery: the wave day climbs in the ridge's lee wave; the
// task day flies its own task, out through its start line.
#include "DemoFlightFixture.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkMutex.h"
#include "base/BtkSimContext.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntTask.h"
#include "terrain/GgTerrainGroup.h"
#include "sim/VntFlightKeys.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntWaveGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace demo_flight;

class DemoSituationFlight : public DemoFlightFixture<>
{
protected:
    // The launcher's file with its data folder, read as the simulator reads it.
    bool startFile(const char* golden)
    {
        std::string text = TempDir::read(std::string(VT_SOURCE_DIR) + "/tests/launcher/golden/" + golden);
        for (size_t at = text.find("@DATA@"); at != std::string::npos; at = text.find("@DATA@", at))
            text.replace(at, 6, demoData);
        const std::string path = user.write("situation/flown.stn", text);
        situation = VntSituation();
        if (!situation.read(path) || !start() || !flight->initCompetition(situation))
            return false;
        flight->prefetchTerrain(situation.latitude, situation.longitude);
        flight->setPaused(false);
        return true;
    }
    // Frames of 1/30 s of simulated time, the pilot holding the wings level (the stick
    // against the bank, as a pilot flies straight) and no more.
    void fly(double seconds)
    {
        VntAircraftControls* controls = VntFlightKeys::controls(*flight);
        for (int i = 0; i < int(seconds * 30); ++i) {
            if (controls)
                controls->aileron = std::clamp(-2.0 * flight->playerAircraft->roll, -0.3, 0.3);
            nowNs += int64_t(1e9 / 30);
            flight->step();
        }
    }
    // Frames without time until every wave cell near the glider has handed its waves over.
    bool wavesHandedOver()
    {
        for (int i = 0; i < 30000; ++i) {
            nowNs += 1000000; // 1 ms
            flight->step();
            {
                BtkScopedLock held(BtkSimContext::current().simulationLock());
                bool done = !flight->atmosphere->waveGenerators.empty();
                for (const BtkRefPtr<VntWaveGen>& generator : flight->atmosphere->waveGenerators)
                    done = done && generator->handedOver;
                if (done)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the wave threads work
        }
        return false;
    }
};

TEST_F(DemoSituationFlight, WaveDayClimbsInTheLeeWave)
{
    ASSERT_TRUE(startFile("demo-wave-flown.stn"));
    ASSERT_EQ(situation.altitudeRef, int(VntSituation::MSL));
    VntAircraft& glider = *flight->playerAircraft;
    EXPECT_NEAR(glider.altitude, 1900, 5) << "the file's QNH altitude";
    ASSERT_TRUE(wavesHandedOver());
    fly(5); // settled
    const double before = glider.altitude;
    fly(60);
    EXPECT_GT(glider.altitude - before, 20.0) << "m gained in a minute, wings held level";
}

// The task the pilot flies is the file's own three points with their zones; the flight
// starts south of the start line, crosses it flying north and so starts the task.
TEST_F(DemoSituationFlight, TaskDayFliesItsOwnTask)
{
    ASSERT_TRUE(startFile("demo-task-flown.stn"));
    VntSituation shipped;
    ASSERT_TRUE(shipped.read(demoData + "/situation/demo_task.stn"));
    VntAircraft& glider = *flight->playerAircraft;
    ASSERT_NE(glider.task, nullptr);
    ASSERT_EQ(glider.task->points.size(), shipped.task.size());
    for (size_t i = 0; i < shipped.task.size(); ++i) {
        SCOPED_TRACE(shipped.task[i].name);
        EXPECT_EQ(glider.task->points[i].name, shipped.task[i].name);
        EXPECT_NEAR(glider.task->points[i].lat, shipped.task[i].lat, 1e-9);
        EXPECT_NEAR(glider.task->points[i].lon, shipped.task[i].lon, 1e-9);
        EXPECT_EQ(glider.task->points[i].oz, shipped.task[i].oz);
        EXPECT_DOUBLE_EQ(glider.task->points[i].radius, shipped.task[i].radius);
    }
    const double line = shipped.task[0].lat;
    EXPECT_LT(glider.latitude, line);
    fly(90); // north at 27 m/s: the start line is 1.1 km ahead
    EXPECT_GT(glider.latitude, line + 0.005) << "through the start line";
    EXPECT_GE(glider.task->curr_tp, 1) << "the start taken, the turn point next";
    EXPECT_GT(glider.task->startTime, 0.0);
    EXPECT_GT(glider.altitude - flight->terrainGroup->getElevation(glider.latitude, glider.longitude, 0.0f), 300.0);
}

} // namespace
