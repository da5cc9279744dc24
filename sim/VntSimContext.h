// The simulator's answers to what the terrain, weather, flight dynamics and aircraft read
// of it (BtkSimContext): the global simulation lock, the clocks, the time scale and the
// multiplayer flag, taken from the process-wide values and the flight screen.
#pragma once

#include "base/BtkSimContext.h"

class VntSimContext : public BtkSimContext
{
public:
    BtkMutex& simulationLock() override;
    double frameTime() const override;        // s, the flight screen's last frame
    double simulationTimeMs() const override; // timeOfDayMs
    double physicsTime() const override;      // simulatedTime
    double timeScale() const override;
    bool isMultiplayer() const override;      // the flight screen is connected to a server
    bool hasApplication() const override;
};
