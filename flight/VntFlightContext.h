// What flight dynamics reads from the flight screen: the simulation clock, physics time,
// time scale and multiplayer flag. Stand-in: only the null context exists until the simulator fills it in.
#pragma once

class VntFlightContext
{
public:
    virtual ~VntFlightContext() = default;

    virtual double simulationTimeMs() const = 0; // ms of the simulated day
    virtual double physicsTime() const = 0;      // s of physics stepped so far
    virtual double timeScale() const = 0;        // simulated seconds per wall-clock second
    virtual bool isMultiplayer() const = 0;
};

// A flight at the start of the day, stepped in real time, alone.
class VntNullFlightContext : public VntFlightContext
{
public:
    double simulationTimeMs() const override { return 0.0; }
    double physicsTime() const override { return 0.0; }
    double timeScale() const override { return 1.0; }
    bool isMultiplayer() const override { return false; }
};
