// Reads the fields of one received message in order and logs the first one that is
// missing ("VntNet::CONNECT: missing player ID"), so every message reader reports a short
// or broken packet the same way. Private to the message readers.
#pragma once

#include "net/protocol/VntNetMessage.h"

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

class VntNetFieldReader
{
public:
    VntNetFieldReader(VntNetMessage& message, uint8_t opcode) : message_(message), opcode_(opcode) {}

    bool u8(const char* field, uint8_t& out);
    bool u16(const char* field, uint16_t& out);
    bool s16(const char* field, int16_t& out);
    bool s16(const char* field, double& out);
    bool u32(const char* field, uint32_t& out);
    bool s32(const char* field, int32_t& out);
    bool f32(const char* field, float& out);
    bool f32(const char* field, double& out);
    bool string(const char* field, std::string& out);

    // Fields whose value must lie within low..high; one out of range fails the message with
    // a log line (at most one a second for each kind of message, however many are sent).
    bool f32In(const char* field, double& out, double low, double high);
    bool f32In(const char* field, float& out, double low, double high);
    bool s16In(const char* field, double& out, double low, double high);
    bool s32In(const char* field, int32_t& out, double low, double high);
    bool latitude(const char* field, double& out) { return f32In(field, out, -90.0, 90.0); }
    bool longitude(const char* field, double& out) { return f32In(field, out, -180.0, 180.0); }
    // A time of day (s) on the shared clock: 0 up to a day and a half.
    bool timeOfDay(const char* field, double& out);
    bool timeOfDay(const char* field, float& out);

    bool task(std::vector<VntTaskPoint>& points);
    bool rest(std::vector<uint8_t>& out);

    VntNetMessage& message() { return message_; }

private:
    bool fail(const char* what, const char* field);
    bool outOfRange(const char* field, double value, double low, double high);
    bool inRange(const char* field, double value, double low, double high);

    VntNetMessage& message_;
    uint8_t opcode_;
};

// Limits of the numbers a peer sends, beyond which a message is dropped.
namespace VntNetLimits {
constexpr double minAltitudeM = -1.0e4;
constexpr double maxAltitudeM = 1.0e5;
constexpr double maxDistanceM = 1.0e8;    // far more than a way round the earth
constexpr double maxRopeLengthM = 1000.0; // the tow rope model: a spring of this length
constexpr double maxCableLengthM = 1.0e4; // the winch drum pays out at most this much
constexpr double maxDirectionDeg = 360.0;
} // namespace VntNetLimits

// The writer's side of the double-valued fields: truncated and clamped into an s16.
void writeWireInt16(VntNetMessage& message, double value);

// Assigns the fully read record only: a broken message is never half applied.
template <class T>
bool commitRead(bool ok, T& read, T& out)
{
    if (ok)
        out = std::move(read);
    return ok;
}
