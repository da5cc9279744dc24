/*
 * Checks the animation nodes that turn a time into a matrix: a linear control that turns or slides
 * along an axis, and keyed rotations and translations that blend between neighbouring keys.
 * setTime() sets the time and rebuilds the matrix, while setPhase() and setFraction() first map 0
 * to 1 onto the node's range, backwards when reverse is set. For the keyed nodes that range runs
 * from the first key to the last. The record tests write nodes to bytes and read them back, where
 * the format version decides which fields are present.
 */
#include "engine/GngLinearControl.h"
#include "engine/GngMatrixd.h"
#include "engine/GngObjectIO.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngTranslateAnim.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Goes through the double matrix because transformPoint() is used with that type here.
GngVec3d apply(const GngMatrix& m, const GngVec3d& p)
{
    GngMatrixd d;
    d.setFrom(m);
    return transformPoint(d, p);
}

// Angle (rad) about z of the matrix's x axis.
double yawOf(const GngMatrix& m)
{
    // The first column is where the x axis ends up, (cos, sin) for a turn about z, so atan2 gives
    // the angle with its sign.
    return std::atan2(m.at(1, 0), m.at(0, 0));
}

} // namespace

TEST(GngLinearControl, RotationAboutAnAxisThroughThePivot)
{
    BtkRefPtr<GngLinearControl> control = new GngLinearControl(nullptr, GngLinearControl::Rotation);
    EXPECT_EQ(control->name(), "(LinearControl)");
    control->axis[2] = 1;
    control->pivot[0] = 1;
    control->setTime(M_PI / 2);
    // The point lies one unit from the pivot at x = 1, so a quarter turn takes it to (1, 1, 0).
    GngVec3d p = apply(control->matrix, {2, 0, 0});
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-6);
    // Turning about a pivot away from the origin also moves the origin, here to (1, -1), so the
    // matrix must be marked as a translation too.
    EXPECT_EQ(control->matrix.kind, GngKind::rotation | GngKind::translation);
}

TEST(GngLinearControl, TranslationAlongTheAxisIgnoresThePivot)
{
    BtkRefPtr<GngLinearControl> control = new GngLinearControl(nullptr, GngLinearControl::Translation);
    control->axis[1] = 2;
    control->pivot[0] = 5;
    // The axis isn't normalised, so its length scales the travel: 3 * 2 = 6 along y. The pivot's 5
    // must not show up in x.
    control->setTime(3);
    EXPECT_NEAR(control->matrix[12], 0, 1e-6);
    EXPECT_NEAR(control->matrix[13], 6, 1e-6);
    EXPECT_EQ(control->matrix.kind, GngKind::translation);
}

TEST(GngLinearControl, SameTimeDoesNothingNotEvenDirtyBound)
{
    BtkRefPtr<GngLinearControl> control = new GngLinearControl(nullptr, GngLinearControl::Translation);
    control->axis[0] = 1;
    control->setTime(1);
    // Computing the bound clears the dirty flag, so if it is set later, setTime() did it.
    control->getBound();
    ASSERT_FALSE(control->boundDirty);
    control->setTime(1);
    EXPECT_FALSE(control->boundDirty);
    control->setTime(2);
    EXPECT_TRUE(control->boundDirty);
}

TEST(GngLinearControl, PhaseSpansTheRangeAndReverses)
{
    BtkRefPtr<GngLinearControl> control = new GngLinearControl(nullptr, GngLinearControl::Translation);
    control->rangeStart = 2;
    control->rangeEnd = 6;
    // 2 + 0.25 * (6 - 2) = 3, and reversed it counts back from the end: 6 - 1 = 5.
    control->setPhase(0.25);
    EXPECT_EQ(control->time(), 3);
    control->reverse = true;
    control->setPhase(0.25);
    EXPECT_EQ(control->time(), 5);
}

// The name the aircraft and instrument code call: a fraction of the way from start to
// end, from the end when reversed, on every animation kind.
TEST(GngAnimationNode, SetFractionSpansTheRangeAndReverses)
{
    BtkRefPtr<GngLinearControl> control = new GngLinearControl(nullptr, GngLinearControl::Translation);
    control->rangeStart = 2;
    control->rangeEnd = 6;
    BtkRefPtr<GngTranslateAnim> slide = new GngTranslateAnim(nullptr);
    // The range comes from the keys here: -1 to 3 is 4 s, so 0.75 gives 2, or 3 - 3 = 0 when
    // reversed.
    slide->addKey(-1, {0, 0, 0});
    slide->addKey(3, {8, 0, 0});
    struct Case { GngAnimationNode* node; bool reverse; double fraction; double time; };
    const Case cases[] = {{control.get(), false, 0.25, 3}, {control.get(), true, 0.25, 5},
                          {control.get(), false, 1.0, 6}, {slide.get(), false, 0.75, 2},
                          {slide.get(), true, 0.75, 0}};
    for (const Case& c : cases) {
        // Set in every case because the nodes are reused and would keep the value of the case
        // before.
        c.node->reverse = c.reverse;
        c.node->setFraction(c.fraction);
        EXPECT_DOUBLE_EQ(c.node->time(), c.time) << c.fraction << " reverse " << c.reverse;
    }
    EXPECT_FLOAT_EQ(slide->matrix[12], 2); // a quarter of the way from -1 s to 3 s: x = 2
}

TEST(GngQuaternionAnim, SlerpTakesTheShorterArc)
{
    const double h = std::sqrt(0.5); // 90 degrees about z: (0, 0, sin 45, cos 45)
    // A quaternion and its negative are the same rotation, so both signs must give 45 degrees
    // halfway. Without flipping one key when their dot product is negative, the second case would
    // take the long way round and pass through -135 degrees.
    for (double sign : {1.0, -1.0}) {
        BtkRefPtr<GngQuaternionAnim> anim = new GngQuaternionAnim(nullptr);
        EXPECT_EQ(anim->name(), "(Transform)");
        anim->addKey(0, {0, 0, 0, 1});
        anim->addKey(1, {0, 0, sign * h, sign * h});
        anim->setTime(0.5);
        EXPECT_NEAR(yawOf(anim->matrix), M_PI / 4, 1e-6) << sign;
        EXPECT_EQ(anim->matrix.kind, GngKind::rotation | GngKind::translation);
    }
}

TEST(GngQuaternionAnim, TimesOutsideTheKeysAreClamped)
{
    BtkRefPtr<GngQuaternionAnim> anim = new GngQuaternionAnim(nullptr);
    const double h = std::sqrt(0.5);
    anim->addKey(1, {0, 0, 0, 1});
    anim->addKey(2, {0, 0, h, h});
    anim->offset[0] = 4;
    anim->setTime(-5);
    // time() returns the clamped value and not the one passed in, so -5 reads back as the first
    // key's time.
    EXPECT_EQ(anim->time(), 1);
    EXPECT_NEAR(yawOf(anim->matrix), 0, 1e-9);
    EXPECT_FLOAT_EQ(anim->matrix[12], 4); // the offset follows the rotation
    anim->setTime(9);
    EXPECT_EQ(anim->time(), 2);
    EXPECT_NEAR(yawOf(anim->matrix), M_PI / 2, 1e-6);
}

TEST(GngQuaternionAnim, NearlyEqualKeysBlendLinearlyAndNormalise)
{
    BtkRefPtr<GngQuaternionAnim> anim = new GngQuaternionAnim(nullptr);
    // Slerp divides by the sine of the angle between the keys, which is close to zero here, so
    // such keys are blended in a straight line. That shortens the quaternion slightly, and without
    // normalising the matrix would scale as well as rotate.
    double a = 0.01; // dot product cos(0.005) > 0.9995
    anim->addKey(0, {0, 0, 0, 1});
    anim->addKey(1, {0, 0, std::sin(a / 2), std::cos(a / 2)});
    anim->setTime(0.5);
    EXPECT_NEAR(yawOf(anim->matrix), a / 2, 1e-6);
    // A rotation matrix: the x axis keeps unit length.
    EXPECT_NEAR(std::hypot(anim->matrix.at(0, 0), anim->matrix.at(1, 0)), 1, 1e-6);
}

TEST(GngQuaternionAnim, OneKeyShowsThatKeyAlways)
{
    BtkRefPtr<GngQuaternionAnim> anim = new GngQuaternionAnim(nullptr);
    const double h = std::sqrt(0.5);
    anim->addKey(3, {0, 0, h, h});
    // Before, at and after the key: with no second key there is no span to divide by, so the one
    // rotation must be used as it is.
    for (double t : {-1.0, 3.0, 10.0}) {
        anim->setTime(t);
        EXPECT_NEAR(yawOf(anim->matrix), M_PI / 2, 1e-6) << t;
    }
}

TEST(GngTranslateAnim, InterpolatesPositionsPlusOffset)
{
    BtkRefPtr<GngTranslateAnim> anim = new GngTranslateAnim(nullptr);
    anim->addKey(0, {0, 0, 0});
    anim->addKey(2, {4, 0, -2});
    anim->offset[1] = 1;
    // A quarter of the 2 s between the keys, so the position is (1, 0, -0.5), and the offset adds
    // 1 to y.
    anim->setTime(0.5);
    EXPECT_FLOAT_EQ(anim->matrix[12], 1);
    EXPECT_FLOAT_EQ(anim->matrix[13], 1);
    EXPECT_FLOAT_EQ(anim->matrix[14], -0.5f);
    EXPECT_EQ(anim->matrix.kind, GngKind::translation);
}

TEST(GngQuaternionAnim, ReverseByteOnlyFromMinorVersionTwo)
{
    struct Case { uint8_t major, minor; bool hasReverse; };
    // The minor number counts only under major version 2: 1.9 must write the same length as 2.1.
    const Case cases[] = {{2, 1, false}, {2, 6, true}, {1, 9, false}};
    // Measures the record at version 2.1, which has no reverse byte, so the lengths below are
    // compared with a real record and not with a fixed number.
    const size_t withoutReverse = [] {
        GngObjectIO out;
        out.setVersion(2, 1);
        BtkRefPtr<GngQuaternionAnim> bare = new GngQuaternionAnim(nullptr);
        bare->addKey(0, {0, 0, 0, 1});
        bare->addKey(2, {0, 0, 1, 0});
        bare->write(out);
        return out.bytes().size();
    }();
    for (const Case& c : cases) {
        BtkRefPtr<GngQuaternionAnim> anim = new GngQuaternionAnim(nullptr);
        anim->addKey(0, {0, 0, 0, 1});
        anim->addKey(2, {0, 0, 1, 0});
        // Set in every case, so reading back false shows that the older versions don't store it.
        anim->reverse = true;
        GngObjectIO out;
        out.setVersion(c.major, c.minor);
        anim->write(out);
        // Version 2.6 also has the group body's display-list byte.
        size_t expected = withoutReverse + (c.hasReverse ? 2 : 0);
        EXPECT_EQ(out.bytes().size(), expected) << int(c.major) << "." << int(c.minor);

        GngObjectIO in(out.bytes());
        // The reader must be given the writer's version, or it would expect other fields than the
        // bytes hold.
        in.setVersion(c.major, c.minor);
        BtkRefPtr<GngQuaternionAnim> back = new GngQuaternionAnim(nullptr);
        ASSERT_TRUE(back->read(in));
        // Nothing left over means the reader took exactly the fields that were written.
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(back->reverse, c.hasReverse);
        EXPECT_EQ(back->keyTimes.size(), 2u);
        // After reading the node shows its start (its end when reversed).
        EXPECT_EQ(back->time(), back->reverse ? 2 : 0);
    }
}

TEST(GngLinearControl, RecordRoundTripAndTruncation)
{
    BtkRefPtr<GngLinearControl> control = new GngLinearControl(nullptr, GngLinearControl::Rotation);
    control->setName("elevator");
    control->axis[1] = 1;
    control->pivot[0] = -3;
    control->rangeStart = -0.3;
    control->rangeEnd = 0.4;
    GngObjectIO out;
    control->write(out);

    GngObjectIO in(out.bytes());
    // Built with type 0, so the Rotation checked below can only come from the record.
    BtkRefPtr<GngLinearControl> back = new GngLinearControl(nullptr, 0);
    ASSERT_TRUE(back->read(in));
    EXPECT_EQ(back->name(), "elevator");
    EXPECT_EQ(back->controlType, GngLinearControl::Rotation);
    EXPECT_EQ(back->pivot[0], -3);
    EXPECT_EQ(back->axis[1], 1);
    EXPECT_EQ(back->time(), -0.3); // setPhase(0) after the fields
    // Tries every shorter length from 0 to one byte less than the whole, so a record cut inside
    // any field, even the last one, must make read() fail.
    for (size_t cut = 0; cut < out.bytes().size(); ++cut) {
        GngObjectIO shortIn(std::vector<uint8_t>(out.bytes().begin(), out.bytes().begin() + long(cut)));
        BtkRefPtr<GngLinearControl> partial = new GngLinearControl(nullptr, 0);
        EXPECT_FALSE(partial->read(shortIn)) << cut;
    }
}
