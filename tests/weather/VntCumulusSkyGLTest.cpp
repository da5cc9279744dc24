// The demo sky as the flight screen's scene holds it (root, world, surface-oriented and
// geocentric groups; sky dome; terrain group; cloud transform with the cloud group; the
// atmosphere node), with a field of cumulus clouds that the atmosphere's thermals carry.
// Three pictures go to the build tree: from below the cloud base, level with it and from
// above. A pilot reads a thermal by a cloud's flat, dark base and its sunlit flank.
#include "WeatherTestSupport.h"

#include "base/BtkApplicationPaths.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "navdata/VntSituation.h"
#include "terrain/GgSky.h"
#include "terrain/GgTerrainGroup.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntCloudGroup.h"

// Qt last, as in the other GL tests.
#include "support/GlTestContext.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int width = 384, height = 256;
constexpr double south = 47.0, west = 10.0, north = 47.3, east = 10.45;
constexpr double eyeLatitude = 47.08, eyeLongitude = 10.2;
constexpr double cloudBase = 1800.0;                    // m, the demo's cumulus base
const double metresNorth = 1.0 / (Vnt::degPerM);         // m per degree of latitude
const double metresEast = metresNorth * std::cos(eyeLatitude * Vnt::degToRad);

// What one pixel holds of the clouds alone: their colour and how much they cover.
struct CloudPixel
{
    double luminance = 0.0; // 0..255, of the cloud colour itself
    double alpha = 0.0;
};

class CumulusSky : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        savedDataDir = Btk::dataDir;
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        buildScene();
        fillField();
    }
    void TearDown() override
    {
        Btk::dataDir = savedDataDir;
        GngStateManager::makeCurrent(nullptr);
    }

    // The tree of the flight screen, with the sun in the east 35 degrees up.
    void buildScene()
    {
        world = new GngGroup(&scene);
        surface = new GngTransform(&scene);
        geocentric = new GngTransform(&scene);
        skyXform = new GngTransform(&scene);
        cloudXform = new GngTransform(&scene);
        terrainGroup = new GgTerrainGroup(&scene);
        terrainGroup->setName("Terrain");
        scene.root->addChild(world.get());
        world->addChild(surface.get());
        ASSERT_TRUE(sky.init(&scene, 32, 16, 19000.0));
        sky.setSunAngles(-90.0, 35.0);
        sky.updateColors();
        skyXform->addChild(sky.domeGroup.get());
        surface->addChild(skyXform.get());
        surface->addChild(geocentric.get());

        clouds = new VntCloudGroup(&scene);
        clouds->sunDirection = BtkVec3f(float(sky.sunVector[0]), float(sky.sunVector[1]), float(sky.sunVector[2]));
        // Particles at every distance: impostors are the flight screen's pre-render work.
        // No fog: GL's own (density 1) would black the field out.
        clouds->settings.impostorDistance = 40000.0;
        clouds->settings.useFog = false;
        cloudXform->addChild(clouds.get());
        atmosphere = new VntAtmosphere(&scene, &weatherTerrain, clouds.get());
        atmosphere->hidden = true; // no thermal display
        geocentric->addChild(terrainGroup.get());
        geocentric->addChild(cloudXform.get());
        geocentric->addChild(atmosphere.get());

        VntSituation situation;
        situation.cumulus_prob = 1.0; // every thermal carries its cloud
        ASSERT_TRUE(atmosphere->initialize(situation, &weatherTerrain));
        const double centreLatitude = (south + north) / 2.0, centreLongitude = (west + east) / 2.0;
        ASSERT_TRUE(clouds->init(Vnt::earthCentred(centreLatitude, centreLongitude, 0.0)));
    }

    // The cloud to look at 5 km north of the eye, the field elsewhere around: every model.
    void fillField()
    {
        struct Spot
        {
            double northM, eastM, radiusM;
        } spots[] = {
            {5000, 0, 450},       {9000, -5200, 900},  {11000, 6500, 300},  {7500, -3600, 200},
            {8000, 4300, 120},    {14000, -9000, 700}, {15000, 2500, 450},  {12500, 9500, 200},
            {-6000, 3000, 900},   {-9000, -4000, 300}, {3000, -9000, 120},  {2500, 9000, 450},
        };
        clock.clockMs = 12.0 * 3600000.0;
        for (const Spot& s : spots) {
            const double latitude = eyeLatitude + s.northM / metresNorth;
            const double longitude = eyeLongitude + s.eastM / metresEast;
            // Ground at 300 m, base 5 m above it, cloud base 1800 m.
            VntThermal* thermal = atmosphere->addThermal(latitude, longitude, 305.0, cloudBase - 305.0 + 300.0,
                                                         s.radiusM, 8.0, 0.0, 1800.0, -1.0);
            ASSERT_NE(thermal, nullptr);
            ASSERT_TRUE(thermal->hasCloud());
        }
        // Two minutes on, the clouds have faded in.
        clock.clockMs += 120000.0;
        for (const BtkRefPtr<VntThermal>& thermal : atmosphere->thermals)
            thermal->update();
    }

    // Looks from the eye (m above sea level) along a pitch (degrees, up positive) north.
    void look(double altitude, double pitchDeg)
    {
        const BtkVec3d eye = Vnt::earthCentred(eyeLatitude, eyeLongitude, altitude);
        geocentric->matrix.makeLocalFrame(eyeLatitude, eyeLongitude);
        geocentric->dirtyBound();
        const BtkVec3d origin = clouds->origin() - eye;
        cloudXform->matrix.makeTranslation(float(origin.x), float(origin.y), float(origin.z));
        cloudXform->dirtyBound();
        const double pitch = pitchDeg * Vnt::degToRad;
        camera->setPerspective(40.0f, float(width) / float(height), 5.0f, 40000.0f);
        camera->setViewport(0, 0, width, height);
        camera->lookAt(BtkVec3f(0, 0, 0), BtkVec3f(float(std::cos(pitch)), 0.0f, float(-std::sin(pitch))),
                      BtkVec3f(0, 0, -1));
    }

    QImage render(float r, float g, float b, bool withSky)
    {
        skyXform->hidden = !withSky;
        GngGLCalls::clearColor(r, g, b, 1.0f);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.render(camera.get());
        QImage image(width, height, QImage::Format_RGBA8888);
        glFinish();
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        return image.mirrored(false, true);
    }

    // The picture with the sky saved under the name; the clouds alone from two renders over
    // black and over white (premultiplied blending: coverage is what hides the white).
    std::vector<CloudPixel> picture(const char* name)
    {
        const QImage sky = render(0.3f, 0.5f, 0.85f, true);
        EXPECT_TRUE(sky.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/" + name)));
        const QImage black = render(0, 0, 0, false), white = render(1, 1, 1, false);
        std::vector<CloudPixel> out(size_t(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb k = black.pixel(x, y), w = white.pixel(x, y);
                CloudPixel& p = out[size_t(y * width + x)];
                p.alpha = 1.0 - (qGreen(w) - qGreen(k)) / 255.0;
                if (p.alpha > 0.05)
                    p.luminance = (0.3 * qRed(k) + 0.59 * qGreen(k) + 0.11 * qBlue(k)) / p.alpha;
            }
        return out;
    }

    TestSimContext clock;
    PlaneTerrain weatherTerrain{south, west, north, east, 300.0};
    GlTestContext gl{width, height};
    GngScene scene;
    BtkRefPtr<GngCamera> camera = new GngCamera(); // the render holds it by reference
    GgSky sky;
    BtkRefPtr<GngGroup> world;
    BtkRefPtr<GngTransform> surface, geocentric, skyXform, cloudXform;
    BtkRefPtr<GgTerrainGroup> terrainGroup;
    BtkRefPtr<VntCloudGroup> clouds;
    BtkRefPtr<VntAtmosphere> atmosphere;
    std::string savedDataDir;
};

// Solid cloud pixels of the cloud ahead: the columns around the middle of the picture that
// hold any, up to the first column of sky on either side.
struct Region
{
    int top = height, bottom = -1, left = width, right = -1;
    int count = 0;
};

Region cloudAhead(const std::vector<CloudPixel>& pixels)
{
    auto solidRows = [&](int x, Region* r) {
        int n = 0;
        for (int y = 0; y < height; ++y)
            if (pixels[size_t(y * width + x)].alpha > 0.9) {
                ++n;
                if (r) {
                    r->top = std::min(r->top, y);
                    r->bottom = std::max(r->bottom, y);
                }
            }
        return n;
    };
    Region r;
    int left = width / 2, right = width / 2;
    while (left > 0 && solidRows(left - 1, nullptr) > 0)
        --left;
    while (right < width - 1 && solidRows(right + 1, nullptr) > 0)
        ++right;
    if (solidRows(width / 2, nullptr) == 0)
        return r;
    r.left = left;
    r.right = right;
    for (int x = left; x <= right; ++x)
        r.count += solidRows(x, &r);
    return r;
}

// Mean luminance of the solid pixels in rows first..last and columns left..right.
double meanLuminance(const std::vector<CloudPixel>& pixels, int first, int last, int left, int right)
{
    double sum = 0.0;
    int n = 0;
    for (int y = first; y <= last; ++y)
        for (int x = left; x <= right; ++x) {
            const CloudPixel& p = pixels[size_t(y * width + x)];
            if (p.alpha > 0.9) {
                sum += p.luminance;
                ++n;
            }
        }
    return n ? sum / n : -1.0;
}

TEST_F(CumulusSky, BaseReadsFlatAndDarkFromBelowAndLevelTopsShineFromAbove)
{
    // From 800 m below the base: the dark floor of the cloud ahead over the lit towers.
    look(cloudBase - 800.0, 12.0);
    const std::vector<CloudPixel> below = picture("weather_cumulus_sky_below.png");
    const Region b = cloudAhead(below);
    ASSERT_GT(b.count, 500) << "a cloud stands ahead";
    const int bandB = std::max(2, (b.bottom - b.top) / 6);
    const double belowBase = meanLuminance(below, b.bottom - bandB, b.bottom, b.left, b.right);
    const double belowTop = meanLuminance(below, b.top, b.top + bandB, b.left, b.right);
    EXPECT_LT(belowBase + 30.0, belowTop) << "base " << belowBase << ", top " << belowTop;

    // Level with the base: the floor is one straight edge, the sunlit east flank bright.
    look(cloudBase, 4.0);
    const std::vector<CloudPixel> level = picture("weather_cumulus_sky_level.png");
    const Region l = cloudAhead(level);
    ASSERT_GT(l.count, 500);
    std::vector<int> floors;
    for (int x = l.left + (l.right - l.left) / 4; x <= l.right - (l.right - l.left) / 4; ++x)
        for (int y = height - 1; y >= 0; --y)
            if (level[size_t(y * width + x)].alpha > 0.9) {
                floors.push_back(y);
                break;
            }
    ASSERT_FALSE(floors.empty());
    const auto [lowest, highest] = std::minmax_element(floors.begin(), floors.end());
    EXPECT_LE(*highest - *lowest, (l.bottom - l.top) / 8) << "a flat floor";
    const int bandL = std::max(2, (l.bottom - l.top) / 6);
    const double levelBase = meanLuminance(level, l.bottom - bandL, l.bottom, l.left, l.right);
    const double levelTop = meanLuminance(level, l.top, l.top + bandL, l.left, l.right);
    EXPECT_LT(levelBase + 30.0, levelTop) << "base " << levelBase << ", top " << levelTop;
    const int middle = (l.top + l.bottom) / 2, third = (l.right - l.left) / 3;
    const double shaded = meanLuminance(level, l.top, middle, l.left, l.left + third);
    const double lit = meanLuminance(level, l.top, middle, l.right - third, l.right);
    EXPECT_LT(shaded + 15.0, lit) << "west flank " << shaded << ", east flank " << lit;

    // From above the tops of the cloud ahead (1450 m high), looking down on the field.
    look(cloudBase + 2400.0, -15.0);
    const std::vector<CloudPixel> above = picture("weather_cumulus_sky_above.png");
    const Region a = cloudAhead(above);
    ASSERT_GT(a.count, 500);
    const int bandA = std::max(2, (a.bottom - a.top) / 6);
    EXPECT_GT(meanLuminance(above, a.top, a.top + bandA, a.left, a.right), belowBase + 40.0);
}

} // namespace
