// What the lower subsystems (terrain, weather, flight dynamics, aircraft) read from the
// simulator's flight screen: the global simulation lock, the frame and simulation clocks,
// the time scale and the multiplayer flag. The simulator installs its own context; until
// then the null context stands in (one lock of its own, a resting clock, a single player).
#pragma once

#include "base/BtkMutex.h"

class BtkLayerWind;

class BtkSimContext
{
public:
    virtual ~BtkSimContext();

    // The one process-wide critical section held around every step, render and terrain
    // query of the flight; the terrain relies on its callers holding it.
    virtual BtkMutex& simulationLock() = 0;
    virtual double frameTime() const = 0;        // s, duration of the last rendered frame
    virtual double simulationTimeMs() const = 0; // ms of the simulated day
    virtual double physicsTime() const = 0;      // s of physics stepped so far
    virtual double timeScale() const = 0;        // simulated seconds per wall-clock second
    virtual bool isMultiplayer() const = 0;
    // Whether the simulator's application object exists yet (the windsocks wait for it).
    virtual bool hasApplication() const { return false; }
    // The flight's layer wind, or null until the weather is set up.
    virtual BtkLayerWind* layerWind() const { return nullptr; }

    // The installed context, or the null context when none is installed.
    static BtkSimContext& current();
    // Installs a context (not owned); null goes back to the null context.
    static void install(BtkSimContext* context);
};

// Null implementation: stands in until the simulator's flight screen fills the context in.
class BtkNullSimContext : public BtkSimContext
{
public:
    BtkMutex& simulationLock() override { return lock_; }
    double frameTime() const override { return 0.0; }
    double simulationTimeMs() const override { return 0.0; }
    double physicsTime() const override { return 0.0; }
    double timeScale() const override { return 1.0; }
    bool isMultiplayer() const override { return false; }

private:
    BtkMutex lock_;
};
