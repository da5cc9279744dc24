/*
 * Checks the conversions between flight values in floating point and the small integers sent on
 * the wire. Encoders drop the fraction, so a decoded value may be off by up to one step, which
 * sets the tolerances here. Out-of-range input is handled by kind: angles wrap, while magnitudes,
 * controls and plain integers clamp. NaN must always give a defined code, the one for zero.
 */
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetScaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VntNetScaling;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
} // namespace

TEST(VntNetScaling, RollAndPitchUseTheFullSignedRange)
{
    struct Case { double angle; int code; };
    // The code is angle / pi * 32767, cut towards zero: pi / 2 gives 16383.5 and is sent as 16383,
    // and -0.001 gives -10.4 and is sent as -10.
    const Case cases[] = {{-M_PI, -32767}, {M_PI, 32767}, {0, 0}, {M_PI / 2, 16383}, {-0.001, -10},
                          {3 * M_PI / 2, -16383} /* wrapped */, {NaN, 0}, {INF, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(encodeRoll(c.angle), c.code) << c.angle;
    EXPECT_DOUBLE_EQ(decodeRoll(-32767), -M_PI);
    EXPECT_NEAR(decodeRoll(16383), M_PI / 2, M_PI / 32767);
}

TEST(VntNetScaling, HeadingWrapsIntoOneTurn)
{
    const double justBelow = std::nextafter(2 * M_PI, 0.0);
    const uint16_t top = encodeHeading(justBelow);
    // The exact result lies just under 65535, so floating-point rounding decides between the two
    // codes. Wrapping to 0 here would be wrong.
    EXPECT_TRUE(top == 65534 || top == 65535) << top;
    struct Case { double angle; int code; };
    const Case cases[] = {{0, 0}, {M_PI, 32767}, {2 * M_PI, 0}, {-M_PI / 2, 49151}, {5 * M_PI, 32767}, {NaN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(encodeHeading(c.angle), c.code) << c.angle;
    // Encoding is not the inverse at this end: a full turn encodes as 0, yet code 65535 decodes to
    // a full turn.
    EXPECT_DOUBLE_EQ(decodeHeading(65535), 2 * M_PI);
}

TEST(VntNetScaling, VectorCarriesMagnitudeAndDirection)
{
    // The length is 5, times 200 gives 1000. The direction is 0.6 and 0.8 of 32767, that is
    // 19660.2 and 26213.6, both cut to whole numbers.
    const Vector v = encodeVector({3, 4, 0}, VELOCITY_SCALE);
    EXPECT_EQ(v.magnitude, 1000);
    EXPECT_EQ(v.x, 19660);
    EXPECT_EQ(v.y, 26213);
    EXPECT_EQ(v.z, 0);
    const BtkVec3d back = decodeVector(v, VELOCITY_SCALE);
    EXPECT_NEAR(back.x, 3, 5.0 / 32767);
    EXPECT_NEAR(back.y, 4, 5.0 / 32767);

    const Vector motion = encodeVector({0, 0, -2}, MOTION_SCALE);
    EXPECT_EQ(motion.magnitude, 1000);
    EXPECT_EQ(motion.z, -32767);
    EXPECT_NEAR(decodeVector(motion, MOTION_SCALE).z, -2, 1e-12);
}

TEST(VntNetScaling, ZeroAndNonFiniteVectorsAreFourZeroFields)
{
    // One bad component blanks the whole vector, even when the other two are usable.
    for (BtkVec3d value : {BtkVec3d{0, 0, 0}, BtkVec3d{NaN, 1, 1}, BtkVec3d{1, INF, 1}, BtkVec3d{1, 1, -INF}}) {
        const Vector v = encodeVector(value, MOTION_SCALE);
        EXPECT_EQ(v.magnitude, 0);
        EXPECT_EQ(v.x, 0);
        EXPECT_EQ(v.y, 0);
        EXPECT_EQ(v.z, 0);
        EXPECT_EQ(decodeVector(v, MOTION_SCALE), BtkVec3d());
    }
}

TEST(VntNetScaling, VectorBeyondRangeIsSentAtTheLargestMagnitudeInItsDirection)
{
    struct Case { BtkVec3d value; double scale; BtkVec3d sent; };
    const Case cases[] = {
        {{400, 0, 0}, VELOCITY_SCALE, {327.675, 0, 0}},     // 65535 / 200 m/s
        {{0, -1000, 0}, MOTION_SCALE, {0, -131.07, 0}},     // 65535 / 500
        {{3e300, 4e300, 0}, VELOCITY_SCALE, {196.605, 262.14, 0}}, // squares would overflow
    };
    for (const Case& c : cases) {
        const Vector v = encodeVector(c.value, c.scale);
        EXPECT_EQ(v.magnitude, 65535);
        const BtkVec3d back = decodeVector(v, c.scale);
        // At the largest velocity one direction step is 327.675 / 32767, about 0.01, so 0.02
        // leaves room for the dropped fraction.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], c.sent[i], 0.02) << i;
    }
}

TEST(VntNetScaling, ControlNibblesClampInsteadOfWrapping)
{
    struct Case { double value; int signedNibble; int unsignedNibble; };
    // Signed codes are 8 + 7 * value and unsigned ones 15 * value, fractions dropped: 0.5 gives
    // 11.5 and 7.5, sent as 11 and 7.
    const Case cases[] = {{-1, 1, 0}, {0, 8, 0}, {1, 15, 15}, {0.5, 11, 7}, {1.5, 15, 15}, {-2, 1, 0}, {NaN, 8, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(encodeSignedNibble(c.value), c.signedNibble) << c.value;
        EXPECT_EQ(encodeUnsignedNibble(c.value), c.unsignedNibble) << c.value;
    }
    EXPECT_EQ(decodeSignedNibble(1), -1);
    EXPECT_EQ(decodeSignedNibble(15), 1);
    EXPECT_EQ(decodeSignedNibble(8), 0);
    EXPECT_EQ(decodeUnsignedNibble(15), 1);
}

TEST(VntNetScaling, ControlsWordPutsEachControlInItsNibble)
{
    // Each control alone at its extreme: its nibble moves, the rudder's twice.
    struct Case { VntNetControls controls; uint32_t word; };
    // A signed control at 1 turns its 8 into 15, which is why OR-ing in a 7 gives the expected
    // word.
    const uint32_t rest = 0x08000888; // signed nibbles at 8, unsigned at 0
    const Case cases[] = {{{1, 0, 0, 0, 0, 0}, rest | 0x00000007},   {{0, 1, 0, 0, 0, 0}, rest | 0x00000070},
                          {{0, 0, 1, 0, 0, 0}, rest | 0x07000700},   {{0, 0, 0, 1, 0, 0}, rest | 0x0000F000},
                          {{0, 0, 0, 0, 1, 0}, rest | 0x000F0000},   {{0, 0, 0, 0, 0, 1}, rest | 0x00F00000}};
    for (const Case& c : cases) {
        EXPECT_EQ(encodeControls(c.controls), c.word) << std::hex << c.word;
        const VntNetControls back = decodeControls(c.word);
        EXPECT_EQ(back.aileron, c.controls.aileron);
        EXPECT_EQ(back.elevator, c.controls.elevator);
        EXPECT_EQ(back.rudder, c.controls.rudder);
        EXPECT_EQ(back.flaps, c.controls.flaps);
        EXPECT_EQ(back.throttle, c.controls.throttle);
        EXPECT_EQ(back.airbrakes, c.controls.airbrakes);
    }
}

TEST(VntNetScaling, IntegerFieldsClampAndTakeNaNAsZero)
{
    // The clamp has to come before the cast, because converting an out-of-range double to an
    // integer is undefined in C++.
    EXPECT_EQ(toWire<int16_t>(40000.0), 32767);
    EXPECT_EQ(toWire<int16_t>(-40000.0), -32768);
    EXPECT_EQ(toWire<int16_t>(-3.9), -3);
    EXPECT_EQ(toWire<uint16_t>(-5.0), 0);
    EXPECT_EQ(toWire<uint8_t>(NaN), 0);
    EXPECT_EQ(toWire<uint8_t>(INF), 255);
    EXPECT_EQ(toFloat(NaN), 0.0f);
    // A plain conversion could give infinity, which VntNetMessage::readFloat refuses.
    EXPECT_EQ(toFloat(1e300), std::numeric_limits<float>::max());
}
