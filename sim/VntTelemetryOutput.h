// The UDP telemetry output as the flight screen opens it. The multiplayer layer implements
// it; the flight services create it.
#pragma once

#include "sim/VntOutputRate.h"

#include <string>

class VntFlightModule;

class VntTelemetryOutput
{
public:
    virtual ~VntTelemetryOutput() = default;
    virtual bool open(const std::string& address, int port) = 0;
    // One packet of the flight's state at its output rate; timeOfDay in s. The link
    // that sends builds its sample from the flight.
    virtual void sendFlightState(float timeOfDay, VntFlightModule& flight) {}

    int protocol = 0; // 0 binary, 1 simmeters, 2 condor
    VntOutputRate rate; // real time towards the next packet
};

// Null implementation: opens and sends nothing until the multiplayer layer binds the real one.
class VntNullTelemetryOutput : public VntTelemetryOutput
{
public:
    bool open(const std::string&, int) override { return true; }
};
