// The demo scenery at noon from 500 m above the airfield, drawn the way the flight screen
// draws it: sky dome and sun, then the terrain's area with its tiles, its forest (trees
// asked for, placed and lifted onto the ground by the terrain itself) and the shadow of a
// glider low over the ground. Mesa under Xvfb; saved as "demo_noon.png" in the build tree,
// with a close-up of the shadow through a long lens as "demo_noon_shadow.png".
// The terrain headers come before Qt's, whose "emit" macro they would otherwise meet.
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTinTile.h"

#include "base/BtkMath.h"
#include "base/BtkThread.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngIndexRender.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "engine/GngVertexArrayGroup.h"
#include "support/GlTestContext.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgGeoGfxNode.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgSky.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/VntSun.h"
#include "TerrainGLSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
constexpr double degToRad = M_PI / 180.0;
constexpr double metresPerDegree = 111194.9;
const std::string dataDir = std::string(VT_BINARY_DIR) + "/data";
// The airfield of the demo terrain: 10 km north of 47.0 N, about 12.5 km east of 10.0 E.
constexpr double airfieldLat = 47.0 + 10.0 / 111.1949;
constexpr double airfieldLon = 10.0 + 12.4849 / (111.1949 * 0.67995);

struct SettingsGuard
{
    BtkVec3d origin = Btk::renderOrigin, eye = GgTerrain::eyePoint;
    std::string shaders = GgForestGen::shaderDir;
    bool texturesOn = GgTerrain::texturesOn, useForest = GgTerrain::useForest;
    ~SettingsGuard()
    {
        Btk::renderOrigin = origin;
        GgTerrain::eyePoint = eye;
        GgForestGen::shaderDir = shaders;
        GgTerrain::texturesOn = texturesOn;
        GgTerrain::useForest = useForest;
    }
};

// Box of half extents (n, e, d) around (cn, ce, cd), north-east-down metres.
void addBox(GngVertexArray3f& vertices, GngIndexArray16& indices, const float c[3], const float h[3])
{
    int base = int(vertices.size());
    for (int i = 0; i < 8; ++i)
        vertices.append(GngVec3d(c[0] + ((i & 1) ? h[0] : -h[0]), c[1] + ((i & 2) ? h[1] : -h[1]),
                                 c[2] + ((i & 4) ? h[2] : -h[2])));
    for (int i : {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7,
                  1, 7, 5})
        indices.append(base + i);
}

// A glider of boxes: fuselage, wing and tailplane, 20 m span, at (lat, lon, alt).
BtkRefPtr<GgGeoGfxNode> glider(GngScene& scene, double lat, double lon, double alt)
{
    BtkRefPtr<GgGeoGfxNode> node = new GgGeoGfxNode(&scene, 2);
    node->latitude = lat;
    node->longitude = lon;
    node->altitude = alt;
    node->heading = 200.0;
    auto* group = new GngVertexArrayGroup(&scene);
    auto* vertices = new GngVertexArray3f();
    auto* indices = new GngIndexArray16(GL_TRIANGLES, 0);
    const float parts[3][2][3] = {{{0, 0, 0}, {4.5f, 0.5f, 0.5f}},
                                  {{0.8f, 0, -0.3f}, {0.7f, 10.0f, 0.1f}},
                                  {{-4.0f, 0, -0.8f}, {0.4f, 1.8f, 0.1f}}};
    for (const auto& part : parts)
        addBox(*vertices, *indices, part[0], part[1]);
    group->vertices = vertices;
    auto* render = new GngIndexRender(&scene);
    render->addIndexArray(indices);
    group->addChild(render);
    node->addChild(group);
    return node;
}

std::vector<uint8_t> readPixels(const GlTestContext& gl)
{
    std::vector<uint8_t> pixels(size_t(gl.width()) * gl.height() * 4);
    glFinish();
    glReadPixels(0, 0, gl.width(), gl.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

int brightness(const std::vector<uint8_t>& pixels, size_t i)
{
    return pixels[i * 4] + pixels[i * 4 + 1] + pixels[i * 4 + 2];
}

// Pixels of `after` at least `margin` darker (sum of channels) than in `before`.
int darkerPixels(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, int margin)
{
    int count = 0;
    for (size_t i = 0; i < before.size() / 4; ++i)
        count += brightness(after, i) + margin < brightness(before, i);
    return count;
}

class DemoScene
{
public:
    explicit DemoScene(GlTestContext& context) : gl(context) {}

    bool init()
    {
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene.stateManager());
        GgTerrain::texturesOn = true;
        GgTerrain::useForest = true;
        GgForestGen::shaderDir = dataDir + "/shaders";
        group = new GgTerrainGroup(&scene);
        if (!group->addTerrain(dataDir + "/scenery/demo/terrain", 0, 0, 0))
            return false;
        group->initNoiseShader(dataDir + "/shaders");
        // As the flight screen does: level of detail and shadows in the pre-render pass.
        group->lodInDraw = group->shadowsInDraw = false;
        for (const auto& area : group->areas)
            area->lodInDraw = area->shadowsInDraw = false;
        area = group->areas[0].get();
        group->findTile(airfieldLat, airfieldLon, 1.0f, 0);
        ground = group->getElevation(airfieldLat, airfieldLon, 1.0f);

        if (!sky.init(&scene, 32, 16, 19000.0))
            return false;
        sun = new VntSun(&scene);
        if (!sun->init(dataDir + "/textures/sun.tif", 18900.0f, 8000.0f))
            return false;
        setTime(12.0);

        // A glider 30 m above the ground 1150 m south of the eye: it and its shadow at the
        // foot of the view.
        double gliderLat = airfieldLat - 1150.0 / metresPerDegree;
        group->findTile(gliderLat, airfieldLon, 1.0f, 0);
        model = glider(scene, gliderLat, airfieldLon,
                       group->getElevation(gliderLat, airfieldLon, 1.0f) + gliderHeight);
        shadow = new GgShadowObject(model.get(), 128);
        const float north[3] = {1, 0, 0};
        shadow->setLightDirection(towardsSun);
        shadow->setUpVector(north);
        group->addShadowObject(shadow.get());
        placeEye();
        return true;
    }

    // The sun and the sky's colours at a local hour of midsummer day.
    void setTime(double hour)
    {
        sky.setSunPosition(airfieldLat, 0.0, 172, hour);
        GngVec4f sunColour;
        sky.getSunColor(sunColour);
        for (int c = 0; c < 3; ++c)
            sunColour[c] = std::min(1.0f, sunColour[c] + 0.5f);
        for (int i = 0; i < 3; ++i)
            towardsSun[i] = float(sky.sunVector[i]);
        sun->update(towardsSun, sunColour);
    }

    // The eye 500 m above the airfield, looking south (towards the sun) 22 deg up with a
    // wide view, so the noon sun (about 66 deg up) and the ground with its forest both show.
    void placeEye()
    {
        double heading = 180.0 * degToRad, pitch = 22.0 * degToRad;
        look(BtkVec3f(float(std::cos(heading) * std::cos(pitch)), float(std::sin(heading) * std::cos(pitch)),
                      float(-std::sin(pitch))),
             95.0f);
    }

    // From the same eye, a view along forward (north-east-down) with that vertical angle.
    void look(const BtkVec3f& forward, float fovyDeg) { lookFrom(airfieldLat, airfieldLon, ground + 500.0, forward, fovyDeg); }

    // From an eye at (lat, lon, alt in m), with the far plane at farM.
    void lookFrom(double lat, double lon, double alt, const BtkVec3f& forward, float fovyDeg, float farM = 20100.0f)
    {
        geoToCartesian(lat, lon, alt);
        GngMatrix localFrame;
        localFrame.makeLocalFrame(lat, lon);
        camera = new GngCamera();
        camera->setViewport(0, 0, gl.width(), gl.height());
        camera->setPerspective(fovyDeg, float(gl.width()) / gl.height(), 1.0f, farM);
        camera->lookAt(BtkVec3f(0, 0, 0), forward, BtkVec3f(0, 0, -1)); // north-east-down view
        skyView = camera->view;
        worldView.multiply(skyView, localFrame); // earth axes relative to the eye
    }

    // Where the glider's shadow falls, north-east-down from the eye (m): from the glider
    // down the light onto the level of its ground.
    BtkVec3f shadowSpot()
    {
        model->calcPosition();
        BtkVec3d offset(model->position[0] - Btk::renderOrigin.x, model->position[1] - Btk::renderOrigin.y,
                        model->position[2] - Btk::renderOrigin.z);
        GngMatrix localFrame;
        localFrame.makeLocalFrame(airfieldLat, airfieldLon);
        float ned[3];
        for (int r = 0; r < 3; ++r)
            ned[r] = float(localFrame.at(r, 0) * offset.x + localFrame.at(r, 1) * offset.y +
                           localFrame.at(r, 2) * offset.z);
        float t = float(gliderHeight) / -shadow->lightDir[2];
        return BtkVec3f(ned[0] - t * shadow->lightDir[0], ned[1] - t * shadow->lightDir[1],
                        ned[2] - t * shadow->lightDir[2]);
    }

    // One frame as the flight screen renders it: pre-render pass, sky, then the terrain.
    void frame()
    {
        ++scene.frameNumber;
        camera->view = worldView;
        camera->apply();
        area->prepare(camera.get(), worldView);
        area->updateShadows();
        GngGLCalls::clearColor(0, 0, 0, 1);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera->view = skyView;
        camera->apply();
        {
            GngRenderVisitor visitor(camera.get(), skyView);
            sky.domeGroup->accept(visitor);
            sun->accept(visitor);
            visitor.renderBins();
        }
        GngGLCalls::clear(GL_DEPTH_BUFFER_BIT);
        camera->view = worldView;
        camera->apply();
        GgForestGen::modelsDrawn = GgForestGen::billboardsDrawn = 0;
        area->draw(camera.get(), worldView);
        GngRenderVisitor visitor(camera.get(), worldView);
        model->accept(visitor);
        visitor.renderBins();
    }

    // Frames until the reader has had nothing to do for a few frames in a row.
    bool settle(int maxFrames)
    {
        int idle = 0;
        for (int n = 0; n < maxFrames && idle < 5; ++n) {
            frame();
            bool quiet = area->numPendingRequests() == 0 && area->numFinishedRequests() == 0 &&
                         area->dataReader()->numIntakeRequests() == 0;
            idle = quiet ? idle + 1 : 0;
            // The reader serves what the frame asked for on its own thread: wait for it,
            // then take in all it finished (a frame takes one, to spread the work), so that
            // a frame is drawn only to ask for what the view needs next.
            BtkThread::usleep(2000);
            for (int wait = 0; wait < 1000 && area->numPendingRequests() > 0; ++wait)
                BtkThread::usleep(2000);
            for (int taken = 0; taken < 10000 && area->numFinishedRequests() > 0; ++taken)
                area->processFinishedRequest();
        }
        return idle >= 5;
    }

    ~DemoScene()
    {
        if (group)
            group->removeShadowObject(shadow.get());
    }

    static constexpr double gliderHeight = 30.0; // m above its ground
    float towardsSun[3] = {0, 0, -1};
    GlTestContext& gl;
    GngScene scene;
    BtkRefPtr<GgTerrainGroup> group;
    GgTerrain* area = nullptr;
    double ground = 0;
    GgSky sky;
    BtkRefPtr<VntSun> sun;
    BtkRefPtr<GgGeoGfxNode> model;
    BtkRefPtr<GgShadowObject> shadow;
    BtkRefPtr<GngCamera> camera;
    GngMatrix skyView, worldView;
};
} // namespace

TEST(DemoScene, NoonOverTheAirfieldWithSkySunGroundForestAndShadow)
{
    GlTestContext gl(640, 480);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    SettingsGuard guard;
    DemoScene demo(gl);
    ASSERT_TRUE(demo.init());
    ASSERT_LT(demo.ground, 2000.0);
    ASSERT_NE(demo.area->forest, nullptr) << "the demo scenery has a forest";
    ASSERT_TRUE(demo.settle(600)) << "the reader settles on the view's tiles, textures and trees";

    // The same view without trees, for comparison.
    GgTerrain::drawForest = false;
    demo.frame();
    GgTerrain::drawForest = true;
    std::vector<uint8_t> bare = readPixels(gl);

    demo.frame();
    std::vector<uint8_t> full = readPixels(gl);
    EXPECT_GT(GgForestGen::modelsDrawn + GgForestGen::billboardsDrawn, 300) << "the terrain placed the trees";
    EXPECT_EQ(demo.scene.stateManager()->stackDepth(), 0u);
    std::string path = std::string(VT_BINARY_DIR) + "/demo_noon.png";
    // The frame buffer's alpha is what blending left there: the picture is opaque.
    QImage image(full.data(), gl.width(), gl.height(), QImage::Format_RGBX8888);
    ASSERT_TRUE(image.mirrored(false, true).save(QString::fromStdString(path)));

    std::array<uint8_t, 4> sky = gl.pixel(60, 380);
    EXPECT_GT(sky[2], sky[0]) << "a blue noon sky above the horizon";
    std::array<uint8_t, 4> sunPixel = gl.pixel(320, 450);
    EXPECT_GT(sunPixel[0], 240) << "the sun near the top of the view";
    std::array<uint8_t, 4> below = gl.pixel(320, 60);
    EXPECT_FALSE(below[2] > below[0] + 40 && below[2] > below[1]) << "ground, not sky, below the horizon";
    EXPECT_GT(darkerPixels(bare, full, 60), 200) << "dark trees on the ground";

    // Through a long lens from the same eye, the shadow's shape: the wing across the view.
    demo.look(demo.shadowSpot(), 3.0f);
    demo.group->readerThread->threadLock().lock(); // the ground stays as it is meanwhile
    for (int n = 0; n < 5; ++n)
        demo.frame();
    demo.shadow->active = false;
    demo.frame();
    std::vector<uint8_t> plainGround = readPixels(gl);
    demo.shadow->active = true;
    demo.frame();
    std::vector<uint8_t> shadowed = readPixels(gl);
    demo.group->readerThread->threadLock().unlock();
    QImage closeUp(shadowed.data(), gl.width(), gl.height(), QImage::Format_RGBX8888);
    closeUp.mirrored(false, true).save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/demo_noon_shadow.png"));
    int dark = darkerPixels(plainGround, shadowed, 60);
    EXPECT_GT(dark, 300) << "half-transparent black over the ground";
    EXPECT_LT(dark, 640 * 480 / 4) << "a glider's shadow, not a dark field";
}

namespace {
// Degrees of the point x km east and y km north of the scenery's south-west corner.
double latitudeAt(double yKm) { return 47.0 + yKm / 111.1949; }
double longitudeAt(double xKm) { return 10.0 + xKm / (111.1949 * 0.67995); }
double valleyAxisKm(double yKm) { return 11.0 + 1.5 * std::sin(yKm / 7.0); }
} // namespace

TEST(DemoScene, ViewsAPilotFliesThrough)
{
    struct View
    {
        const char* name;
        double xKm, yKm;  // eye, km east and north of the south-west corner
        double height;    // m above the ground below the eye, or above the sphere when absolute
        bool absolute;
        double heading, pitch; // degrees; pitch down positive
        float fovy, farM;
        double hour;
    };
    const double runwayX = valleyAxisKm(10.0);
    const View views[] = {
        {"final_approach", runwayX, 10.0 - 0.4 - 0.8, 55.0, false, 0.0, 4.5, 50.0f, 20100.0f, 11.0},
        {"ridge_from_valley", valleyAxisKm(16.0), 16.0, 300.0, false, 90.0, 1.0, 60.0f, 20100.0f, 14.0},
        {"thermal_over_forest", valleyAxisKm(12.0) + 4.5, 12.0, 220.0, false, 60.0, 28.0, 70.0f, 20100.0f, 13.0},
        {"scenery_from_8000m", 16.0, 1.0, 8000.0, true, 0.0, 45.0, 60.0f, 60000.0f, 12.0},
        {"evening", valleyAxisKm(14.0) + 0.8, 14.0, 600.0, false, 290.0, 4.0, 70.0f, 20100.0f, 19.6},
    };
    GlTestContext gl(800, 500);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    SettingsGuard guard;
    terrain_gl::EastWind wind; // for the windsock
    DemoScene demo(gl);
    ASSERT_TRUE(demo.init());
    demo.shadow->active = false;
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        double lat = latitudeAt(v.yKm), lon = longitudeAt(v.xKm);
        demo.group->findTile(lat, lon, 1.0f, 0);
        double ground = demo.group->getElevation(lat, lon, 1.0f);
        double alt = v.absolute ? v.height : ground + v.height;
        double h = v.heading * degToRad, p = v.pitch * degToRad;
        demo.setTime(v.hour);
        demo.lookFrom(lat, lon, alt, BtkVec3f(float(std::cos(h) * std::cos(p)), float(std::sin(h) * std::cos(p)), float(std::sin(p))),
                      v.fovy, v.farM);
        EXPECT_TRUE(demo.settle(400)) << "the reader settles on the view's tiles and textures";
        demo.frame();
        std::vector<uint8_t> pixels = readPixels(gl);
        QImage image(pixels.data(), gl.width(), gl.height(), QImage::Format_RGBX8888);
        ASSERT_TRUE(image.mirrored(false, true).save(
            QString::fromStdString(std::string(VT_BINARY_DIR) + "/demo_" + v.name + ".png")));
        // The lower half is ground: lit, and not one flat colour.
        int lit = 0, hues = 0;
        std::array<bool, 64> seen{};
        for (int y = 10; y < gl.height() / 2 - 40; y += 7)
            for (int x = 0; x < gl.width(); x += 7) {
                std::array<uint8_t, 4> c = gl.pixel(x, y);
                lit += c[0] + c[1] + c[2] > 90;
                int bucket = (c[0] >> 6) * 16 + (c[1] >> 6) * 4 + (c[2] >> 6);
                hues += !seen[size_t(bucket)];
                seen[size_t(bucket)] = true;
            }
        EXPECT_GT(lit, 500);
        EXPECT_GE(hues, 3);
    }
}
