// The head tracker as the flight screen sees it: set up once, then asked for the latest
// head pose once per rendered frame. Readings are the client's -16383..16383 values
// divided by 16383, so each lies in -1..1; the view mapping belongs to the flight screen.
// Its diagnostic lines go to standard error.
#pragma once

#include "devices/headtracker/VntTrackIRClient.h"

#include <cstdint>
#include <memory>

class VntTrackIR
{
public:
    // Reads the UDP head-pose stream on 127.0.0.1 at the given port.
    explicit VntTrackIR(int port = 4242);
    explicit VntTrackIR(std::unique_ptr<VntTrackIRClient> client);
    ~VntTrackIR();
    VntTrackIR(const VntTrackIR&) = delete;
    VntTrackIR& operator=(const VntTrackIR&) = delete;

    bool init(void* window);
    // 0 when a new frame was taken; 5 when inactive, not tracking or the frame is unchanged;
    // else the client's error code. The pose keeps its last values whenever it is not 0.
    int update();
    void shutdown();

    static constexpr uint16_t requestedFields = 119; // roll, pitch, yaw, x, y, z
    static constexpr uint16_t profileId = 0;          // assigned per program by a tracker vendor
    static constexpr uint32_t staleLineEvery = 200;

    double roll = 0, pitch = 0, yaw = 0;
    // Translations in the order the reader takes them: z, x, y.
    double z = 0, x = 0, y = 0;
    uint32_t frameSignature = 0;
    uint32_t staleCount = 0;
    bool active = false;

    VntTrackIRClient& client() { return *client_; }

private:
    bool startTracker(void* window);

    std::unique_ptr<VntTrackIRClient> client_;
};
