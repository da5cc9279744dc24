// Geo-referenced transforms: local frame, attitude and the matrix against the render origin.
#include "base/BtkMath.h"
#include "engine/GngScene.h"
#include "terrain/GgGeoGfxNode.h"

#include <gtest/gtest.h>

namespace {
// m x (v, 0): the rotation part applied to a direction.
void rotate(const GngMatrix& m, const double v[3], double out[3])
{
    // Leaves out the fourth column, so a translation in the matrix has no effect on the result.
    for (int r = 0; r < 3; ++r)
        out[r] = m.at(r, 0) * v[0] + m.at(r, 1) * v[1] + m.at(r, 2) * v[2];
}

// The render origin is process-wide, so a test that moves it would shift the matrices of later
// tests. The destructor puts it back even when an ASSERT leaves the test early.
struct OriginGuard
{
    BtkVec3d saved = Btk::renderOrigin;
    ~OriginGuard() { Btk::renderOrigin = saved; }
};
} // namespace

TEST(GgGeoGfxNode, LocalFrameAtLatitudeZeroLongitudeZeroMapsTheAxes)
{
    GngScene scene;
    // The second argument is the mode. With 2 the node builds its local frame from latitude and
    // longitude; with 0 the frame stays the identity.
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 2);
    node->calcPosition();
    // At latitude 0 and longitude 0 the earth's x axis passes through the node, so the whole
    // radius of 6378000 m lies in x.
    EXPECT_DOUBLE_EQ(node->position[0], 6378000.0);
    EXPECT_DOUBLE_EQ(node->position[1], 0.0);
    EXPECT_DOUBLE_EQ(node->position[2], 0.0);
    EXPECT_FALSE(node->positionDirty);
    struct Case
    {
        double earth[3];
        double ned[3];
    };
    // The frame takes earth axes to north, east, down. Here +x points up and becomes (0, 0, -1),
    // +y is east and +z is north.
    const Case cases[] = {{{1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}}};
    for (const Case& c : cases) {
        double out[3];
        rotate(node->localFrame, c.earth, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.ned[i], 1e-7);
    }
    EXPECT_EQ(node->localFrame.kind, GngKind::rotation);
}

// Longitude 0 and latitude 0 hide swapped or negated sine terms, since those are zero there. At
// 47.3, 8.6 all of them count, and the engine's own builder gives the reference.
TEST(GgGeoGfxNode, LocalFrameAgreesWithTheEngineBuilderElsewhere)
{
    GngScene scene;
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 2);
    node->latitude = 47.3;
    node->longitude = 8.6;
    node->calcPosition();
    GngMatrix reference;
    reference.makeLocalFrame(47.3, 8.6);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(node->localFrame.m[i], reference.m[i], 1e-6) << i;
}

TEST(GgGeoGfxNode, HeadingNinetyTurnsNorthToEast)
{
    GngScene scene;
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 2);
    node->heading = 90.0;
    node->calcAttitude();
    // The three elements from m[0] read (0, 1, 0), which is east in north, east, down axes. The
    // three from m[4] read (-1, 0, 0), which is south.
    EXPECT_NEAR(node->attitude.m[0], 0.0, 1e-7);
    EXPECT_NEAR(node->attitude.m[1], 1.0, 1e-7);
    EXPECT_NEAR(node->attitude.m[2], 0.0, 1e-7);
    EXPECT_NEAR(node->attitude.m[4], -1.0, 1e-7);
    EXPECT_NEAR(node->attitude.m[5], 0.0, 1e-7);
    EXPECT_NEAR(node->attitude.m[6], 0.0, 1e-7);
    EXPECT_FALSE(node->attitudeDirty);
}

TEST(GgGeoGfxNode, MatrixIsRelativeToTheRenderOrigin)
{
    OriginGuard guard;
    GngScene scene;
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 2);
    node->latitude = 46.0;
    node->longitude = 7.0;
    node->altitude = 1200.0;
    node->calcPosition();
    // With the origin placed exactly on the node, the difference of the two is zero and so is the
    // matrix's translation.
    Btk::renderOrigin = BtkVec3d(node->position[0], node->position[1], node->position[2]);
    GngMatrix none;
    EXPECT_TRUE(node->cullTest(nullptr, none));
    // The traversal builds the matrix but leaves it marked as due. That is what lets a move of the
    // origin alone take effect below, where nothing on the node itself is changed.
    EXPECT_TRUE(node->matrixDirty) << "recomputed again on the next traversal";
    EXPECT_NEAR(node->matrix.m[12], 0.0, 1e-3);
    EXPECT_NEAR(node->matrix.m[13], 0.0, 1e-3);
    EXPECT_NEAR(node->matrix.m[14], 0.0, 1e-3);
    EXPECT_EQ(node->matrix.kind, GngKind::rotation | GngKind::translation);

    // Only the origin moves: the next traversal moves the matrix the opposite way.
    Btk::renderOrigin = Btk::renderOrigin + BtkVec3d(100.0, -50.0, 25.0);
    node->cullTest(nullptr, none);
    // The translation is node position minus origin, so an origin moved by (100, -50, 25) gives
    // (-100, 50, -25).
    EXPECT_NEAR(node->matrix.m[12], -100.0, 1e-2);
    EXPECT_NEAR(node->matrix.m[13], 50.0, 1e-2);
    EXPECT_NEAR(node->matrix.m[14], -25.0, 1e-2);
}

TEST(GgGeoGfxNode, MatrixTurnsLocalOffsetsIntoEarthAxes)
{
    OriginGuard guard;
    Btk::renderOrigin = BtkVec3d(0, 0, 0);
    GngScene scene;
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 2);
    node->updateMatrix();
    // With the origin at the earth's centre the translation is the full radius. A float near
    // 6378000 has steps of 0.5, hence the tolerance of a whole metre.
    EXPECT_NEAR(node->matrix.m[12], 6378000.0f, 1.0f);
    // At latitude 0, longitude 0 north is +z, east +y and down -x in earth axes.
    struct Case
    {
        double local[3];
        double earth[3];
    };
    const Case cases[] = {{{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}}};
    for (const Case& c : cases) {
        double out[3];
        rotate(node->matrix, c.local, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.earth[i], 1e-6);
    }
}

// In mode 0 latitude and longitude are set but must have no influence: the local frame stays the
// identity.
TEST(GgGeoGfxNode, OtherModesUseTheAttitudeAlone)
{
    OriginGuard guard;
    Btk::renderOrigin = BtkVec3d(0, 0, 0);
    GngScene scene;
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 0);
    node->latitude = 30.0;
    node->longitude = 60.0;
    node->heading = 30.0;
    node->pitch = 10.0;
    node->updateMatrix();
    GngMatrix identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(node->localFrame.m[i], identity.m[i]);
    // The indices are swapped on purpose: the node's matrix is the transpose of the attitude,
    // which for a pure rotation is its inverse.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(node->matrix.at(r, c), node->attitude.at(c, r), 1e-6);
}

TEST(GgGeoGfxNode, ComputingTheBoundBuildsADueMatrix)
{
    OriginGuard guard;
    GngScene scene;
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 2);
    node->calcPosition();
    Btk::renderOrigin = BtkVec3d(node->position[0] - 10.0, 0, 0);
    // calcPosition() was needed first to place the origin and has cleared this flag. Setting it
    // again makes computeBound() start with work that is due.
    node->positionDirty = true;
    node->computeBound();
    // Unlike the traversal, computing the bound leaves the matrix marked as done. The 10 comes
    // from 6378000 - 6377990 along x.
    EXPECT_FALSE(node->matrixDirty);
    EXPECT_NEAR(node->matrix.m[12], 10.0, 1e-3);
}
