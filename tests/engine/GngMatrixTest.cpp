/*
 * Tests matrix products, inverses, transposition and the builders for rotation, local frame and
 * view. Elements are stored column by column, so m[12] to m[14] hold the translation, while at
 * takes row and column. Each matrix also carries a kind, a set of bits that says what it contains
 * and steers which inverse applies; tests that write elements directly must set it themselves.
 * Inverses are checked by multiplying back and comparing with the identity.
 */
#include "engine/GngMatrix.h"
#include "engine/GngMatrixd.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectIdentity(const GngMatrixBase<double>& m, double tolerance)
{
    // The diagonal elements of a 4x4 matrix sit at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], (i % 5 == 0) ? 1.0 : 0.0, tolerance) << "element " << i;
}

// Rotation about z by a, then about x by b, exact in double precision.
GngMatrixd rotationZX(double a, double b)
{
    GngMatrixd z, x;
    z.at(0, 0) = std::cos(a);
    z.at(0, 1) = -std::sin(a);
    z.at(1, 0) = std::sin(a);
    z.at(1, 1) = std::cos(a);
    x.at(1, 1) = std::cos(b);
    x.at(1, 2) = -std::sin(b);
    x.at(2, 1) = std::sin(b);
    x.at(2, 2) = std::cos(b);
    // Writing elements through at does not describe the matrix, so the kind is set here for the
    // later inverse to rely on.
    z.kind = x.kind = GngKind::rotation;
    // The right factor applies first, hence z on the right.
    return GngMatrixd::product(x, z);
}

// Rotates, then shifts: a general rigid motion whose kind holds both the rotation and the
// translation bit.
GngMatrixd rigidMotion()
{
    GngMatrixd m = rotationZX(1.1, -0.7);
    GngMatrixd shift;
    shift.makeTranslation(10, -4, 2.5);
    return GngMatrixd::product(shift, m);
}

} // namespace

TEST(GngMatrix, MultiplyByIdentityKeepsTheFactorAndOrsKind)
{
    GngMatrixd a = rigidMotion();
    GngMatrixd identity;
    GngMatrixd left = GngMatrixd::product(identity, a);
    GngMatrixd right = GngMatrixd::product(a, identity);
    for (int i = 0; i < 16; ++i) {
        EXPECT_DOUBLE_EQ(left[i], a[i]);
        EXPECT_DOUBLE_EQ(right[i], a[i]);
    }
    EXPECT_EQ(left.kind, a.kind);
    EXPECT_EQ(a.kind, GngKind::rotation | GngKind::translation);
}

TEST(GngMatrix, MultiplyAppliesTheRightFactorFirst)
{
    GngMatrix rotation, shift, m;
    rotation.makeRotation(0, 0, M_PI / 2); // about z
    shift.makeTranslation(1, 0, 0);
    m.multiply(rotation, shift); // translate, then rotate: (0,0,0) -> (0,1,0)
    // In the opposite order the origin would end at (1, 0, 0), so these two elements tell the
    // orders apart.
    EXPECT_NEAR(m[12], 0.0f, 1e-6f);
    EXPECT_NEAR(m[13], 1.0f, 1e-6f);
}

TEST(GngMatrix, RigidInverseTimesOriginalIsIdentity)
{
    GngMatrixd m = rigidMotion();
    GngMatrixd inverse = m;
    ASSERT_TRUE(inverse.invertAffine());
    expectIdentity(GngMatrixd::product(inverse, m), 1e-12);
    // Both orders are tested, as an error in the inverted translation could cancel out in neither.
    expectIdentity(GngMatrixd::product(m, inverse), 1e-12);
    GngMatrixd fromSource;
    ASSERT_TRUE(fromSource.invertAffine(m)); // the source form leaves m as it is
    expectIdentity(GngMatrixd::product(fromSource, m), 1e-12);

    // The same motion in single precision, with the tolerance widened from 1e-12 to 1e-5 to match.
    GngMatrix single;
    single.setFrom(m);
    GngMatrix singleInverse = single;
    ASSERT_TRUE(singleInverse.invertAffine());
    GngMatrix p;
    p.multiply(single, singleInverse);
    GngMatrixd check;
    check.setFrom(p);
    expectIdentity(check, 1e-5);
}

TEST(GngMatrix, UniformScaleInverse)
{
    GngMatrixd m = rotationZX(0.5, 0.2);
    // Scales just the 3x3 part. Its transpose is then 3 times the inverse rotation, so the inverse
    // has to divide it by 9, the square of the scale, to end at one third.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m.at(r, c) *= 3.0;
    m.at(0, 3) = 5;
    m.kind = GngKind::rotation | GngKind::uniformScale | GngKind::translation;
    GngMatrixd inverse = m;
    ASSERT_TRUE(inverse.invertAffine());
    expectIdentity(GngMatrixd::product(m, inverse), 1e-6);
}

TEST(GngMatrix, ProjectiveRowWithTranslationInvertsUpToScale)
{
    // A rotation with translation and a projective bottom row: the cheap inverse gives a
    // multiple of the inverse, which the product's division by element 15 removes.
    GngMatrixd m = rigidMotion();
    m.at(3, 0) = 0.01;
    m.at(3, 1) = -0.02;
    m.at(3, 2) = 0.005;
    m.kind |= GngKind::projectiveRow;
    GngMatrixd inverse = m;
    ASSERT_TRUE(inverse.invertAffine());
    expectIdentity(GngMatrixd::product(m, inverse), 1e-9);
}

TEST(GngMatrix, DegenerateProjectiveRowIsMarkedNotInvertible)
{
    // Translation t = (1, 0, 0) and bottom row p = (1, 0, 0) with element 15 = 1:
    // 1 - t.v = 0, so the guard refuses it.
    GngMatrixd m;
    m.at(0, 3) = 1;
    m.at(3, 0) = 1;
    m.kind = GngKind::translation | GngKind::projectiveRow;
    // The refusal also marks the matrix itself, so the copy taken below carries the notInvertible
    // kind.
    EXPECT_FALSE(m.invertAffine());
    EXPECT_EQ(m.kind, GngKind::notInvertible);
    GngMatrixd copy = m;
    EXPECT_FALSE(m.invert(copy)); // refused by the general inverse as well
}

TEST(GngMatrix, GeneralKindGoesThroughTheGeneralInverse)
{
    GngMatrixd m;
    double values[16] = {2, 1, 0, 0.1, 0, 3, 1, 0, 1, 0, 4, 0.2, 5, 6, 7, 1};
    for (int i = 0; i < 16; ++i)
        m[i] = values[i];
    m.kind = GngKind::general;
    GngMatrixd untouched = m;
    // The affine inverse does not handle a general matrix: it returns false and must leave the
    // elements alone, so a caller can go on to invert.
    EXPECT_FALSE(m.invertAffine());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], untouched[i]);

    GngMatrixd source = m, inverse;
    ASSERT_TRUE(inverse.invert(source));
    GngMatrixd fromConst;
    // The cast passes m as const. The check of m[4] afterwards confirms that this call did not
    // alter its source.
    ASSERT_TRUE(fromConst.invert(static_cast<const GngMatrixd&>(m)));
    EXPECT_EQ(m[4], untouched[4]);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(fromConst[i], inverse[i], 1e-12);
    EXPECT_EQ(inverse.kind, GngKind::general);
    GngMatrixd p = GngMatrixd::product(m, inverse);
    expectIdentity(p, 1e-9);

    // The in-place form has to agree with the two-matrix form, though it overwrites its own input.
    GngMatrixd inPlace = m;
    ASSERT_TRUE(inPlace.invertInPlace());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(inPlace[i], inverse[i], 1e-12);
}

TEST(GngMatrix, SingularMatrixGetsNotInvertibleKindAndRefusesAgain)
{
    GngMatrixd m;
    m.at(1, 0) = 2; // row 1 = 2 x row 0 after this
    m.at(1, 1) = 0;
    m.kind = GngKind::general;
    GngMatrixd source = m, result;
    EXPECT_FALSE(result.invert(source));
    EXPECT_EQ(result.kind, GngKind::notInvertible);
    GngMatrixd regular;
    // regular is a plain identity, so the refusal comes from result, which still carries the
    // notInvertible kind from the failed call above.
    EXPECT_FALSE(result.invert(regular));
}

TEST(GngMatrix, TransposeSwapsTranslationAndProjectiveBits)
{
    struct Case { uint32_t kind; uint32_t expected; };
    // Bit 0x4 stands for translation and 0x10 for the projective row. Transposing moves the last
    // column into the last row, so the two bits trade places: 0x5 becomes 0x11, with bit 0x1 kept,
    // and 0x14 has both and stays.
    const Case cases[] = {{0x4, 0x10}, {0x10, 0x4}, {0x14, 0x14}, {0x5, 0x11}, {0x1, 0x1}};
    for (const Case& c : cases) {
        GngMatrixd m;
        m.at(0, 3) = 7;
        m.kind = c.kind;
        transposeMatrix(m);
        EXPECT_EQ(m.kind, c.expected) << std::hex << c.kind;
        EXPECT_EQ(m.at(3, 0), 7);
        EXPECT_EQ(m.at(0, 3), 0);
    }
}

TEST(GngMatrix, TransformPointDividesByW)
{
    GngMatrixd m;
    m.makeTranslation(1, 2, 3);
    // Makes w equal 2 for any point, so (1 + 1, 1 + 2, 1 + 3) is halved to (1, 1.5, 2).
    m[15] = 2;
    GngVec3d p = transformPoint(m, {1, 1, 1});
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.y, 1.5);
    EXPECT_DOUBLE_EQ(p.z, 2.0);
}

TEST(GngMatrix, LocalFrameTurnsEarthVectorsIntoNorthEastDown)
{
    struct Case { double lat, lon; GngVec3d earth; GngVec3d ned; };
    // Latitude and longitude are in degrees. The rows use axis directions whose north, east and
    // down parts are known without calculation.
    const Case cases[] = {
        {0, 0, {1, 0, 0}, {0, 0, -1}},  // up at (0, 0) is -down
        {0, 0, {0, 0, 1}, {1, 0, 0}},   // the pole axis points north
        {0, 0, {0, 1, 0}, {0, 1, 0}},   // east at longitude 0
        {0, 90, {-1, 0, 0}, {0, 1, 0}}, // east at longitude 90
        {90, 0, {0, 0, 1}, {0, 0, -1}}, // up at the north pole
    };
    for (const Case& c : cases) {
        GngMatrix frame;
        frame.makeLocalFrame(c.lat, c.lon);
        EXPECT_EQ(frame.kind, GngKind::rotation);
        // transformPoint is used with a double matrix, so the single-precision frame is copied
        // over first.
        GngMatrixd m;
        m.setFrom(frame);
        GngVec3d v = transformPoint(m, c.earth);
        EXPECT_NEAR(v.x, c.ned.x, 1e-6) << c.lat << "," << c.lon;
        EXPECT_NEAR(v.y, c.ned.y, 1e-6) << c.lat << "," << c.lon;
        EXPECT_NEAR(v.z, c.ned.z, 1e-6) << c.lat << "," << c.lon;
    }
}

TEST(GngMatrix, RotationAppliesYThenXThenZ)
{
    GngMatrix r;
    r.makeRotation(M_PI / 2, 0, 0); // about y: x -> -z
    GngMatrixd m;
    m.setFrom(r);
    GngVec3d v = transformPoint(m, {1, 0, 0});
    EXPECT_NEAR(v.z, -1, 1e-6);

    // The third row of checks below separates the orders: with z first, (0, 0, 1) would stay put
    // and then turn to x, not y.
    r.makeRotation(M_PI / 2, 0, M_PI / 2); // y first (x -> -z), then z leaves -z
    m.setFrom(r);
    v = transformPoint(m, {1, 0, 0});
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.z, -1, 1e-6);
    v = transformPoint(m, {0, 0, 1}); // y: z -> x, then z: x -> y
    EXPECT_NEAR(v.y, 1, 1e-6);
    EXPECT_EQ(r.kind, GngKind::rotation);
}

TEST(GngMatrix, LookAtPutsTheTargetOnTheNegativeZAxis)
{
    GngMatrix view;
    view.makeLookAt({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(view.kind, GngKind::rotation | GngKind::translation);
    GngMatrixd m;
    m.setFrom(view);
    // The eye is 10 units from the target, so the target lands at z = -10 and the eye itself at
    // the origin.
    GngVec3d target = transformPoint(m, {0, 0, 0});
    EXPECT_NEAR(target.z, -10, 1e-6);
    GngVec3d eye = transformPoint(m, {0, 0, 10});
    EXPECT_NEAR(eye.length(), 0, 1e-6);
}
