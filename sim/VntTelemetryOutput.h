// The UDP telemetry output as the flight screen opens it. The multiplayer layer implements
// it; the flight services create it.
#pragma once

#include <string>

class VntTelemetryOutput
{
public:
    virtual ~VntTelemetryOutput() = default;
    virtual bool open(const std::string& address, int port) = 0;

    int protocol = 0; // 0 binary, 1 simmeters, 2 condor
};

// Null implementation: opens and sends nothing until the multiplayer layer binds the real one.
class VntNullTelemetryOutput : public VntTelemetryOutput
{
public:
    bool open(const std::string&, int) override { return true; }
};
