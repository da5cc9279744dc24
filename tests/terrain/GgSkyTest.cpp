// The sky dome's geometry, the sun's position and the daylight colours.
#include "engine/GngIndexRender.h"
#include "engine/GngScene.h"
#include "terrain/GgSky.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double degToRad = M_PI / 180.0;

// The sky keeps its angles in radians. Azimuth counts from south, positive towards west and
// negative towards east.
double azimuthDeg(const GgSky& sky)
{
    return sky.sunAzimuth / degToRad;
}

double elevationDeg(const GgSky& sky)
{
    return 90.0 - sky.sunZenith / degToRad;
}
} // namespace

TEST(GgSky, SunPositionFollowsLatitudeDayAndHour)
{
    struct Case
    {
        double latitude;
        int day;
        double hour;
        double azimuth, elevation; // degrees
    };
    // At noon on day 172 the sun stands about 23.45 degrees north of the equator. At latitude 47
    // its elevation is 90 - (47 - 23.45) = 66.45; at latitude 10 it has passed the zenith to the
    // north, giving 90 - 13.45, about 76.5, and an azimuth near 180.
    const Case cases[] = {
        {47.0, 172, 12.0, -0.8, 66.45},  // just east of south at noon
        {10.0, 172, 12.0, -178.6, 76.5}, // tropics: the noon sun stands north
        {47.0, 172, 8.0, -85.7, 36.9},   // morning: east
    };
    GngScene scene;
    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 8, 4, 19000.0));
    for (const Case& c : cases) {
        sky.setSunPosition(c.latitude, 0.0, c.day, c.hour);
        EXPECT_NEAR(azimuthDeg(sky), c.azimuth, 0.1) << c.latitude << " " << c.hour;
        EXPECT_NEAR(elevationDeg(sky), c.elevation, 0.1) << c.latitude << " " << c.hour;
        double length = std::sqrt(sky.sunVector[0] * sky.sunVector[0] + sky.sunVector[1] * sky.sunVector[1] +
                                  sky.sunVector[2] * sky.sunVector[2]);
        EXPECT_NEAR(length, 1.0, 1e-12);
        EXPECT_LT(sky.sunVector[2], 0.0) << "a sun above the horizon points up (-z)";
    }
}

TEST(GgSky, SunVectorPointsSouthForAzimuthZero)
{
    GgSky sky;
    sky.setSunAngles(0.0, 0.0);
    EXPECT_NEAR(sky.sunVector[0], -1.0, 1e-12); // south is -x (north)
    EXPECT_NEAR(sky.sunVector[1], 0.0, 1e-12);
    sky.setSunAngles(90.0, 0.0); // west
    // West is -y, so the local axes are x north, y east and z down.
    EXPECT_NEAR(sky.sunVector[1], -1.0, 1e-12);
}

TEST(GgSky, ZenithColourAtTurbidityTwoAndSunFortyFiveDegreesUp)
{
    GngScene scene;
    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 16, 8, 19000.0));
    EXPECT_DOUBLE_EQ(sky.turbidity, 2.0);
    EXPECT_DOUBLE_EQ(sky.gamma, 2.5);
    // No sun angles are set here, so these are the colours init itself leaves. Vertex 0 is the
    // zenith, and the tolerance of 0.005 leaves room for channels stored as bytes, whose step is
    // 1/255.
    GngVec4f zenith = sky.colors->get(0);
    EXPECT_NEAR(zenith[0], 0.398, 0.005);
    EXPECT_NEAR(zenith[1], 0.486, 0.005);
    EXPECT_NEAR(zenith[2], 0.651, 0.005);
    EXPECT_NEAR(zenith[3], 1.0, 0.005);
}

TEST(GgSky, DomeOfSixteenSegmentsAndEightStacks)
{
    GngScene scene;
    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 16, 8, 19000.0));
    // One zenith vertex, eight rings of 16 and a skirt ring of 16: 1 + 9 * 16 = 145.
    EXPECT_EQ(sky.vertexCount, 145);
    EXPECT_EQ(sky.vertices->size(), 145u);
    EXPECT_EQ(sky.colors->size(), 145u);
    ASSERT_TRUE(sky.domeGroup);
    EXPECT_EQ(sky.domeGroup->name(), "Sky Dome");
    ASSERT_EQ(sky.domeGroup->childCount(), 9u);

    auto* top = dynamic_cast<GngIndexRender*>(sky.domeGroup->child(0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->name(), "Sky Dome Top");
    ASSERT_EQ(top->indexArrays.size(), 1u);
    const GngIndexArray& fan = *top->indexArrays[0];
    EXPECT_EQ(fan.mode, uint32_t(GL_TRIANGLE_FAN));
    // The centre, the 16 vertices of the first ring, and the first of them again to close the fan.
    ASSERT_EQ(fan.size(), 18u);
    EXPECT_EQ(fan.get(0), 0);
    EXPECT_EQ(fan.get(16), 16);
    EXPECT_EQ(fan.get(17), 1);

    // Strip i joins ring i to the ring below it. For i = 8 the starts are 113 and 129, and 129 is
    // the first skirt vertex.
    for (int i = 1; i <= 8; ++i) {
        auto* layer = dynamic_cast<GngIndexRender*>(sky.domeGroup->child(size_t(i)));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->name(), "Sky Dome Layer " + std::to_string(i));
        const GngIndexArray& strip = *layer->indexArrays[0];
        EXPECT_EQ(strip.mode, uint32_t(GL_TRIANGLE_STRIP));
        // Two vertices for each of the 16 segments, plus the first pair repeated to close the
        // strip.
        ASSERT_EQ(strip.size(), 34u);
        EXPECT_EQ(strip.get(0), (i - 1) * 16 + 1);
        EXPECT_EQ(strip.get(1), i * 16 + 1);
        EXPECT_EQ(strip.get(32), (i - 1) * 16 + 1);
        EXPECT_EQ(strip.get(33), i * 16 + 1);
    }
}

TEST(GgSky, DomeVerticesSitOnTheirRingsAndTheSkirtFarBelow)
{
    GngScene scene;
    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 16, 8, 19000.0));
    GngVec3d zenith = sky.vertices->get(0);
    EXPECT_NEAR(zenith.z, -19000.0, 0.01);
    // Ring 8, segment 4 (due east) is 89.1 deg from the zenith.
    GngVec3d east = sky.vertices->get(1 + 7 * 16 + 4);
    EXPECT_NEAR(east.x, 0.0, 0.01);
    // Segments run from north through east in steps of 22.5 degrees, so segment 4 has all its
    // horizontal distance in y. Its height is only about 298 m above the centre.
    EXPECT_NEAR(east.y, 19000.0 * std::sin(89.1 * degToRad), 0.01);
    EXPECT_NEAR(east.z, -19000.0 * std::cos(89.1 * degToRad), 0.01);
    GngVec3d skirt = sky.vertices->get(1 + 8 * 16);
    // At 175 degrees from the zenith the skirt is almost straight down, with z near +18928.
    EXPECT_NEAR(skirt.z, -19000.0 * std::cos(175.0 * degToRad), 0.01);
    EXPECT_GT(skirt.z, 18000.0);
}

TEST(GgSky, SkirtCopiesTheLowestRingVertexForVertex)
{
    GngScene scene;
    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 16, 8, 19000.0));
    // The sun stands to one side, so colours can differ round the ring and a copy shifted by a
    // segment can show.
    sky.setSunAngles(-60.0, 10.0);
    for (int j = 0; j < 16; ++j) {
        const uint8_t* skirt = sky.colors->store.element(size_t(1 + 8 * 16 + j));
        const uint8_t* ring = sky.colors->store.element(size_t(1 + 7 * 16 + j));
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(skirt[c], ring[c]) << "segment " << j;
    }
}

TEST(GgSky, DimmingStartsFiveDegreesBelowTheHorizon)
{
    struct Case
    {
        double elevation; // degrees
        double factor;
    };
    // The factor falls by 0.05 per degree below -5: at -10 it is 1 - 5 * 0.05 = 0.75, at -23 it
    // reaches 0.1 and stays there.
    const Case cases[] = {{45.0, 1.0}, {-5.0, 1.0}, {-10.0, 0.75}, {-23.0, 0.1}, {-40.0, 0.1}};
    GgSky sky;
    for (const Case& c : cases) {
        sky.setSunAngles(0.0, c.elevation);
        EXPECT_NEAR(sky.dimmingFactor(), c.factor, 1e-9) << c.elevation;
    }
}

TEST(GgSky, DimmingScalesEveryChannelOfTheDome)
{
    GngScene scene;
    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 8, 4, 19000.0));
    sky.setSunAngles(0.0, -10.0);
    // Alpha is 1 before dimming, so the stored alpha is the factor itself.
    EXPECT_NEAR(sky.colors->get(0)[3], 0.75, 1.0 / 255.0 + 1e-6);
    sky.setSunAngles(0.0, -30.0);
    EXPECT_NEAR(sky.colors->get(0)[3], 0.1, 1.0 / 255.0 + 1e-6);
}

TEST(GgSky, SunBelowTheHorizonIsColouredAsJustAboveIt)
{
    GgSky sky;
    sky.setSunAngles(30.0, -12.0);
    GngVec4f sun;
    sky.getSunColor(sun);
    // At -12 degrees the sun is 102 degrees from the zenith; its colour is taken at 0.99 * 90 =
    // 89.1 instead, the angle of the lowest ring.
    GngVec4f linear = sky.skyColor(0.99 * M_PI / 2.0, sky.sunAzimuth);
    for (int c = 0; c < 3; ++c) {
        // Repeats the display step: negative channels become 0, the rest are raised to 1 / gamma
        // and capped at 1.
        float expected = linear[c] > 0 ? std::min(1.0f, float(std::pow(linear[c], 1.0 / 2.5))) : 0.0f;
        EXPECT_NEAR(sun[c], expected, 1e-6) << c;
    }
    // Alpha stays 1 although the dome's dimming factor at this elevation is 0.65.
    EXPECT_FLOAT_EQ(sun[3], 1.0f);
}

TEST(GgSky, ColoursStayWithinDisplayRangeAtEverySunElevation)
{
    GngScene scene;
    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 16, 8, 19000.0));
    // Steps of 7.5 are exact in binary, so the loop really ends on 90 and covers full dimming, the
    // horizon and the zenith.
    for (double elevation = -30.0; elevation <= 90.0; elevation += 7.5) {
        sky.setSunAngles(20.0, elevation);
        for (int i = 0; i < sky.vertexCount; ++i) {
            GngVec4f c = sky.colors->get(size_t(i));
            for (int k = 0; k < 4; ++k) {
                EXPECT_GE(c[k], 0.0f);
                EXPECT_LE(c[k], 1.0f);
            }
        }
        GngVec4f sun;
        sky.getSunColor(sun);
        // Written as a range test that also fails for NaN.
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(sun[k] >= 0.0f && sun[k] <= 1.0f) << elevation;
    }
}

TEST(GgSky, TurbidityChangesRecolourTheDome)
{
    GngScene scene;
    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 8, 4, 19000.0));
    GngVec4f clear = sky.colors->get(0);
    // The sun is not set again, so the setter alone has to refresh the colours.
    sky.setTurbidity(6.0);
    GngVec4f hazy = sky.colors->get(0);
    EXPECT_NE(clear, hazy);
}

TEST(GgSky, TooFewSegmentsOrStacksBuildNoDome)
{
    struct Case
    {
        int segments, stacks;
    };
    // The last row fails for being too large, not too small: it would need 1 + 1000 * 101 = 101001
    // vertices, more than a 16-bit index can number.
    const Case cases[] = {{0, 4}, {8, 0}, {-2, 3}, {1000, 100}};
    for (const Case& c : cases) {
        GngScene scene;
        GgSky sky;
        EXPECT_FALSE(sky.init(&scene, c.segments, c.stacks, 19000.0)) << c.segments << " " << c.stacks;
        EXPECT_FALSE(sky.domeGroup);
        sky.setSunAngles(10.0, 20.0); // colours with no arrays: no crash
    }
}
