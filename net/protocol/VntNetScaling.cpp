/*
 * Converts physical values to the compact codes of the wire and back. Encoders first bring the
 * input to a finite number within range and then truncate, because casting an out-of-range double
 * to an integer is undefined. Decoders apply the inverse factor, so a round trip can lose a
 * fraction of a step.
 */
#include "net/protocol/VntNetScaling.h"

#include <algorithm>
#include <cfloat>

namespace VntNetScaling {

namespace {
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2 * PI;

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}
} // namespace

float toFloat(double value)
{
    return static_cast<float>(std::clamp(finiteOrZero(value), -static_cast<double>(FLT_MAX),
                                         static_cast<double>(FLT_MAX)));
}

int16_t encodeRoll(double angleRad)
{
    double angle = finiteOrZero(angleRad);
    // Only angles outside the range are wrapped, so exactly pi keeps its sign. 3pi/2 becomes -pi/2
    // and is sent as -16383.
    if (std::fabs(angle) > PI)
        angle = std::remainder(angle, TWO_PI);
    return toWire<int16_t>(angle * 32767 / PI);
}

double decodeRoll(int16_t code)
{
    return code * PI / 32767;
}

uint16_t encodeHeading(double angleRad)
{
    double angle = finiteOrZero(angleRad);
    if (angle < 0 || angle >= TWO_PI) {
        angle = std::fmod(angle, TWO_PI);
        // fmod keeps the sign of its input: -pi/2 needs a full turn added, giving 3pi/2 and the
        // code 49151.
        if (angle < 0)
            angle += TWO_PI;
    }
    return toWire<uint16_t>(angle * 65535 / TWO_PI);
}

double decodeHeading(uint16_t code)
{
    return code * TWO_PI / 65535;
}

Vector encodeVector(const BtkVec3d& value, double scale)
{
    Vector code;
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        return code;
    // hypot keeps the direction of vectors whose squares would overflow.
    const double length = std::hypot(value.x, value.y, value.z);
    // A zero length would divide by zero below, so the all-zero code is returned.
    if (!(length > 0) || !std::isfinite(length))
        return code;
    // (3, 4, 0) at scale 200 gives magnitude 1000 and direction 19660, 26213, 0. A clamped
    // magnitude leaves the direction intact.
    code.magnitude = toWire<uint16_t>(length * scale);
    code.x = toWire<int16_t>(value.x * 32767 / length);
    code.y = toWire<int16_t>(value.y * 32767 / length);
    code.z = toWire<int16_t>(value.z * 32767 / length);
    return code;
}

BtkVec3d decodeVector(const Vector& code, double scale)
{
    const double length = code.magnitude / scale;
    return {code.x * length / 32767, code.y * length / 32767, code.z * length / 32767};
}

uint8_t encodeSignedNibble(double value)
{
    const double clamped = std::clamp(finiteOrZero(value), -1.0, 1.0);
    // -1, 0 and 1 become 1, 8 and 15, so a centred control decodes to exactly 0.
    return static_cast<uint8_t>(static_cast<int>(clamped * 7 + 8) & 15);
}

double decodeSignedNibble(uint8_t nibble)
{
    return ((nibble & 15) - 8) / 7.0;
}

uint8_t encodeUnsignedNibble(double value)
{
    const double clamped = std::clamp(finiteOrZero(value), 0.0, 1.0);
    return static_cast<uint8_t>(static_cast<int>(clamped * 15) & 15);
}

double decodeUnsignedNibble(uint8_t nibble)
{
    return (nibble & 15) / 15.0;
}

} // namespace VntNetScaling
