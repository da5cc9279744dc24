// The fixed-point forms of the multiplayer messages: angles as 16-bit codes, vectors as a
// 16-bit magnitude and three 16-bit direction components, control positions as 4-bit
// nibbles. Every encoder is defined for any input: NaN and infinities encode as 0, values
// beyond a field's range are clamped to its largest magnitude, never wrapped.
#pragma once

#include "base/BtkVec3d.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace VntNetScaling {

// Vector scales (codes per unit): velocity in m/s, the other three state vectors.
constexpr double VELOCITY_SCALE = 200;
constexpr double MOTION_SCALE = 500;

// trunc(value) clamped into T's range; NaN gives 0.
template <class T>
T toWire(double value)
{
    if (std::isnan(value))
        return 0;
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    if (value <= low)
        return std::numeric_limits<T>::min();
    if (value >= high)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// The f32 of a double: non-finite values give 0, huge ones the largest float.
float toFloat(double value);

// Roll and pitch (rad, wrapped into -pi..pi): trunc(angle * 32767 / pi).
int16_t encodeRoll(double angleRad);
double decodeRoll(int16_t code);
// Heading (rad, wrapped into 0..2pi): trunc(angle * 65535 / 2pi).
uint16_t encodeHeading(double angleRad);
double decodeHeading(uint16_t code);

struct Vector
{
    uint16_t magnitude = 0; // trunc(|v| * scale)
    int16_t x = 0, y = 0, z = 0; // trunc(c * 32767 / |v|)
};
Vector encodeVector(const BtkVec3d& value, double scale);
BtkVec3d decodeVector(const Vector& code, double scale);

// Signed positions -1..1: trunc(v * 7 + 8); unsigned 0..1: trunc(v * 15).
uint8_t encodeSignedNibble(double value);
double decodeSignedNibble(uint8_t nibble);
uint8_t encodeUnsignedNibble(double value);
double decodeUnsignedNibble(uint8_t nibble);

} // namespace VntNetScaling
