/*
 * Answers three clock readings through a cache private to each thread and guarded by a nesting
 * count. With the count at zero a read goes straight to its source; above zero, a flag per reading
 * tells whether the cached value may be returned.
 */
#include "weather/VntAirmassClock.h"

#include "base/BtkSimContext.h"
#include "weather/VntSink.h"

namespace {
// The held instant; each clock is filled in at its first read under the outermost hold.
struct HeldInstant
{
    int depth = 0;
    bool haveSimulation = false, haveTimeOfDay = false, haveScale = false;
    uint32_t simulationMs = 0;
    double timeOfDayMs = 0.0, timeScale = 1.0;
};
thread_local HeldInstant held;

uint32_t readSimulationMs()
{
    // Through int64_t a time beyond 32 bits wraps instead of overflowing: 4294967297 ms reads as
    // 1.
    return uint32_t(int64_t(BtkSimContext::current().simulationTimeMs()));
}
} // namespace

uint32_t VntAirmassClock::simulationMs()
{
    if (held.depth == 0)
        return readSimulationMs();
    if (!held.haveSimulation) {
        held.simulationMs = readSimulationMs();
        held.haveSimulation = true;
    }
    return held.simulationMs;
}

double VntAirmassClock::timeOfDayMs()
{
    if (held.depth == 0)
        return VntSink::timeOfDayMs();
    if (!held.haveTimeOfDay) {
        held.timeOfDayMs = VntSink::timeOfDayMs();
        held.haveTimeOfDay = true;
    }
    return held.timeOfDayMs;
}

double VntAirmassClock::timeScale()
{
    if (held.depth == 0)
        return BtkSimContext::current().timeScale();
    if (!held.haveScale) {
        held.timeScale = BtkSimContext::current().timeScale();
        held.haveScale = true;
    }
    return held.timeScale;
}

VntAirmassClock::Hold::Hold()
{
    // Only the flags are reset; the values behind them are filled later, on demand.
    if (held.depth++ == 0)
        held.haveSimulation = held.haveTimeOfDay = held.haveScale = false;
}

VntAirmassClock::Hold::Hold(uint32_t simulationMs, double timeOfDayMs, double timeScale)
{
    // An inner hold only raises the depth: its three arguments are ignored.
    if (held.depth++ == 0) {
        held.haveSimulation = held.haveTimeOfDay = held.haveScale = true;
        held.simulationMs = simulationMs;
        held.timeOfDayMs = timeOfDayMs;
        held.timeScale = timeScale;
    }
}

VntAirmassClock::Hold::~Hold()
{
    --held.depth;
}
