// The online-tracking client as the flight screen sets it up: account, date, contest and
// mode, the tracked aircraft, its thread. The multiplayer layer implements it; the flight
// services create it.
#pragma once

#include "sim/VntTrackingStatus.h"

#include <string>

class VntAircraft;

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
    // Live flag, delay and banners for the HUD; the null status until the client has them.
    virtual VntTrackingStatus& status()
    {
        static VntNullTrackingStatus none;
        return none;
    }

    std::string date;
    int mode = 0;            // 0 pilot, 1 viewer, 2 competition
    double dataInterval = 0; // s between queries
};

// Null implementation: keeps its settings and never queries until the multiplayer layer
// binds the real client.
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
