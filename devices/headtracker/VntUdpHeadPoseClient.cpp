/*
 * Receives head poses from a local UDP socket and presents them through the tracking client calls.
 * startDataTransmission opens and binds the socket, getData empties its queue without waiting and
 * keeps the newest valid pose in latest_, and stopDataTransmission or the destructor closes it.
 * Each accepted datagram raises the frame signature, which is how the reader recognises a new
 * pose.
 */
#include "devices/headtracker/VntUdpHeadPoseClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Datagrams read per getData: far more than arrive between two frames, and a bound on the
// work a flood can cause.
constexpr int maxDatagramsPerRead = 1024;

double readLittleEndianDouble(const unsigned char* bytes)
{
    // Starts with byte 7, the most significant, and shifts the others in below it, so the result
    // does not depend on the byte order of the host.
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

float toScale(double value, double fullScale)
{
    // 90 degrees of 180 gives 8191.5; 60 cm of 50 would give 19659.6 and is clamped to 16383.
    double scaled = value / fullScale * VntUdpHeadPoseClient::scale;
    return static_cast<float>(std::clamp(scaled, -VntUdpHeadPoseClient::scale, VntUdpHeadPoseClient::scale));
}

} // namespace

VntUdpHeadPoseClient::VntUdpHeadPoseClient(int port) : port_(port) {}

VntUdpHeadPoseClient::~VntUdpHeadPoseClient()
{
    closeSocket();
}

void VntUdpHeadPoseClient::closeSocket()
{
    if (socket_ >= 0)
        close(socket_);
    // The value -1 marks a closed socket, which lets closeSocket run repeatedly without closing a
    // descriptor twice.
    socket_ = -1;
}

// A datagram stream needs none of these steps; answering 0 lets the reader's start sequence go on
// to the bind.
int VntUdpHeadPoseClient::registerWindowHandle(void*) { return 0; }
int VntUdpHeadPoseClient::unregisterWindowHandle() { return 0; }
int VntUdpHeadPoseClient::registerProgramProfileID(uint16_t) { return 0; }
int VntUdpHeadPoseClient::requestData(uint16_t) { return 0; }
int VntUdpHeadPoseClient::startCursor() { return 0; }
int VntUdpHeadPoseClient::stopCursor() { return 0; }
int VntUdpHeadPoseClient::reCenter() { return 0; }

int VntUdpHeadPoseClient::queryVersion(uint16_t& version)
{
    version = 0x0100; // 1.00: the stream has one layout
    return 0;
}

int VntUdpHeadPoseClient::startDataTransmission()
{
    closeSocket();
    // A pose from before a restart must not count as tracking. latest_ stays, so the signature
    // continues from its old value.
    haveFrame_ = false;
    socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        fprintf(stderr, "VntUdpHeadPoseClient: socket() failed: %s\n", strerror(errno));
        return 1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The range test comes before bind because the cast to 16 bits wraps: port 70000 would
    // otherwise bind 4464.
    if (port_ < 0 || port_ > 65535 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fprintf(stderr, "VntUdpHeadPoseClient: cannot bind 127.0.0.1:%d: %s\n", port_, strerror(errno));
        closeSocket();
        return 1;
    }
    return 0;
}

int VntUdpHeadPoseClient::stopDataTransmission()
{
    closeSocket();
    return 0;
}

bool VntUdpHeadPoseClient::decode(const unsigned char* bytes, long size, VntTrackIRData& pose)
{
    if (size != datagramSize)
        return false;
    double values[6];
    for (int i = 0; i < 6; ++i) {
        // All six values are checked before the pose is written, so a rejected datagram leaves it
        // unchanged.
        values[i] = readLittleEndianDouble(bytes + 8 * i);
        if (!std::isfinite(values[i]))
            return false;
    }
    pose.x = toScale(values[0], 50.0);
    pose.y = toScale(values[1], 50.0);
    pose.z = toScale(values[2], 50.0);
    pose.yaw = toScale(values[3], 180.0);
    pose.pitch = toScale(values[4], 180.0);
    pose.roll = toScale(values[5], 180.0);
    return true;
}

int VntUdpHeadPoseClient::getData(VntTrackIRData& data)
{
    if (socket_ < 0)
        return noData;
    // One byte more than a datagram, so a longer one shows by its size.
    unsigned char buffer[datagramSize + 1];
    for (int i = 0; i < maxDatagramsPerRead; ++i) {
        ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
        // On this non-blocking socket an empty queue also gives a negative result, which is the
        // normal end of the loop.
        if (got < 0)
            break;
        VntTrackIRData pose = latest_;
        if (!decode(buffer, got, pose)) {
            fprintf(stderr, "VntUdpHeadPoseClient: dropped a datagram of %ld bytes\n", static_cast<long>(got));
            continue;
        }
        // Wraps from 65535 to 0. With three datagrams waiting it rises by three and only the last
        // pose is handed out.
        pose.frameSignature = static_cast<uint16_t>(latest_.frameSignature + 1);
        latest_ = pose;
        haveFrame_ = true;
    }
    data = latest_;
    data.status = haveFrame_ ? 0 : 1;
    return 0;
}
