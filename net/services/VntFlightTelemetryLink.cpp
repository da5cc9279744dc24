/*
 * Copies the player's aircraft, the atmosphere, the radio channel and the clock into one sample
 * and hands it to the link's update.
 */
#include "net/services/VntFlightTelemetryLink.h"

#include "aircraft/VntAircraft.h"
#include "net/links/VntTelemetrySample.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "weather/VntAtmosphere.h"

void VntFlightTelemetryLink::sendFlightState(float timeOfDay, VntFlightModule& flight)
{
    if (!flight.playerAircraft)
        return;
    VntTelemetrySample sample;
    sample.takeAircraft(*flight.playerAircraft, flight.atmosphere.get());
    sample.altimeterReference = flight.playerAircraft->airfieldElevation;
    sample.radioChannel = flight.commChannel;
    // The remainder keeps the clock within one day: 90000000 ms becomes 3600000, one hour past
    // midnight.
    sample.clockMs = timeOfDayMs % 86400000u; // the flight's clock runs on past midnight
    update(timeOfDay, sample);
}
