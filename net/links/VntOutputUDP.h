// Sends the player aircraft's flight data to one receiver as UDP datagrams, in one of three
// formats: a 132-byte little-endian binary record, the "simmeters" text line, or the
// "condor" sequence of one datagram per value. Sends never wait: a datagram the socket
// cannot take at once is lost, and a short "condor" send ends that update.
#pragma once

#include "base/VntLowPass.h"
#include "net/links/VntTelemetrySample.h"

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VntOutputUDP
{
public:
    enum Protocol { BINARY = 0, SIMMETERS = 1, CONDOR = 2 };
    static constexpr size_t recordSize = 132;

    VntOutputUDP();
    ~VntOutputUDP();
    VntOutputUDP(const VntOutputUDP&) = delete;
    VntOutputUDP& operator=(const VntOutputUDP&) = delete;

    // Resolves the host (name or dotted IPv4) and makes the socket; false with an error line.
    bool open(const std::string& host, int port);
    void close();
    // "simmeters" or "condor", any case; anything else is the binary record. Setting
    // "simmeters" announces the unit system once: "sys=imp" with imperial units (knots,
    // feet), "sys=mts" otherwise (m/s, m).
    void setProtocol(const std::string& text, bool imperialUnits);
    static int protocolOf(const std::string& text);
    static const char* protocolName(int protocol);
    // One update; time is the simulation time of day (s).
    void update(float time, const VntTelemetrySample& sample);

    // The formats, as update() sends them.
    static std::array<uint8_t, recordSize> binaryRecord(const VntTelemetrySample& sample);
    static std::string simmetersLine(float time, const VntTelemetrySample& sample, bool imperialUnits);
    // Steps the filters; one entry per datagram.
    std::vector<std::string> condorLines(float time, const VntTelemetrySample& sample);

    int socket = -1;
    sockaddr_in destination{};
    int addressLength = 0;
    int protocol = BINARY;
    bool imperial = false;
    VntLowPass varioFilter;
    VntLowPass ballFilter;
    VntLowPass gFilter;
    double lastTime = -1;

private:
    bool sendDatagram(const void* data, size_t length);
};
