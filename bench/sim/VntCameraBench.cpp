// The per-frame camera work for each view mode (orientation and view transform) on a flight
// screen with a flat fake terrain, and the chase camera's pose queue after 60 s at 50 Hz.
#include "aircraft/VntAircraft.h"
#include "base/BtkLogger.h"
#include "base/VntTerrainSurface.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntSimGlobals.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct FlatGround : VntTerrainSurface
{
    bool querySurface(double, double, VntSurfaceQuery& query) override
    {
        query.elevation = 500.0;
        return true;
    }
    void calcNormal(VntSurfaceQuery&) override {}
};

struct Flight
{
    Flight()
    {
        BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
        flight = std::make_unique<VntFlightModule>(nullptr);
        flight->terrainSurface = std::make_unique<FlatGround>();
        aircraft = new VntAircraft("vt-trainer");
        aircraft->setPosition(47.0, 10.0, 1000.0);
        aircraft->localVelocity = BtkVec3d(30, 0, 1);
        aircraft->speed = 30;
        flight->aircraftList.push_back(aircraft);
        flight->playerAircraft = flight->viewAircraft = aircraft;
    }
    std::unique_ptr<VntFlightModule> flight;
    VntAircraft* aircraft = nullptr;
};

void BM_CameraFrame(benchmark::State& state)
{
    Flight f;
    VntFlightModule& flight = *f.flight;
    switch (state.range(0)) {
    case 0: flight.setInsideView(); flight.autoPan = true; break;
    case 1: flight.setSpotView(); break;
    case 2: flight.setFixedView(); break;
    case 3: flight.setFlybyView(); break;
    case 4: flight.setFreeFlightView(); flight.freeFlightCamera.throttle = 0.1; break;
    case 5: flight.setChaseView(); break;
    default: flight.setOverviewView(); break;
    }
    static const char* names[] = {"inside", "spot", "fixed", "flyby", "free flight", "chase", "overview"};
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        if (flight.currentCamera == &flight.chaseCamera)
            flight.chaseCamera.addPose(0.02, 47.0, 10.0, 1000.0, 0, 0, 0);
        flight.updateCameraOrientation(0.02);
        GngMatrixd view = flight.cameraViewTransform(*f.aircraft);
        benchmark::DoNotOptimize(view);
    }
    state.SetItemsProcessed(state.iterations()); // frames
}
BENCHMARK(BM_CameraFrame)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// 60 s of sub-steps at 50 Hz with one rendered frame per sub-step: the queue holds about
// delay / sub-step poses, however long the flight.
void BM_ChasePoseQueue(benchmark::State& state)
{
    VntAircraftState aircraft;
    aircraft.setPosition(47.0, 10.0, 1000.0);
    size_t largest = 0;
    for (auto _ : state) {
        VntChaseCamera chase;
        for (int i = 0; i < 3000; ++i) {
            chase.addPose(0.02, 47.0 + i * 1e-5, 10.0, 1000.0, 0, 0, 0);
            chase.update(aircraft);
            largest = std::max(largest, chase.poses.size());
        }
    }
    state.counters["poses_held"] = double(largest);
    state.SetItemsProcessed(state.iterations() * 3000); // sub-steps
}
BENCHMARK(BM_ChasePoseQueue)->Unit(benchmark::kMillisecond);
} // namespace
