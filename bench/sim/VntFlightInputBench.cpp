// The flight screen's input per event: one key press through the routing and the command
// table (a command near the table's end and an unbound key), one command word, and one
// frame of joystick processing with every axis bound and no button down.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftControls.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntJoystickInput.h"
#include "sim/VntSimGlobals.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <memory>

namespace {

struct AllAxes : VntNullJoystickInput
{
    bool axis(int slot, float& value) const override
    {
        value = 0.1f * float(slot % 5);
        return true;
    }
    bool unipolarAxis(int slot, float& value, int) const override
    {
        value = 0.5f;
        return true;
    }
};

struct Flight
{
    Flight()
    {
        BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
        flight = std::make_unique<VntFlightModule>(nullptr);
        auto* aircraft = new VntAircraft("vt-trainer");
        aircraft->controls = new VntAircraftControls();
        aircraft->pilot = new VntAutoPilot();
        flight->aircraftList.push_back(aircraft);
        flight->playerAircraft = flight->viewAircraft = aircraft;
        flight->joystick = std::make_unique<AllAxes>();
        flight->keyboardMap().setKey(VntKeyboardMap::set_comm_frq_key, 1000);
        flight->keyboardMap().setKey(VntKeyboardMap::inc_throttle, 97);
        flight->keyboardMap().setKey(VntKeyboardMap::dec_throttle, 98);
    }
    std::unique_ptr<VntFlightModule> flight;
};

void BM_KeyPressThrottle(benchmark::State& state)
{
    Flight f;
    int code = 97;
    for (auto _ : state) {
        f.flight->keyPress(0, 0, code, QString());
        code = code == 97 ? 98 : 97;
    }
    state.SetLabel("per key press, a command in the table's first half");
}
BENCHMARK(BM_KeyPressThrottle);

void BM_KeyPressUnbound(benchmark::State& state)
{
    Flight f;
    for (auto _ : state)
        f.flight->keyPress(0, 0, 122, QString()); // every binding compared, then the log test
    state.SetLabel("per key press, no command bound");
}
BENCHMARK(BM_KeyPressUnbound);

void BM_CommandWord(benchmark::State& state)
{
    Flight f;
    const std::string lines[] = {"THR 0.5\n", "APSPD 1 100\n"};
    int i = 0;
    for (auto _ : state)
        f.flight->command(lines[i++ & 1]);
    state.SetLabel("per command line");
}
BENCHMARK(BM_CommandWord);

void BM_ProcessJoystick(benchmark::State& state)
{
    Flight f;
    f.flight->frameTime = 1.0 / 60.0;
    for (auto _ : state)
        f.flight->processJoystick();
    state.SetLabel("per frame, every axis bound");
}
BENCHMARK(BM_ProcessJoystick);

} // namespace

BENCHMARK_MAIN();
