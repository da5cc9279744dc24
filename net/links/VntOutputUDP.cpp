/*
 * Turns each telemetry sample into datagrams for the address that open() resolved. update() picks
 * the format by the protocol number, has binaryRecord(), simmetersLine() or condorLines() build
 * it, and passes the bytes to sendDatagram(), which sends nothing while there is no socket. The
 * first two builders depend on their arguments alone; condorLines() also advances the filters and
 * lastTime, so it belongs to one update and must see times in order. open() has to come before
 * setProtocol() for the unit greeting to go out.
 */
#include "net/links/VntOutputUDP.h"

#include "base/BtkLogger.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr double radToDeg = 57.29577951308232;
constexpr double knotsPerMs = 1.9438446603753485;
constexpr double feetPerM = 3.2808399;

// Writes the value at a byte offset, its width taken from T: a uint32_t 1 becomes 01 00 00 00 on
// either kind of host. The index is not checked, so offset + sizeof(T) must stay within the
// record.
template <typename T>
void put(std::array<uint8_t, VntOutputUDP::recordSize>& record, size_t offset, T value)
{
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "record fields are 4 or 8 bytes");
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // little-endian on the wire whatever the host
    const uint16_t probe = 1;
    const bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
    for (size_t i = 0; i < sizeof(T); ++i)
        record[offset + i] = little ? bytes[i] : bytes[sizeof(T) - 1 - i];
}

void putVector(std::array<uint8_t, VntOutputUDP::recordSize>& record, size_t offset, const BtkVec3d& v)
{
    put(record, offset, static_cast<float>(v.x));
    put(record, offset + 4, static_cast<float>(v.y));
    put(record, offset + 8, static_cast<float>(v.z));
}

// Builds one "condor" datagram: key "bank", format "%.3f" and value -0.5 give "bank=-0.500" and a
// CR LF.
std::string line(const char* key, const char* format, double value)
{
    char text[96];
    int length = snprintf(text, sizeof text, "%s=", key);
    length += snprintf(text + length, sizeof text - length, format, value);
    snprintf(text + length, sizeof text - length, "\r\n");
    return text;
}

} // namespace

// Start values and time constants of the filters that condorLines() steps. The g filter starts
// from 1, the load of steady level flight, so the reading does not climb from zero.
VntOutputUDP::VntOutputUDP()
{
    varioFilter.value = 0.0;
    varioFilter.tau = 2.0;
    ballFilter.value = 0.0;
    ballFilter.tau = 1.0;
    gFilter.value = 1.0;
    gFilter.tau = 0.5;
}

VntOutputUDP::~VntOutputUDP() { close(); }

bool VntOutputUDP::open(const std::string& host, int port)
{
    // Drops an earlier socket first, so a second open() leaks none and a failed one leaves the
    // output closed.
    close();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (port < 0 || port > 65535 || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        logPrintf(LOG_ERROR, "VntOutputUDP: gethostbyname(%s) failed!", host.c_str());
        return false;
    }
    // The address belongs to the list that freeaddrinfo() releases, so it is copied out before
    // that call. The lookup was made without a service, hence the port is filled in separately.
    destination = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    destination.sin_port = htons(static_cast<uint16_t>(port));
    freeaddrinfo(found);
    socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        logPrintf(LOG_ERROR, "VntOutputUDP: socket() failed: %s", strerror(errno));
        return false;
    }
    addressLength = sizeof(sockaddr_in);
    return true;
}

void VntOutputUDP::close()
{
    if (socket >= 0)
        ::close(socket);
    socket = -1;
}

int VntOutputUDP::protocolOf(const std::string& text)
{
    if (strcasecmp(text.c_str(), "simmeters") == 0)
        return SIMMETERS;
    if (strcasecmp(text.c_str(), "condor") == 0)
        return CONDOR;
    return BINARY;
}

// Inverse of protocolOf(); a number outside the enum gives "binary", the same fallback that
// update() takes.
const char* VntOutputUDP::protocolName(int protocol)
{
    return protocol == SIMMETERS ? "simmeters" : protocol == CONDOR ? "condor" : "binary";
}

void VntOutputUDP::setProtocol(const std::string& text, bool imperialUnits)
{
    protocol = protocolOf(text);
    imperial = imperialUnits;
    if (protocol == SIMMETERS) {
        const char* greeting = imperial ? "sys=imp\r\n" : "sys=mts\r\n";
        sendDatagram(greeting, strlen(greeting));
    }
}

// True only when the whole datagram was handed to the socket; a closed output, a full send buffer
// and any other error all give false.
bool VntOutputUDP::sendDatagram(const void* data, size_t length)
{
    if (socket < 0)
        return false;
    ssize_t sent = sendto(socket, data, length, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&destination),
                          static_cast<socklen_t>(addressLength));
    return sent == static_cast<ssize_t>(length);
}

// The fields are packed without padding: the doubles at 4 and 12 are not 8-byte aligned, and the
// last float at 128 ends the record at 132.
std::array<uint8_t, VntOutputUDP::recordSize> VntOutputUDP::binaryRecord(const VntTelemetrySample& s)
{
    std::array<uint8_t, recordSize> record{};
    const double agl = s.altitude - s.terrainElevation;
    put(record, 0, s.clockMs);
    put(record, 4, s.latitude);
    put(record, 12, s.longitude);
    // The casts to float decide the layout, since put() takes the width from the type: without
    // one, a value would fill 8 bytes and spill into the next field.
    put(record, 20, static_cast<float>(s.altitude));
    put(record, 24, static_cast<float>(agl));
    // Height above ground as a slant distance at 45 degrees: 100 m gives 141.42 m.
    put(record, 28, static_cast<float>(agl / std::sin(M_PI / 4)));
    put(record, 32, 0.0f);
    put(record, 36, static_cast<float>(s.roll * radToDeg));
    put(record, 40, static_cast<float>(s.pitch * radToDeg));
    put(record, 44, static_cast<float>(s.heading * radToDeg));
    put(record, 48, static_cast<float>(s.bodyRates.x * radToDeg));
    put(record, 52, static_cast<float>(s.bodyRates.y * radToDeg));
    put(record, 56, static_cast<float>(s.bodyRates.z * radToDeg));
    putVector(record, 60, s.bodyVelocity);
    putVector(record, 72, s.airVelocity);
    put(record, 84, static_cast<float>(s.airspeed));
    putVector(record, 88, s.bodyAcceleration);
    put(record, 100, static_cast<float>(s.alpha * radToDeg));
    put(record, 104, static_cast<float>(s.beta * radToDeg));
    put(record, 108, static_cast<float>(s.vario));
    put(record, 112, static_cast<float>(s.compassHeading));
    put(record, 116, static_cast<float>(s.turnRate));
    put(record, 120, static_cast<float>(s.pressure));
    put(record, 124, static_cast<float>(s.density));
    put(record, 128, static_cast<float>(s.temperature));
    return record;
}

std::string VntOutputUDP::simmetersLine(float time, const VntTelemetrySample& s, bool imperialUnits)
{
    const double speed = imperialUnits ? knotsPerMs : 1.0;
    const double height = imperialUnits ? feetPerM : 1.0;
    // Rounds to single precision before printing, so the digits are those of a float.
    auto f = [](double value) { return static_cast<double>(static_cast<float>(value)); };
    char text[512];
    snprintf(text, sizeof text,
             "tme=%.3f;asi=%.2f;asl=%.2f;agl=%.2f;evi=%.2f;vsi=%.2f;trn=%.2f;hdg=%.2f;yaw=%.2f;pit=%.2f;bnk=%.2f;\r\n",
             f(time / 3600.0), f(s.airspeed * speed), f(s.altitude * height),
             f((s.altitude - s.terrainElevation) * height), f(s.vario * speed), f(s.climbRate * speed),
             f(s.turnRate), f(s.compassHeading), f(s.heading * radToDeg), f(s.pitch * radToDeg),
             f(s.roll * radToDeg));
    return text;
}

std::vector<std::string> VntOutputUDP::condorLines(float time, const VntTelemetrySample& s)
{
    // No time has passed for the first call, which lastTime's start value of -1 marks; later calls
    // step the filters by the seconds since the previous one.
    const double dt = lastTime < 0 ? 0.0 : time - lastTime;
    lastTime = time;
    const double forceLength = s.specificForce.length();
    double lateral = 0.5;
    // The ratio means nothing when the force is close to zero, so the ball then keeps the fixed
    // 0.5 instead of a division by almost nothing.
    if (forceLength > 1e-6)
        lateral = std::clamp(s.specificForce.y / forceLength, -1.0, 1.0);
    const double beta = s.beta;
    std::vector<std::string> lines;
    lines.reserve(29);
    lines.push_back(line("time", "%.2f", time / 3600.0));
    lines.push_back(line("airspeed", "%.3f", s.airspeed));
    lines.push_back(line("altitude", "%.3f", s.altitude - s.altimeterReference));
    lines.push_back(line("vario", "%.3f", varioFilter.step(s.vario, dt)));
    lines.push_back(line("evario", "%.3f", s.vario));
    lines.push_back(line("nettovario", "%.3f", s.nettoVario));
    lines.push_back(line("integrator", "%.3f", s.averageVario));
    lines.push_back(line("compass", "%.2f", s.compassHeading));
    // The lateral share of the force, -1 to 1, scales to 15 degrees in radians with the sign
    // turned: a steady 1 settles at -0.262.
    lines.push_back(line("slipball", "%.3f", -15.0 * (M_PI / 180.0) * ballFilter.step(lateral, dt)));
    lines.push_back(line("turnrate", "%.3f", -(s.turnRate * M_PI / 180.0)));
    // About twice the sideslip while it is small, less beyond: 0.1 rad gives 0.200, 1 rad gives
    // 1.500.
    lines.push_back(line("yawstringangle", "%.3f", beta / (beta * beta * beta * beta + 1.0) + beta));
    // Channels are 0.025 apart from 118: channel 0 is 118.000 and channel 76 is 119.900.
    lines.push_back(line("radiofrequency", "%.3f", s.radioChannel / 40.0 + 118.0));
    lines.push_back(line("yaw", "%.3f", s.heading));
    lines.push_back(line("pitch", "%.3f", s.pitch));
    lines.push_back(line("bank", "%.3f", -s.roll));
    lines.push_back(line("quaternionx", "%.3f", s.attitude.x));
    lines.push_back(line("quaterniony", "%.3f", s.attitude.y));
    lines.push_back(line("quaternionz", "%.3f", s.attitude.z));
    lines.push_back(line("quaternionw", "%.3f", s.attitude.w));
    lines.push_back(line("ax", "%.3f", s.bodyAcceleration.x));
    lines.push_back(line("ay", "%.3f", s.bodyAcceleration.y));
    lines.push_back(line("az", "%.3f", s.bodyAcceleration.z));
    lines.push_back(line("vx", "%.3f", s.bodyVelocity.x));
    lines.push_back(line("vy", "%.3f", s.bodyVelocity.y));
    lines.push_back(line("vz", "%.3f", s.bodyVelocity.z));
    lines.push_back(line("rollrate", "%.3f", -s.bodyRates.x));
    lines.push_back(line("pitchrate", "%.3f", s.bodyRates.y));
    lines.push_back(line("yawrate", "%.3f", s.bodyRates.z));
    // The sign is turned, so a z load of -1 g is sent as 1, the value the filter starts from.
    lines.push_back(line("gforce", "%.3f", gFilter.step(-s.loadFactor.z, dt)));
    return lines;
}

void VntOutputUDP::update(float time, const VntTelemetrySample& sample)
{
    if (protocol == SIMMETERS) {
        const std::string text = simmetersLine(time, sample, imperial);
        sendDatagram(text.data(), text.size());
    } else if (protocol == CONDOR) {
        // All lines are built before the first send, so the filters and lastTime advance even when
        // a failed send cuts the sequence short.
        for (const std::string& text : condorLines(time, sample))
            if (!sendDatagram(text.data(), text.size()))
                break;
    } else {
        const auto record = binaryRecord(sample);
        sendDatagram(record.data(), record.size());
    }
}
