// The head tracker behind the flight screen's interface: the UDP head-pose reader, its pose
// copied out whenever a new frame was taken. It counts as active from its first pose on: a
// tracker bound but silent leaves the cockpit view to the pilot.
#pragma once

#include "devices/headtracker/VntTrackIR.h"
#include "sim/VntHeadTracker.h"

class VntHeadTrackerDevice : public VntHeadTracker
{
public:
    // The UDP head-pose stream on 127.0.0.1 at the port.
    explicit VntHeadTrackerDevice(int port) : tracker(port) {}
    explicit VntHeadTrackerDevice(std::unique_ptr<VntTrackIRClient> client) : tracker(std::move(client)) {}

    bool init(void* window) override;
    int update() override;
    void shutdown() override;

    VntTrackIR tracker;
};
