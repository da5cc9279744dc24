/*
 * Forwards each query to a process-wide value or to the flight module, read afresh on every call,
 * so nothing is cached here.
 */
#include "sim/VntSimContext.h"

#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"

namespace {
const VntFlightModule* flightModule()
{
    return theApplication ? theApplication->flightModule : nullptr;
}
} // namespace

BtkMutex& VntSimContext::simulationLock()
{
    // The leading colons reach the global function; without them the method would call itself.
    return ::simulationLock();
}

double VntSimContext::frameTime() const
{
    const VntFlightModule* flight = flightModule();
    // Without a flight module the frame time is zero.
    return flight ? flight->frameTime : 0.0;
}

double VntSimContext::simulationTimeMs() const
{
    return timeOfDayMs;
}

double VntSimContext::physicsTime() const
{
    return simulatedTime;
}

double VntSimContext::timeScale() const
{
    return ::timeScale;
}

bool VntSimContext::isMultiplayer() const
{
    const VntFlightModule* flight = flightModule();
    return flight && flight->connected;
}

bool VntSimContext::hasApplication() const
{
    return theApplication != nullptr;
}
