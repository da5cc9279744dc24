/*
 * Checks the viewing volume a camera builds from its projection settings, through the extents on
 * the near plane, the plane normals and sphere tests, and then the view matrix made by lookAt().
 * The projection setters fix near, far and side extents, and testSphere() judges spheres against
 * that volume in eye coordinates, looking along -z. It returns 0 for outside, 1 for wholly inside
 * and 2 for crossing a plane. Each test builds its own cameras, so the order of the tests does not
 * matter.
 */
#include "engine/GngCamera.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GngFrustum, PerspectiveNinetyDegreesHasUnitExtentsAnd45DegreePlanes)
{
    GngCamera camera;
    camera.setPerspective(90, 1, 1, 100);
    // Half the angle is 45 degrees, so the half width on the near plane is 1 * tan(45) = 1; aspect
    // 1 gives the same height.
    EXPECT_NEAR(camera.left(), -1, 1e-6);
    EXPECT_NEAR(camera.right(), 1, 1e-6);
    EXPECT_NEAR(camera.bottom(), -1, 1e-6);
    EXPECT_NEAR(camera.top(), 1, 1e-6);
    EXPECT_EQ(camera.projectionType(), GngFrustum::Perspective);
    EXPECT_EQ(camera.projection().kind, GngKind::general);
    const float s = float(M_SQRT1_2);
    // left, right, top, bottom normals point into the volume
    EXPECT_NEAR(camera.plane(0).x, s, 1e-6);
    EXPECT_NEAR(camera.plane(0).z, -s, 1e-6);
    EXPECT_NEAR(camera.plane(1).x, -s, 1e-6);
    EXPECT_NEAR(camera.plane(2).y, -s, 1e-6);
    EXPECT_NEAR(camera.plane(3).y, s, 1e-6);
}

TEST(GngFrustum, TestSphereTable)
{
    GngCamera camera;
    camera.setPerspective(90, 1, 1, 100);
    struct Case { float x, y, z, radius; int expected; const char* what; };
    // The near and far planes lie at z = -1 and z = -100. At z = -50 the side planes stand 50 from
    // the axis, so a centre at x = 60 is 10 * 0.707 = 7.07 outside, more than the radius 1, while
    // x = 50 lies on the plane itself.
    const Case cases[] = {
        {0, 0, -50, 1, 1, "well inside"},
        {0, 0, -0.5f, 1, 2, "straddles the near plane"},
        {0, 0, 10, 1, 0, "behind the eye"},
        {0, 0, -0.2f, 0.5f, 0, "ends before the near plane"},
        {0, 0, -102, 1, 0, "beyond the far plane"},
        {0, 0, -100, 1, 2, "straddles the far plane"},
        {60, 0, -50, 1, 0, "outside the right plane"},
        {-60, 0, -50, 1, 0, "outside the left plane"},
        {0, 60, -50, 1, 0, "outside the top plane"},
        {0, -60, -50, 1, 0, "outside the bottom plane"},
        {50, 0, -50, 1, 2, "cuts the right plane"},
        {0, -50, -50, 1, 2, "cuts the bottom plane"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera.testSphere(c.x, c.y, c.z, c.radius), c.expected) << c.what;
}

TEST(GngFrustum, SphereTouchingASidePlaneFromOutsideIsOutside)
{
    GngCamera camera;
    camera.setPerspective(90, 1, 1, 100);
    // Right plane normal (-s, 0, -s): centre (x, 0, -50) has h = -s (x - 50).
    float radius = 2;
    // The plane is slanted, so a step along x counts only 0.707 of its length as distance: 2 *
    // 1.414 = 2.83 along x puts the centre exactly one radius outside.
    float x = 50 + radius * float(M_SQRT2);
    float h = camera.plane(1).x * x + camera.plane(1).z * -50.0f;
    ASSERT_NEAR(h, -radius, 1e-4);
    EXPECT_EQ(camera.testSphere(x + 1e-3f, 0, -50, radius), 0);
}

TEST(GngFrustum, OrthographicTests)
{
    GngCamera camera;
    camera.setOrtho(-10, 10, -5, 5, 1, 100);
    EXPECT_EQ(camera.projectionType(), GngFrustum::Orthographic);
    // Element 0 is 2 / (right - left) = 2 / 20. Element 15 is 1 here, where a perspective matrix
    // has 0.
    EXPECT_FLOAT_EQ(camera.projection()[0], 0.1f);
    EXPECT_FLOAT_EQ(camera.projection()[15], 1.0f);
    EXPECT_EQ(camera.testSphere(0, 0, -50, 1), 1);
    EXPECT_EQ(camera.testSphere(12, 0, -50, 1), 0);
    EXPECT_EQ(camera.testSphere(9.5f, 0, -50, 1), 2);
    EXPECT_EQ(camera.testSphere(0, 5.5f, -50, 1), 2);
    EXPECT_EQ(camera.testSphere(0, 0, -101.5f, 1), 0);
}

TEST(GngFrustum, SetNearFarKeepsTheAngles)
{
    GngCamera camera;
    camera.setPerspective(60, 1.5f, 1, 1000);
    float left = camera.left(), top = camera.top();
    camera.setNearFar(2, 500);
    // Extents are measured on the near plane, so moving it from 1 to 2 must double them to keep
    // the angles.
    EXPECT_NEAR(camera.left(), 2 * left, 1e-5);
    EXPECT_NEAR(camera.top(), 2 * top, 1e-5);
    EXPECT_EQ(camera.zNear(), 2);
    EXPECT_EQ(camera.zFar(), 500);

    GngCamera none;
    none.setNearFar(2, 500); // no projection: unchanged
    EXPECT_EQ(none.zNear(), 0);
    EXPECT_EQ(none.projectionType(), GngFrustum::NoProjection);
}

TEST(GngFrustum, SetFieldOfViewUsesCurrentNearAndFar)
{
    GngCamera camera;
    camera.setPerspective(45, 1, 0.5f, 300);
    camera.setFieldOfView(90, 60);
    // tan(45) * 0.5 = 0.5 across and tan(30) * 0.5 = 0.289 up: the two angles are full horizontal
    // and vertical angles.
    EXPECT_NEAR(camera.right(), 0.5f, 1e-6);
    EXPECT_NEAR(camera.top(), std::tan(M_PI / 6) * 0.5, 1e-6);
    EXPECT_EQ(camera.zFar(), 300);
}

TEST(GngFrustum, FitSphereEnclosesTheSphere)
{
    GngCamera camera;
    camera.fitSphere(10, 1);
    EXPECT_FLOAT_EQ(camera.zNear(), 9);
    EXPECT_FLOAT_EQ(camera.zFar(), 11);
    // The cone that touches the sphere has half angle asin(radius / distance) = asin(1 / 10),
    // taken to the near plane at 9.
    EXPECT_NEAR(camera.right(), 9 * std::tan(std::asin(0.1)), 1e-5);
    EXPECT_EQ(camera.testSphere(0, 0, -10, 1), 2); // touches near and far planes
    EXPECT_EQ(camera.testSphere(0, 0, -10, 0.5f), 1);

    testing::internal::CaptureStderr();
    GngCamera inside;
    inside.fitSphere(1, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GngFrustum::fitSphere() error: eye is inside sphere!\n");
    EXPECT_EQ(inside.projectionType(), GngFrustum::NoProjection);
}

TEST(GngCamera, LookAtBuildsARigidViewAndFrame)
{
    GngCamera camera;
    EXPECT_EQ(camera.lodFactor, 1.0f);
    camera.lookAt(0, -10, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(camera.view.kind, GngKind::rotation | GngKind::translation);
    EXPECT_NEAR(camera.back.y, -1, 1e-6);
    EXPECT_NEAR(camera.up.z, 1, 1e-6);
    // The origin lies 10 m in front of the eye.
    const float* m = camera.view.data();
    // Matrices are column-major, so elements 12 to 14 hold the translation; looking along -z puts
    // the origin at z = -10.
    EXPECT_NEAR(m[14], -10, 1e-5);
    GngMatrix inverse = camera.view;
    EXPECT_TRUE(inverse.invertAffine());
    EXPECT_NEAR(inverse[13], -10, 1e-5); // the eye position
}
