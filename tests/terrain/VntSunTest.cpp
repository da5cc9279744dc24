// The sun billboard's square, bound and state.
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "terrain/VntSun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Straight-line distance between corners a and b, so the size checks hold whichever way the square
// faces.
float edge(const VntSun& sun, int a, int b)
{
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        float d = sun.corners[a][i] - sun.corners[b][i];
        sum += d * d;
    }
    return std::sqrt(sum);
}
} // namespace

TEST(VntSun, CornersOfASunOnTheNorthernHorizon)
{
    GngScene scene;
    VntSun sun(&scene);
    EXPECT_EQ(sun.name(), "(RenderNode)");
    EXPECT_TRUE(sun.init("sun.tif", 18900.0f, 8000.0f));
    const float direction[3] = {1, 0, 0};
    sun.update(direction, GngVec4f(1, 1, 1, 1));
    // Distance 18900 along the direction, then half of the 8000 edge to either side: 4000 in y and
    // z. Neighbouring entries differ in one coordinate only, so the corners run round the square,
    // an order the edge checks of the next test rely on.
    const float expected[4][3] = {
        {18900, 4000, 4000}, {18900, 4000, -4000}, {18900, -4000, -4000}, {18900, -4000, 4000}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(sun.corners[k][i], expected[k][i], 1e-2) << k << " " << i;
}

TEST(VntSun, SquareShrinksWithTheCosineOfItsElevation)
{
    GngScene scene;
    VntSun sun(&scene);
    sun.init("sun.tif", 18900.0f, 8000.0f);
    struct Case
    {
        double elevation, edge; // degrees, m
    };
    // The edge is 8000 times the cosine of the elevation: 8000 * 0.8660 = 6928.2 at 30 degrees,
    // 8000 * 0.5 = 4000 at 60.
    const Case cases[] = {{0.0, 8000.0}, {30.0, 6928.2}, {60.0, 4000.0}, {90.0, 0.0}};
    for (const Case& c : cases) {
        double e = c.elevation * M_PI / 180.0;
        // Unit length at every elevation, since 0.6 and 0.8 square to 1 in sum; z points down, so
        // a raised sun has a negative z.
        const float direction[3] = {float(-std::cos(e) * 0.6), float(-std::cos(e) * 0.8), float(-std::sin(e))};
        sun.update(direction, GngVec4f(1, 1, 1, 1));
        // The modulo closes the loop from corner 3 back to corner 0, so all four sides must shrink
        // alike.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(edge(sun, k, (k + 1) % 4), c.edge, 0.5) << c.elevation;
        sun.computeBound();
        // The radius stays at the full edge length while the square shrinks; only the centre
        // follows the sun, to z = -9450 at 30 degrees.
        EXPECT_FLOAT_EQ(sun.bound.radius, 8000.0f);
        EXPECT_NEAR(sun.bound.centre[2], -18900.0 * std::sin(e), 0.5) << c.elevation;
    }
}

TEST(VntSun, ZenithSunCollapsesOntoTheZenithPoint)
{
    GngScene scene;
    VntSun sun(&scene);
    sun.init("sun.tif", 18900.0f, 8000.0f);
    const float direction[3] = {0, 0, -1};
    sun.update(direction, GngVec4f(1, 1, 1, 1));
    for (const auto& corner : sun.corners) {
        EXPECT_NEAR(corner[2], -18900.0f, 1e-3);
        EXPECT_NEAR(corner[0], 0.0f, 1e-3);
        EXPECT_NEAR(corner[1], 0.0f, 1e-3);
    }
}

TEST(VntSun, UpdateTintsTheStateAndStalesTheBound)
{
    GngScene scene;
    VntSun sun(&scene);
    sun.init("sun.tif", 100.0f, 10.0f);
    // The bound is computed before the sun moves, so update must leave it marked for recomputing.
    sun.computeBound();
    const float direction[3] = {0, 1, 0};
    sun.update(direction, GngVec4f(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_TRUE(sun.boundDirty);
    auto* colour = dynamic_cast<GngColorAttribute*>(sun.state()->attribute(GngColorAttribute::typeId()));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->colour, GngVec4f(1.0f, 0.5f, 0.25f, 1.0f));
}

TEST(VntSun, StateBlendsAddsWithoutDepthWrites)
{
    GngScene scene;
    VntSun sun(&scene);
    ASSERT_TRUE(sun.init("sun.tif", 100.0f, 10.0f));
    GngState* state = sun.state();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->enables.count(GL_BLEND));
    EXPECT_TRUE(state->enables.count(GL_DEPTH_TEST));
    EXPECT_TRUE(state->disables.count(GL_LIGHTING));
    EXPECT_TRUE(state->disables.count(GL_FOG));
    auto* depth = dynamic_cast<GngDepthMask*>(state->attribute(GngDepthMask::typeId()));
    ASSERT_NE(depth, nullptr);
    // Depth is tested but not written: nearer geometry hides the sun, yet the sun's square hides
    // nothing drawn after it.
    EXPECT_EQ(depth->flag, 0);
    auto* blend = dynamic_cast<GngBlendFunc*>(state->attribute(GngBlendFunc::typeId()));
    ASSERT_NE(blend, nullptr);
    // The source is added unscaled and the background keeps 1 - alpha: alpha 0 purely adds light,
    // alpha 1 replaces what lies behind.
    EXPECT_EQ(blend->source, uint32_t(GL_ONE));
    EXPECT_EQ(blend->destination, uint32_t(GL_ONE_MINUS_SRC_ALPHA));
}

TEST(VntSun, EmptyTextureNameFailsAndKeepsTheState)
{
    GngScene scene;
    VntSun sun(&scene);
    // A failed init reports false but still leaves a state that callers can fetch.
    EXPECT_FALSE(sun.init("", 100.0f, 10.0f));
    EXPECT_NE(sun.state(), nullptr);
}
