// The multiplayer client as the flight screen drives it: a host, one connection to the
// server, its thread, and whole messages built with the message set (net/protocol). The
// multiplayer layer implements it; the flight services create it.
#pragma once

#include <cstdint>
#include <string>

class VntNetMessage;

class VntMultiplayerClient
{
public:
    virtual ~VntMultiplayerClient() = default;
    // Bandwidths in bits per second, 0 for no limit.
    virtual bool createHost(int bandwidthIn, int bandwidthOut) = 0;
    virtual bool connect(const std::string& server, int port, int timeoutMs) = 0;
    virtual void start() = 0; // the client thread
    virtual void send(const VntNetMessage& message, bool reliable) = 0;
    virtual bool receive(VntNetMessage& message) = 0;
    virtual void flush() = 0;
    virtual void stop() = 0;
    virtual void disconnect() = 0;
    // Traffic for the debug readouts: rates in bytes per second and totals in bytes since
    // the connection; false when the client keeps no count.
    virtual bool trafficStats(double& inRate, double& outRate, uint64_t& inTotal, uint64_t& outTotal)
    {
        return false;
    }
};

// Null implementation: cannot connect until the multiplayer layer binds the real client.
class VntNullMultiplayerClient : public VntMultiplayerClient
{
public:
    bool createHost(int, int) override { return true; }
    bool connect(const std::string&, int, int) override { return false; }
    void start() override {}
    void send(const VntNetMessage&, bool) override {}
    bool receive(VntNetMessage&) override { return false; }
    void flush() override {}
    void stop() override {}
    void disconnect() override {}
};
