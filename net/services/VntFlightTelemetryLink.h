// The telemetry link as the flight step drives it: each packet's values taken from the
// flight's player aircraft, its atmosphere and the simulation clock.
#pragma once

#include "net/links/VntTelemetryLink.h"

class VntFlightTelemetryLink : public VntTelemetryLink
{
public:
    using VntTelemetryLink::VntTelemetryLink;

    // Nothing is sent before the player's aircraft exists.
    void sendFlightState(float timeOfDay, VntFlightModule& flight) override;
};
