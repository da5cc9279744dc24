// The one fixed thermal of a research flight: placed, sized and faded like any thermal, but
// its lift follows a measured radial profile and carries a recorded series of fluctuations
// (1 ms samples, replayed in a loop on the physics clock) shaped by a radial noise profile.
// It has no turbulence. Its three tables come from text files named by the situation.
#pragma once

#include "base/VntInterpTable.h"
#include "base/VntInterpTable2D.h"
#include "weather/VntThermal.h"

#include <string>

class VntResearchThermal : public VntThermal
{
public:
    // Arguments as for VntThermal; the three tables start empty.
    VntResearchThermal(VntAtmosphere* atmosphere, double latitude, double longitude, double base, float height,
                       float radius, float strength, float extra, float life, float birth);
    ~VntResearchThermal() override;

    double verticalSpeed(double latitude, double longitude, double altitude) override;
    double turbulence(double latitude, double longitude, double altitude) override;
    // Its own profile and fluctuations: no bound.
    double highestLift() const override { return HUGE_VAL; }

    // Readers of the three text files; false, with a message naming the file, when it cannot
    // be opened or does not hold what its counts announce. A data file must hold at least
    // one second (1000 samples) since the series loops in whole seconds.
    bool readThermalData(const std::string& path);
    bool readThermalProfile(const std::string& path);
    bool readNoiseProfile(const std::string& path);
    // Without a profile file: the shared thermal profile, and a flat noise amplitude of 1.
    void setDefaultProfiles();

    static constexpr size_t samplesPerSecond = 1000;

    VntInterpTable noiseProfile;   // fluctuation amplitude factor by relative distance (0 core, 1 edge)
    VntInterpTable2D liftProfile;  // lift factor by age fraction (key) and relative distance
    VntInterpTable thermalData;    // fluctuation (m/s) by time (s), a sample every 1 ms from 0
};
