#include "engine/GngTrackball.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double length(const double* q)
{
    return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
}

void expectQuaternion(const double* q, double x, double y, double z, double w, double tolerance = 1e-12)
{
    EXPECT_NEAR(q[0], x, tolerance);
    EXPECT_NEAR(q[1], y, tolerance);
    EXPECT_NEAR(q[2], z, tolerance);
    EXPECT_NEAR(q[3], w, tolerance);
}

} // namespace

TEST(GngTrackball, StartsAtIdentityWithTheTranslationInTheLastColumn)
{
    GngTrackball ball(0.8);
    expectQuaternion(ball.rotation(), 0, 0, 0, 1);
    expectQuaternion(ball.lastStep(), 0, 0, 0, 1);
    ball.tz = -12.5f;
    const GngMatrix& m = ball.getMatrix();
    for (int i = 0; i < 16; ++i) {
        const float expected = i == 14 ? -12.5f : (i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(m[i], expected) << "element " << i;
    }
    EXPECT_EQ(m.kind, 0xffu);
}

TEST(GngTrackball, MatrixIsInColumnOrder)
{
    // 120 degrees about (1, 1, 1): x goes to y, y to z, z to x.
    GngTrackball ball(0.8);
    ball.setRotation(0.5, 0.5, 0.5, 0.5);
    ball.tx = 1.0f;
    ball.ty = 2.0f;
    ball.tz = 3.0f;
    const GngMatrix& m = ball.getMatrix();
    const float expected[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-7) << "element " << i;

    // A quarter turn about z: the x axis turns to +y in column 0.
    ball.setRotation(0, 0, std::sqrt(0.5), std::sqrt(0.5));
    const GngMatrix& q = ball.getMatrix();
    EXPECT_NEAR(q[0], 0.0, 1e-7);
    EXPECT_NEAR(q[1], 1.0, 1e-7);
    EXPECT_NEAR(q[4], -1.0, 1e-7);
    EXPECT_NEAR(q[5], 0.0, 1e-7);
}

TEST(GngTrackball, KnownDragsGiveKnownAxisAndAngle)
{
    struct Case {
        double x, y;       // drag from the centre to here
        double sx, sy, sz; // step's vector part
        double sw;
    };
    // Inside the ball at 0.1, beyond its edge (hyperbolic sheet) at 1.0; a drag to the
    // right turns about +y, a drag up about -x.
    const Case cases[] = {
        {0.1, 0.0, 0.0, 0.06262291254316797, 0.0, 0.9980372592366533},
        {1.0, 0.0, 0.0, 0.6932712311931023, 0.0, 0.7206767652699788},
        {0.0, 0.1, -0.06262291254316797, 0.0, 0.0, 0.9980372592366533},
        {-1.0, 0.0, 0.0, -0.6932712311931023, 0.0, 0.7206767652699788},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        GngTrackball ball(0.8);
        ball.beginDrag(0.0, 0.0);
        ball.drag(c.x, c.y);
        expectQuaternion(ball.lastStep(), c.sx, c.sy, c.sz, c.sw, 1e-9);
        expectQuaternion(ball.rotation(), c.sx, c.sy, c.sz, c.sw, 1e-9);
        EXPECT_EQ(ball.updateCount(), 1);
    }
}

TEST(GngTrackball, StepsComposeWithTheNewStepOnTheLeft)
{
    // Right then up: rotation = up-step (x) right-step, which differs from the other order.
    GngTrackball ball(0.8);
    ball.beginDrag(0.0, 0.0);
    ball.drag(0.1, 0.0);
    const double a[4] = {ball.lastStep()[0], ball.lastStep()[1], ball.lastStep()[2], ball.lastStep()[3]};
    ball.drag(0.1, 0.1);
    const double* b = ball.lastStep();
    const double w = b[3] * a[3] - (b[0] * a[0] + b[1] * a[1] + b[2] * a[2]);
    const double x = b[3] * a[0] + a[3] * b[0] + (b[1] * a[2] - b[2] * a[1]);
    const double y = b[3] * a[1] + a[3] * b[1] + (b[2] * a[0] - b[0] * a[2]);
    const double z = b[3] * a[2] + a[3] * b[2] + (b[0] * a[1] - b[1] * a[0]);
    expectQuaternion(ball.rotation(), x, y, z, w, 1e-12);
    EXPECT_GT(std::fabs(z), 1e-4); // the order matters for these two steps
}

TEST(GngTrackball, RepeatedPointAndMovesOutsideADragChangeNothing)
{
    GngTrackball ball(0.8);
    ball.drag(0.3, 0.2); // no drag yet
    expectQuaternion(ball.rotation(), 0, 0, 0, 1);
    ball.beginDrag(0.0, 0.0);
    ball.drag(0.2, 0.1);
    const double before[4] = {ball.rotation()[0], ball.rotation()[1], ball.rotation()[2], ball.rotation()[3]};
    ball.drag(0.2, 0.1);
    expectQuaternion(ball.rotation(), before[0], before[1], before[2], before[3], 0.0);
    expectQuaternion(ball.lastStep(), 0, 0, 0, 1, 0.0);
    EXPECT_EQ(ball.updateCount(), 1);
    ball.endDrag();
    ball.drag(0.5, 0.5);
    expectQuaternion(ball.rotation(), before[0], before[1], before[2], before[3], 0.0);
}

TEST(GngTrackball, DragIsContinuousAcrossTheEdgeOfTheBall)
{
    const double edge = 0.8 * 0.7071067811865476;
    double angles[2];
    const double offsets[2] = {-1e-9, 1e-9};
    for (int i = 0; i < 2; ++i) {
        GngTrackball ball(0.8);
        ball.beginDrag(0.0, 0.0);
        ball.drag(edge + offsets[i], 0.0);
        angles[i] = 2.0 * std::acos(ball.lastStep()[3]);
    }
    EXPECT_NEAR(angles[0], angles[1], 1e-7);
    // At the edge both surfaces are at height r / sqrt(2): the chord to the top is
    // sqrt(r^2/2 + (r - r/sqrt(2))^2), a half angle of asin(chord / 2r).
    const double chord = std::sqrt(edge * edge + (0.8 - edge) * (0.8 - edge));
    EXPECT_NEAR(angles[0], 2.0 * std::asin(chord / 1.6), 1e-7);
}

TEST(GngTrackball, StaysUnitLengthOverManySteps)
{
    GngTrackball ball(0.8);
    ball.beginDrag(0.0, 0.0);
    for (int i = 1; i <= 150; ++i)
        ball.drag(0.9 * std::sin(i * 0.37), 0.9 * std::cos(i * 0.53));
    EXPECT_EQ(ball.updateCount(), 150);
    EXPECT_NEAR(length(ball.rotation()), 1.0, 1e-12);
    EXPECT_GT(std::fabs(ball.rotation()[3] - 1.0), 1e-3); // it did turn
}

TEST(GngTrackball, ZeroLengthAxisAppliesNoStep)
{
    // A ball of no radius lifts every point to 0/0: no axis can be formed.
    GngTrackball ball(0.0);
    ball.beginDrag(0.0, 0.0);
    ball.drag(0.4, 0.2);
    expectQuaternion(ball.rotation(), 0, 0, 0, 1, 0.0);
    expectQuaternion(ball.lastStep(), 0, 0, 0, 1, 0.0);
    EXPECT_EQ(ball.updateCount(), 0);
    const GngMatrix& m = ball.getMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(std::isnan(m[i]));
}
