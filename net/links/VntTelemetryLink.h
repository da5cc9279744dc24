// The UDP telemetry output behind the flight screen's interface. The flight screen opens it
// and sets the protocol number; the first update after a change to "simmeters" sends the
// unit greeting once.
#pragma once

#include "net/links/VntOutputUDP.h"
#include "sim/VntTelemetryOutput.h"

class VntTelemetryLink : public VntTelemetryOutput
{
public:
    explicit VntTelemetryLink(bool imperialUnits = false) : imperial(imperialUnits) {}

    bool open(const std::string& address, int port) override { return output.open(address, port); }
    // time: simulation time of day (s).
    void update(float time, const VntTelemetrySample& sample);

    bool imperial;
    VntOutputUDP output;

private:
    int announced_ = -1; // the protocol the output was last set to
};
