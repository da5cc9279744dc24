// A glider followed live: the online-tracking client feeds its fixes from its own thread
// (holding fixLock), the simulation replays them a little behind real time. It stays
// hidden until four fixes have arrived and whenever the replay time leaves the data.
#pragma once

#include "aircraft/VntScriptAircraft.h"
#include "base/BtkMutex.h"

#include <string>

class VntTrackingAircraft : public VntScriptAircraft
{
public:
    explicit VntTrackingAircraft(const std::string& aircraftId);
    ~VntTrackingAircraft() override;

    // Holds fixLock for the whole step.
    void update(double dt, VntFlightContext* flight) override;
    // From the tracking thread, which holds fixLock. Drops fixes not newer than the
    // track's newest, implausibly fast ones and ones that are no position on the earth.
    void addFix(double lat, double lon, double alt, double time);
    // Time (s of the day) of the newest track fix, whole seconds; 0 without one. The caller
    // holds fixLock.
    double getLastFixTime() const;

    BtkMutex fixLock; // guards rawFixes, trackFixes and cursor
    bool noData = true;
    std::string trackerId;
};
