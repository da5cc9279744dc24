// Tracking client over the common UDP head-pose stream: each datagram is six little-endian
// doubles, x, y, z (cm) and yaw, pitch, roll (degrees), and each one is a new frame.
// Received on 127.0.0.1 only. Rotations reach the tracker scale as degrees / 180 and
// translations as cm / 50, clamped to +-16383. Status "no data" until the first datagram.
#pragma once

#include "devices/headtracker/VntTrackIRClient.h"

#include <string>

class VntUdpHeadPoseClient : public VntTrackIRClient
{
public:
    static constexpr int datagramSize = 6 * 8;
    static constexpr double scale = 16383.0;

    explicit VntUdpHeadPoseClient(int port = 4242);
    ~VntUdpHeadPoseClient() override;

    int registerWindowHandle(void* window) override;
    int unregisterWindowHandle() override;
    int registerProgramProfileID(uint16_t profile) override;
    int queryVersion(uint16_t& version) override;
    int requestData(uint16_t fields) override;
    int getData(VntTrackIRData& data) override;
    int startCursor() override;
    int stopCursor() override;
    int reCenter() override;
    // Binds the port on the loopback address; 1 when that fails.
    int startDataTransmission() override;
    int stopDataTransmission() override;

    // A datagram to the pose on the tracker scale; false for a wrong size or a value that is
    // not finite.
    static bool decode(const unsigned char* bytes, long size, VntTrackIRData& pose);

    int port() const { return port_; }

private:
    void closeSocket();

    int port_;
    int socket_ = -1;
    bool haveFrame_ = false;
    VntTrackIRData latest_;
};
