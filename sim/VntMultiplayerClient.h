// The multiplayer client as the flight screen drives it: a host, one connection to the
// server, its thread, and whole messages built with the message set (net/protocol). The
// multiplayer layer implements it; the flight services create it. Beside it, the session:
// what the flight screen does with the connection each step (states out, messages in,
// joining players), also from the multiplayer layer.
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
    // The join the client sends first on every connection it makes by itself after a loss.
    virtual void setRejoinMessage(const VntNetMessage&) {}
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
    virtual bool hasMessages() { return false; }
    // 0 disconnected, 1 reconnecting, 2 connected.
    virtual int state() { return 0; }
    // Once per connected step: the byte rates.
    virtual void updateRates() {}
};

class VntMultiplayerSession
{
public:
    virtual ~VntMultiplayerSession() = default;
    // The join was sent; `connect` is kept to join again after a lost connection.
    virtual void joined(const VntNetMessage& connect) = 0;
    // One step of the flight screen, under the global simulation lock.
    virtual void update() = 0;
    // One received message; false when it was refused.
    virtual bool handleMessage(VntNetMessage& message) = 0;
    // Stops and joins the loaders still running; the flight's end.
    virtual void shutdown() = 0;
};

// Null implementation: no multiplayer work until the multiplayer layer binds its session.
class VntNullMultiplayerSession : public VntMultiplayerSession
{
public:
    void joined(const VntNetMessage&) override {}
    void update() override {}
    bool handleMessage(VntNetMessage&) override { return false; }
    void shutdown() override {}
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
