// The data links as the flight screen drives them: the multiplayer client, the UDP
// telemetry output, the remote-control listener and the online-tracking client. Messages
// are built with the message set (net/protocol) and handed over whole. The multiplayer
// layer implements them; the flight services create them.
#pragma once

#include <string>
#include <vector>

class VntAircraft;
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
};

class VntTelemetryOutput
{
public:
    virtual ~VntTelemetryOutput() = default;
    virtual bool open(const std::string& address, int port) = 0;

    int protocol = 0; // 0 binary, 1 simmeters, 2 condor
};

class VntRemoteControlListener
{
public:
    virtual ~VntRemoteControlListener() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Moves the queued command lines out, oldest first.
    virtual void takeLines(std::vector<std::string>& out) = 0;

    int mode = 0; // 0 UDP, 1 TCP
    int port = 6070;
};

class VntTrackingClient
{
public:
    virtual ~VntTrackingClient() = default;
    virtual void configure(const std::string& user, const std::string& password, const std::string& server,
                           int port) = 0;
    virtual void setContest(const std::string& contest) = 0;
    virtual void setDataDelay(double seconds) = 0;
    virtual double getServerTime() = 0; // s of the day
    virtual void addAircraft(VntAircraft* aircraft) = 0;
    virtual void start() = 0; // the client thread
    virtual void stop() = 0;  // tells the thread to stop
    virtual void join() = 0;

    std::string date;
    int mode = 0;            // 0 pilot, 1 viewer, 2 competition
    double dataInterval = 0; // s between queries
};

// Null implementations: no network until the multiplayer layer binds the real ones. The
// client cannot connect, the output and the listener accept everything and send nothing,
// the tracking client keeps its settings and never queries.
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

class VntNullTelemetryOutput : public VntTelemetryOutput
{
public:
    bool open(const std::string&, int) override { return true; }
};

class VntNullRemoteControl : public VntRemoteControlListener
{
public:
    void start() override {}
    void stop() override {}
    void takeLines(std::vector<std::string>&) override {}
};

class VntNullTrackingClient : public VntTrackingClient
{
public:
    void configure(const std::string&, const std::string&, const std::string&, int) override {}
    void setContest(const std::string&) override {}
    void setDataDelay(double) override {}
    double getServerTime() override { return 0; }
    void addAircraft(VntAircraft*) override {}
    void start() override {}
    void stop() override {}
    void join() override {}
};
