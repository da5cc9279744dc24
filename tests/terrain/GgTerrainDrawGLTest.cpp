// The demo terrain drawn through the scene graph under Mesa: no cracks from above at a
// few heights and detail settings (against a red clear colour), the textured airfield
// with its models, the map drawing, the noise program and its fallback, the noise running
// on across tile borders and fogged as the fixed pipeline fogs, the bound that
// follows the render origin, and geometry-only use without a single GL call. Pictures go
// into the build tree.
#include "base/BtkLayerWind.h"
#include "base/BtkMath.h"
#include "base/BtkSimContext.h"
#include "engine/GngBufferObject.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngIndexRender.h"
#include "engine/GngNoiseTexture2D.h"
#include "engine/GngProgram.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "engine/GngVertexArrayGroup.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgShadowObject.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"
#include "terrain/VntTileModel.h"

// Qt last: its "emit" macro would meet the terrain headers.
#include "support/GlTestContext.h"
#include "TerrainGLSupport.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {
using terrain_gl::EastWind;

constexpr double kDegToRad = M_PI / 180.0;
const std::string dataDir = std::string(VT_BINARY_DIR) + "/data";
const std::string demoTerrain = dataDir + "/scenery/demo/terrain";
// The demo airfield and the ridge crest about 23 km east of the west edge.
constexpr double airfieldLat = 47.08993, airfieldLon = 10.16500;
constexpr double ridgeLat = 47.14, ridgeLon = 10.0 + 23.0 / (111.195 * 0.6807);


bool isRed(const uint8_t* p)
{
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

// The demo terrain in a scene, its reader served by the test frame by frame.
class TerrainDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl_.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        GngStateManager::makeCurrent(scene_.stateManager());
        savedOrigin_ = Btk::renderOrigin;
        savedEye_ = GgTerrain::eyePoint;
        GgTerrain::useForest = false; // the forest has tests of its own
        GgTerrain::texturesOn = textured();
        group_ = new GgTerrainGroup(&scene_);
        group_->readerThread->threadLock().lock();
        ASSERT_TRUE(group_->addTerrain(demoTerrain, 0, 0, 0));
        area_ = group_->areas[0].get();
        camera_ = new GngCamera();
        camera_->setViewport(0, 0, gl_.width(), gl_.height());
        camera_->setPerspective(60.0f, float(gl_.width()) / gl_.height(), 1.0f, 60000.0f);
    }
    void TearDown() override
    {
        if (group_) {
            area_ = nullptr;
            group_->readerThread->threadLock().unlock();
            group_.reset();
        }
        GgTerrain::texturesOn = false;
        GgTerrain::useForest = GgTerrain::useNoise = GgTerrain::useFbo = true;
        Btk::renderOrigin = savedOrigin_;
        GgTerrain::eyePoint = savedEye_;
    }
    virtual bool textured() const { return false; }

    // The eye at (lat, lon, alt) looking along heading (degrees from north), pitched down
    // by pitch degrees; the render origin moves to the eye.
    void look(double lat, double lon, double alt, double heading, double pitch)
    {
        geoToCartesian(lat, lon, alt);
        double h = heading * kDegToRad, p = pitch * kDegToRad, la = lat * kDegToRad, lo = lon * kDegToRad;
        BtkVec3d north(-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la));
        BtkVec3d east(-std::sin(lo), std::cos(lo), 0);
        BtkVec3d up = Btk::renderOrigin / Btk::renderOrigin.length();
        BtkVec3d forward = (north * std::cos(h) + east * std::sin(h)) * std::cos(p) - up * std::sin(p);
        // Straight down the up vector of the picture is north.
        BtkVec3d top = std::fabs(pitch) > 89.0 ? north : up;
        camera_->lookAt({0, 0, 0}, {float(forward.x * 100), float(forward.y * 100), float(forward.z * 100)},
                        {float(top.x), float(top.y), float(top.z)});
    }

    // One frame through the render traversal of the scene, then reader passes.
    void renderFrame(const GngVec4f& clear, int passes)
    {
        ++scene_.frameNumber;
        GngGLCalls::clearColor(clear[0], clear[1], clear[2], clear[3]);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera_->apply();
        {
            GngRenderVisitor visitor(camera_.get());
            group_->accept(visitor);
            visitor.renderBins();
        }
        for (int i = 0; i < passes; ++i) {
            group_->readerThread->servePass();
            area_->processFinishedRequest();
        }
    }

    // Frames until the reader has nothing more to do, then the frame to look at.
    void settle(const GngVec4f& clear)
    {
        for (int i = 0; i < 300; ++i) {
            renderFrame(clear, 8);
            if (area_->numPendingRequests() == 0 && area_->numFinishedRequests() == 0 &&
                area_->dataReader()->numIntakeRequests() == 0)
                break;
        }
        renderFrame(clear, 0);
    }

    std::vector<uint8_t> readFrame() const
    {
        std::vector<uint8_t> pixels(size_t(gl_.width()) * size_t(gl_.height()) * 4);
        GngGLCalls::finish();
        GngGLCalls::readPixels(0, 0, gl_.width(), gl_.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    void save(const std::vector<uint8_t>& pixels, const std::string& name) const
    {
        QImage image(pixels.data(), gl_.width(), gl_.height(), QImage::Format_RGBA8888);
        image.mirrored(false, true).save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/" + name));
    }

    GlTestContext gl_{320, 240};
    GngScene scene_;
    BtkRefPtr<GgTerrainGroup> group_;
    GgTerrain* area_ = nullptr;
    BtkRefPtr<GngCamera> camera_;
    BtkVec3d savedOrigin_, savedEye_;
};

class TexturedTerrainDraw : public TerrainDraw
{
protected:
    bool textured() const override { return true; }
};

} // namespace

TEST_F(TerrainDraw, DemoTerrainFromAboveShowsNoRedThroughCracks)
{
    // Only the ground: the villages' roofs would colour the white picture.
    for (const auto& area : group_->areas)
        area->tileModels.clear();
    const bool savedModels = GgTerrain::useTileModels;
    GgTerrain::useTileModels = false;
    struct Restore
    {
        bool models;
        ~Restore() { GgTerrain::useTileModels = models; }
    } restore{savedModels};
    GngGLCalls::disable(GL_LIGHTING);
    GngGLCalls::enable(GL_DEPTH_TEST);
    GngGLCalls::enable(GL_CULL_FACE); // the tiles wind counter-clockwise seen from above
    struct Case
    {
        const char* name;
        double lat, lon, height; // m above the ground below
        double heading, pitch;   // degrees; pitch down from level
        double pixScale;         // tolerated screen error, pixels
        bool tinTiles;           // near enough for TIN tiles beside the quad fans
    };
    // Every view sees only the area's ground, so any red pixel is a hole in the surface.
    const Case cases[] = {
        {"airfield, low", airfieldLat, airfieldLon, 1500, 0, 90, 1.0, true},
        {"ridge crest, low", ridgeLat, ridgeLon, 1200, 0, 90, 1.0, true},
        {"airfield, oblique to the north", airfieldLat, airfieldLon, 800, 0, 50, 1.0, true},
        {"ridge crest, coarse", ridgeLat, ridgeLon, 2500, 0, 90, 6.0, false},
        {"centre, high", 47.144, 10.21, 9000, 0, 90, 2.0, false},
    };
    std::vector<uint8_t> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        group_->setPixScale(c.pixScale);
        double ground = group_->getElevation(c.lat, c.lon, 1e9f);
        ASSERT_LT(ground, 3000.0);
        look(c.lat, c.lon, ground + c.height, c.heading, c.pitch);
        settle({1, 0, 0, 1});
        std::vector<uint8_t> pixels = readFrame();
        int red = 0, white = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            red += isRed(&pixels[i]);
            white += pixels[i] > 240 && pixels[i + 1] > 240 && pixels[i + 2] > 240;
        }
        // Looking straight down from inside the area, the whole picture is terrain.
        EXPECT_EQ(red, 0) << "pixels of the clear colour show through the surface";
        EXPECT_EQ(white, gl_.width() * gl_.height()) << "untextured terrain is white";
        if (first.empty()) {
            first = pixels;
            save(pixels, "demo_terrain_cracks.png");
        }
        // TIN levels were drawn beside the quad fans.
        int tinDrawn = 0;
        for (GgTinTile* tile : area_->tinTiles)
            tinDrawn += tile && tile->lastVisible() == area_->frameNumber;
        EXPECT_EQ(tinDrawn > 0, c.tinTiles) << tinDrawn << " TIN tiles drawn";
    }
    EXPECT_EQ(scene_.stateManager()->stackDepth(), 0u);
    GngGLCalls::disable(GL_CULL_FACE);
}

TEST_F(TerrainDraw, DrawSwitchesTheClientArraysOffAndLeavesNoProgram)
{
    look(airfieldLat, airfieldLon, 2000, 0.0, 90.0);
    settle({0, 0, 0, 1});
    GngGLRecorder recorder;
    recorder.start();
    renderFrame({0, 0, 0, 1}, 0);
    recorder.stop();
    EXPECT_GT(recorder.count("glDrawArrays") + recorder.count("glDrawElements") + recorder.count("glCallList"), 0);
    GLint on = 1;
    GngGLCalls::getIntegerv(GL_VERTEX_ARRAY, &on);
    EXPECT_EQ(on, 0);
    GngGLCalls::getIntegerv(GL_TEXTURE_COORD_ARRAY, &on);
    EXPECT_EQ(on, 0);
    GLint matrixMode = 0;
    GngGLCalls::getIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);
    // A second frame at the same view draws the TIN tiles from their display lists.
    recorder.clear();
    recorder.start();
    renderFrame({0, 0, 0, 1}, 0);
    recorder.stop();
    EXPECT_GT(recorder.count("glCallList"), 0);
    EXPECT_EQ(recorder.count("glNewList"), 0);
}

TEST_F(TerrainDraw, IndexBlocksAboveTheThresholdDrawFromBufferObjectsFilledOnce)
{
    if (!GngGL::hasVertexBufferObject())
        GTEST_SKIP() << "no buffer objects";
    const bool savedUse = GngArraySettings::useBufferObjects, savedLists = GgTinTile::useDisplayLists;
    const int32_t savedThreshold = GngArraySettings::bufferThreshold[GngArraySettings::Index];
    GngArraySettings::useBufferObjects = true;
    GngArraySettings::bufferThreshold[GngArraySettings::Index] = 8;
    GgTinTile::useDisplayLists = false; // every frame draws the blocks themselves
    GngGLCalls::enable(GL_DEPTH_TEST);
    double ground = group_->getElevation(airfieldLat, airfieldLon, 1e9f);
    look(airfieldLat, airfieldLon, ground + 1500, 0.0, 90.0);
    GngGLRecorder recorder;
    recorder.start();
    settle({1, 0, 0, 1});
    recorder.stop();
    const int filled = recorder.count("glBufferData");
    EXPECT_GT(filled, 0);
    std::vector<uint8_t> pixels = readFrame();
    int red = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        red += isRed(&pixels[i]);
    EXPECT_EQ(red, 0);

    recorder.clear();
    recorder.start();
    renderFrame({1, 0, 0, 1}, 0);
    recorder.stop();
    EXPECT_EQ(recorder.count("glBufferData"), 0) << "a block's buffer is filled once";
    EXPECT_GT(recorder.count("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER), 0);

    // The tiles give their buffers back as they go.
    recorder.clear();
    recorder.start();
    area_ = nullptr;
    group_->readerThread->threadLock().unlock();
    group_.reset();
    recorder.stop();
    EXPECT_EQ(recorder.count("glDeleteBuffers"), filled);
    GngArraySettings::useBufferObjects = savedUse;
    GngArraySettings::bufferThreshold[GngArraySettings::Index] = savedThreshold;
    GgTinTile::useDisplayLists = savedLists;
}

TEST_F(TerrainDraw, DisplayListsCompileTheirIndicesFromMemoryWithoutBuffers)
{
    // A list copies the indices it is compiled with; a buffer filled for it would only
    // hold a second copy on the card.
    if (!GngGL::hasVertexBufferObject())
        GTEST_SKIP() << "no buffer objects";
    const bool savedUse = GngArraySettings::useBufferObjects, savedLists = GgTinTile::useDisplayLists;
    const int32_t savedThreshold = GngArraySettings::bufferThreshold[GngArraySettings::Index];
    GngArraySettings::useBufferObjects = true;
    GngArraySettings::bufferThreshold[GngArraySettings::Index] = 8;
    GgTinTile::useDisplayLists = true;
    GngGLCalls::enable(GL_DEPTH_TEST);
    double ground = group_->getElevation(airfieldLat, airfieldLon, 1e9f);
    look(airfieldLat, airfieldLon, ground + 1500, 0.0, 90.0);
    GngGLRecorder recorder;
    recorder.start();
    settle({1, 0, 0, 1});
    recorder.stop();
    EXPECT_GT(recorder.count("glNewList"), 0);
    EXPECT_EQ(recorder.count("glBufferData"), 0);
    std::vector<uint8_t> pixels = readFrame();
    int red = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        red += isRed(&pixels[i]);
    EXPECT_EQ(red, 0);
    GngArraySettings::useBufferObjects = savedUse;
    GngArraySettings::bufferThreshold[GngArraySettings::Index] = savedThreshold;
    GgTinTile::useDisplayLists = savedLists;
}

TEST_F(TexturedTerrainDraw, TexturedAirfieldWithItsHangarAndWindsock)
{
    EastWind wind;
    area_->tileModelFactory = new VntTileModelFactory();
    ASSERT_TRUE(area_->hasTextures());
    EXPECT_TRUE(group_->initNoiseShader(dataDir + "/shaders"));
    GngGLCalls::enable(GL_DEPTH_TEST);
    const GLfloat sunFromEye[4] = {0.3f, 0.6f, 1.0f, 0.0f};
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::loadIdentity();
    GngGLCalls::lightfv(GL_LIGHT0, GL_POSITION, sunFromEye);
    GngGLCalls::enable(GL_LIGHT0);

    // First from 500 m south-west of the airfield, 120 m up, until its tiles and models
    // are loaded; then 170 m south-west of the first model, 45 m up, looking at it.
    const GngVec4f sky{0.55f, 0.7f, 0.9f, 1};
    auto southWestOf = [&](double lat, double lon, double metres, double height) {
        double ground = group_->getElevation(lat, lon, 1e9f);
        double d = metres / std::sqrt(2.0);
        look(lat - d / 111195.0, lon - d / (111195.0 * std::cos(lat * kDegToRad)), ground + height, 45.0,
             std::atan2(height, metres) / kDegToRad);
        settle(sky);
    };
    southWestOf(airfieldLat, airfieldLon, 500, 120);
    ASSERT_FALSE(area_->tileModels.empty());
    const BtkVec3d model = area_->tileModels.begin()->second->position;
    southWestOf(std::atan2(model.z, std::hypot(model.x, model.y)) / kDegToRad, std::atan2(model.y, model.x) / kDegToRad,
                170, 45);
    // The TIN tiles near the eye draw with the noise program.
    GngGLRecorder recorder;
    recorder.start();
    renderFrame(sky, 0);
    recorder.stop();
    ASSERT_TRUE(group_->noiseProgram);
    EXPECT_GT(recorder.count("glUseProgramObjectARB", int64_t(group_->noiseProgram->programObject())), 0);
    EXPECT_GT(recorder.count("glUseProgramObjectARB", 0), 0) << "and switch it off again";
    std::vector<uint8_t> pixels = readFrame();
    save(pixels, "demo_terrain_textured.png");
    GngGLCalls::disable(GL_LIGHT0);

    // Below the horizon: textured ground, neither the sky nor untextured white, and not
    // one flat colour.
    std::set<uint32_t> colours;
    int skyPixels = 0, whitePixels = 0, samples = 0;
    double green = 0, blue = 0;
    for (int y = 0; y < gl_.height() / 3; y += 2)
        for (int x = 0; x < gl_.width(); x += 2) {
            const uint8_t* p = &pixels[(size_t(y) * gl_.width() + x) * 4];
            ++samples;
            green += p[1];
            blue += p[2];
            skyPixels += p[0] == 140 && p[1] == 178 && p[2] == 229;
            whitePixels += p[0] > 240 && p[1] > 240 && p[2] > 240;
            colours.insert(uint32_t(p[0] / 8) << 10 | uint32_t(p[1] / 8) << 5 | uint32_t(p[2] / 8));
        }
    EXPECT_EQ(skyPixels, 0);
    EXPECT_LT(whitePixels, samples / 10);
    EXPECT_GT(colours.size(), 8u) << "the ground shows texture detail";
    EXPECT_GT(green, 1.3 * blue) << "grass in front of the eye";
    // The models of the airfield's tiles were drawn in the last frame.
    int drawn = 0;
    for (const auto& entry : area_->tileModels)
        drawn += entry.second->lastFrame == int32_t(scene_.frameNumber);
    EXPECT_GE(drawn, 2) << "hangar and windsock";
    EXPECT_EQ(scene_.stateManager()->stackDepth(), 0u);
}

TEST_F(TexturedTerrainDraw, MapIsTexturedWithoutHolesWholeAndZoomedIn)
{
    const int w = gl_.width(), h = gl_.height();
    struct Case
    {
        const char* name;
        double latMin, lonMin, latMax, lonMax; // degrees
        int deepestLevel;                      // tiles drawn at least this deep
        const char* picture;
    };
    const double halfLat = 0.006, halfLon = halfLat * w / h;
    const Case cases[] = {
        {"whole area", area_->lat0, area_->lon0, area_->lat1, area_->lon1, 0, "demo_terrain_map.png"},
        {"airfield", airfieldLat - halfLat, airfieldLon - halfLon, airfieldLat + halfLat, airfieldLon + halfLon,
         int(area_->levels) - 1, "demo_terrain_map_airfield.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BtkRefPtr<GngCamera> map = new GngCamera();
        map->setViewport(0, 0, w, h);
        map->setOrtho(float(c.lonMin), float(c.lonMax), float(c.latMin), float(c.latMax), -1, 1);
        for (int frame = 0; frame < 60; ++frame) {
            GngGLCalls::clearColor(1, 0, 0, 1);
            GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            map->apply();
            area_->drawMap(c.latMin, c.lonMin, c.latMax, c.lonMax, w, h);
            group_->readerThread->servePass();
        }
        std::vector<uint8_t> pixels = readFrame();
        save(pixels, c.picture);
        std::set<uint32_t> colours;
        int red = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            red += isRed(&pixels[i]);
            colours.insert(uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
        }
        EXPECT_EQ(red, 0) << "the rectangle is covered";
        EXPECT_GT(colours.size(), 50u) << "the tile pictures show";
        // Zoomed in, the map reaches the tiles at the point (made on the way down).
        GgTile* tile = area_->rootTile();
        while (tile && tile->level < c.deepestLevel && !tile->isTin()) {
            double midLat = 0.5 * (c.latMin + c.latMax), midLon = 0.5 * (c.lonMin + c.lonMax);
            GgTile* next = nullptr;
            for (int i = 0; i < 4; ++i) {
                GgTile* child = static_cast<GgQuadTile*>(tile)->child(i);
                if (child && child->contains(midLat, midLon))
                    next = child;
            }
            tile = next;
        }
        ASSERT_NE(tile, nullptr);
        EXPECT_GE(tile->level, c.deepestLevel);
        EXPECT_EQ(scene_.stateManager()->stackDepth(), 0u);
    }
}

TEST_F(TerrainDraw, ShadowOfABoxAboveTheAirfieldDarkensTheGroundBelowIt)
{
    // A box of 80 m edge 60 m above the airfield, lit from straight above; its map is
    // copied from the frame buffer (no frame-buffer object in this test's context).
    GgTerrain::useFbo = false;
    double ground = group_->getElevation(airfieldLat, airfieldLon, 1e9f);
    BtkRefPtr<GgGeoGfxNode> box = new GgGeoGfxNode(&scene_, 2);
    box->latitude = airfieldLat;
    box->longitude = airfieldLon;
    box->altitude = ground + 60.0;
    auto* arrays = new GngVertexArrayGroup(&scene_);
    auto* vertices = new GngVertexArray3f();
    for (int i = 0; i < 8; ++i)
        vertices->append(GngVec3d((i & 1) ? 40 : -40, (i & 2) ? 40 : -40, (i & 4) ? 40 : -40));
    arrays->vertices = vertices;
    auto* faces = new GngIndexRender(&scene_);
    auto* indices = new GngIndexArray16(GL_QUADS, 0);
    for (int i : {0, 1, 3, 2, 4, 5, 7, 6, 0, 1, 5, 4, 2, 3, 7, 6, 0, 2, 6, 4, 1, 3, 7, 5})
        indices->append(i);
    faces->addIndexArray(indices);
    arrays->addChild(faces);
    box->addChild(arrays);
    BtkRefPtr<GgShadowObject> shadow = new GgShadowObject(box.get(), 128);
    const float light[3] = {0, 0, -1}, north[3] = {1, 0, 0};
    shadow->setLightDirection(light);
    shadow->setUpVector(north);
    group_->addShadowObject(shadow.get());
    ASSERT_EQ(area_->shadowObjects.size(), 1u);

    // The flight screen's order: level of detail and shadow maps before the frame.
    area_->lodInDraw = area_->shadowsInDraw = false;
    look(airfieldLat, airfieldLon, ground + 700.0, 0.0, 90.0);
    for (int i = 0; i < 100; ++i) {
        area_->frameNumber = uint32_t(scene_.frameNumber + 1);
        area_->prepare(camera_.get(), camera_->view);
        area_->updateShadows();
        renderFrame({1, 0, 0, 1}, 8);
        if (area_->numPendingRequests() == 0 && area_->numFinishedRequests() == 0 &&
            area_->dataReader()->numIntakeRequests() == 0 && i > 2)
            break;
    }
    EXPECT_TRUE(shadow->rendered);
    std::vector<uint8_t> pixels = readFrame();
    save(pixels, "demo_terrain_shadow.png");
    auto grey = [&](int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * gl_.width() + x) * 4];
        return (p[0] + p[1] + p[2]) / 3;
    };
    const int cx = gl_.width() / 2, cy = gl_.height() / 2;
    EXPECT_LT(grey(cx, cy), 200) << "the ground below the box is in its shadow";
    EXPECT_GT(grey(10, 10), 240) << "the ground far from it is not";
    EXPECT_GT(grey(cx + 60, cy), 240);

    group_->removeShadowObject(shadow.get());
    EXPECT_TRUE(area_->shadowObjects.empty());
    GgTerrain::useFbo = true;
}

TEST_F(TerrainDraw, NoiseProgramCompilesUnderMesaAndIsKept)
{
    if (!GngGL::hasShaderObjects())
        GTEST_SKIP() << "no GLSL";
    EXPECT_TRUE(group_->initNoiseShader(dataDir + "/shaders"));
    ASSERT_TRUE(group_->noiseProgram);
    ASSERT_TRUE(group_->noiseTexture);
    EXPECT_NE(group_->noiseProgram->programObject(), 0u);
    EXPECT_EQ(group_->noiseTexture->wrapS, GLuint(GL_REPEAT));
}

TEST_F(TerrainDraw, RefusedOrMissingNoiseShaderLeavesNoProgramAndTheTerrainStillDraws)
{
    if (!GngGL::hasShaderObjects())
        GTEST_SKIP() << "no GLSL";
    const std::string good = dataDir + "/shaders/";
    auto copy = [](const std::string& from, const std::string& to) {
        std::ifstream in(from);
        std::ofstream(to) << in.rdbuf();
    };
    struct Case
    {
        const char* name;
        const char* vertexText;   // null: copy the shipped one; "": no file
        const char* fragmentText;
    };
    const Case cases[] = {
        {"broken vertex shader", "void main() { gl_Position = undefinedThing; }", nullptr},
        {"broken fragment shader", nullptr, "void main() { gl_FragColor = vec4(1.0) +; }"},
        {"missing fragment shader", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto place = [&](const char* text, const std::string& name) {
            if (!text)
                copy(good + name, dir.path() + "/" + name);
            else if (*text)
                std::ofstream(dir.path() + "/" + name) << text;
        };
        place(c.vertexText, "noise_vertex.glsl");
        place(c.fragmentText, "noise_fragment.glsl");
        EXPECT_FALSE(group_->initNoiseShader(dir.path()));
        EXPECT_FALSE(group_->noiseProgram);
        EXPECT_FALSE(group_->noiseTexture);
    }
    // Without the program the textured terrain draws as before.
    GgTerrain::texturesOn = true;
    look(airfieldLat, airfieldLon, 2000, 0.0, 90.0);
    settle({1, 0, 0, 1});
    std::vector<uint8_t> pixels = readFrame();
    int red = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        red += isRed(&pixels[i]);
    EXPECT_EQ(red, 0);
}

TEST_F(TerrainDraw, NoNoiseProgramWhenNoiseIsOff)
{
    GgTerrain::useNoise = false;
    EXPECT_FALSE(group_->initNoiseShader(dataDir + "/shaders"));
    EXPECT_FALSE(group_->noiseProgram);
}

namespace {
// The shipped noise shaders copied into dir, with the line of the vertex stage that
// starts (after blanks) with vertexStart replaced by vertexLine, and likewise in the
// fragment stage; a null line keeps the shipped one.
void writeNoiseShaders(const std::string& dir, const char* vertexStart, const char* vertexLine,
                       const char* fragmentStart, const char* fragmentLine)
{
    auto rewrite = [&](const std::string& name, const char* start, const char* line) {
        std::ifstream in(dataDir + "/shaders/" + name);
        std::ofstream out(dir + "/" + name);
        std::string text;
        bool replaced = !line;
        while (std::getline(in, text)) {
            const size_t first = text.find_first_not_of(' ');
            if (line && first != std::string::npos && text.compare(first, std::strlen(start), start) == 0) {
                text = line;
                replaced = true;
            }
            out << text << "\n";
        }
        EXPECT_TRUE(replaced) << name << " has no line starting with " << start;
    };
    rewrite("noise_vertex.glsl", vertexStart, vertexLine);
    rewrite("noise_fragment.glsl", fragmentStart, fragmentLine);
}

// The frame as (r + g + b) per pixel.
std::vector<int> brightness(const std::vector<uint8_t>& pixels)
{
    std::vector<int> out(pixels.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = pixels[i * 4] + pixels[i * 4 + 1] + pixels[i * 4 + 2];
    return out;
}
} // namespace

// Straight down on a corner of four TIN tiles, the tile borders run through the middle of
// the picture. The frame with noise over the frame without it is the noise alone; a noise
// that does not repeat a whole number of times per tile jumps where two tiles meet.
TEST_F(TexturedTerrainDraw, DetailNoiseRunsOnAcrossTileBorders)
{
    if (!GngGL::hasShaderObjects())
        GTEST_SKIP() << "no GLSL";
    for (const auto& area : group_->areas)
        area->tileModels.clear();
    GngGLCalls::enable(GL_DEPTH_TEST);
    GngGLCalls::disable(GL_FOG);
    const int w = gl_.width(), h = gl_.height(), cx = w / 2, cy = h / 2;
    // The south-west corner of the TIN tile at the airfield.
    const int row = int((airfieldLat - area_->lat0) / area_->dlat);
    const int column = int((airfieldLon - area_->lon0) / area_->dlon);
    const double lat = area_->rowLatitude(row), lon = area_->columnLongitude(column);
    const double ground = group_->getElevation(lat, lon, 1e9f);
    ASSERT_LT(ground, 1e6);
    const GngVec4f sky{0.55f, 0.7f, 0.9f, 1};

    struct Case
    {
        const char* name;
        const char* noiseLine; // null: the shipped vertex shader
        bool seam;
    };
    const Case cases[] = {
        {"shipped shaders", nullptr, false},
        {"noise scaled by the tile size without rounding",
         "    noiseCoord = gl_MultiTexCoord0.st * (2.0 * TileRadius / 512.0);", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeNoiseShaders(dir.path(), "noiseCoord = ", c.noiseLine, "", nullptr);
        GgTerrain::useNoise = true;
        ASSERT_TRUE(group_->initNoiseShader(dir.path()));
        look(lat, lon, ground + 350.0, 0.0, 90.0);
        settle(sky);
        const std::vector<uint8_t> withNoise = readFrame();
        GgTerrain::useNoise = false;
        renderFrame(sky, 0);
        const std::vector<uint8_t> without = readFrame();
        GgTerrain::useNoise = true;
        if (!c.seam) {
            save(withNoise, "demo_terrain_noise_tile_corner.png");
            save(without, "demo_terrain_no_noise_tile_corner.png");
        }
        const std::vector<int> a = brightness(withNoise), b = brightness(without);
        ASSERT_NE(a, b) << "the noise shows";
        // The noise factor, where the plain frame is bright enough to divide by.
        auto factor = [&](int x, int y) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            return b[i] > 90 ? double(a[i]) / b[i] : -1.0;
        };
        // Mean jump of the factor between column x and x + 1 (or row y and y + 1).
        auto jump = [&](int at, bool columns) {
            double sum = 0;
            int n = 0;
            const int length = columns ? h : w, middle = columns ? cy : cx;
            for (int k = 4; k < length - 4; ++k) {
                if (std::abs(k - middle) < 4)
                    continue; // not along the other border
                double f0 = columns ? factor(at, k) : factor(k, at);
                double f1 = columns ? factor(at + 1, k) : factor(k, at + 1);
                if (f0 > 0 && f1 > 0) {
                    sum += std::fabs(f1 - f0);
                    ++n;
                }
            }
            return n > 20 ? sum / n : 0.0;
        };
        // The border's jump against the median jump of the 60 lines beside it.
        for (bool columns : {true, false}) {
            SCOPED_TRACE(columns ? "border between columns (north-south)" : "border between rows (east-west)");
            const int border = (columns ? cx : cy) - 1;
            std::vector<double> beside;
            for (int d = 3; d <= 32; ++d)
                for (int s : {-1, 1})
                    beside.push_back(jump(border + s * d, columns));
            std::nth_element(beside.begin(), beside.begin() + beside.size() / 2, beside.end());
            const double typical = beside[beside.size() / 2];
            ASSERT_GT(typical, 0.0);
            double across = 0;
            for (int d = -1; d <= 1; ++d)
                across = std::max(across, jump(border + d, columns));
            std::printf("%s %s: across %.4f typical %.4f ratio %.2f\n", c.name, columns ? "columns" : "rows",
                        across, typical, across / typical);
            // Measured: about 1.2 to 1.4 without a seam, 2.5 to 3.1 with one.
            if (c.seam)
                EXPECT_GT(across, 1.9 * typical) << "a seam";
            else
                EXPECT_LT(across, 1.9 * typical) << "no seam";
        }
    }
}

// Fog over the ground ahead: the TIN tiles the noise program draws fade into the fog colour
// as the fixed pipeline fades the rest. The noise is taken out of the fragment stage (its
// detail term set to 0) so that the two frames differ by their fog alone.
TEST_F(TexturedTerrainDraw, DetailNoiseProgramFogsTheTilesLikeTheFixedPipeline)
{
    if (!GngGL::hasShaderObjects())
        GTEST_SKIP() << "no GLSL";
    for (const auto& area : group_->areas)
        area->tileModels.clear();
    GngGLCalls::enable(GL_DEPTH_TEST);
    const GngVec4f fogColour{1.0f, 0.0f, 1.0f, 1.0f}, sky{0.55f, 0.7f, 0.9f, 1};
    glFogi(GL_FOG_MODE, GL_EXP2);
    glFogf(GL_FOG_DENSITY, 1.0f / 2500.0f);
    const GLfloat fogRgba[4] = {fogColour[0], fogColour[1], fogColour[2], fogColour[3]};
    glFogfv(GL_FOG_COLOR, fogRgba);
    GngGLCalls::enable(GL_FOG);
    struct Restore
    {
        ~Restore() { GngGLCalls::disable(GL_FOG); }
    } restore;
    const double ground = group_->getElevation(airfieldLat, airfieldLon, 1e9f);
    ASSERT_LT(ground, 1e6);
    const int w = gl_.width(), h = gl_.height();

    struct Case
    {
        const char* name;
        const char* fragmentLine; // null: the shipped fog
        bool fogged;
    };
    const Case cases[] = {
        {"shipped fog", nullptr, true},
        {"fragment stage without fog", "    gl_FragColor = vec4(colour.rgb * (1.0 + 0.5 * detail), colour.a);", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeNoiseShaders(dir.path(), "", nullptr, "float detail = ", "    float detail = 0.0;");
        if (c.fragmentLine) {
            std::ifstream in(dir.path() + "/noise_fragment.glsl");
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            const size_t at = text.find("    gl_FragColor = ");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, text.find('\n', at) - at, c.fragmentLine);
            std::ofstream(dir.path() + "/noise_fragment.glsl") << text;
        }
        GgTerrain::useNoise = true;
        ASSERT_TRUE(group_->initNoiseShader(dir.path()));
        look(airfieldLat, airfieldLon, ground + 300.0, 0.0, 12.0);
        settle(sky);
        const std::vector<uint8_t> withProgram = readFrame();
        GgTerrain::useNoise = false;
        renderFrame(sky, 0);
        const std::vector<uint8_t> fixed = readFrame();
        GgTerrain::useNoise = true;
        if (c.fogged)
            save(withProgram, "demo_terrain_noise_fog.png");

        // Mean colour of 16 x 16 blocks in both frames, and how far the ground is fogged.
        double worst = 0, sum = 0, fixedFogged = 0;
        int blocks = 0;
        for (int by = 0; by + 16 <= h; by += 16)
            for (int bx = 0; bx + 16 <= w; bx += 16) {
                double mean[2][3] = {};
                for (int y = by; y < by + 16; ++y)
                    for (int x = bx; x < bx + 16; ++x)
                        for (int k = 0; k < 3; ++k) {
                            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k);
                            mean[0][k] += withProgram[i] / 256.0;
                            mean[1][k] += fixed[i] / 256.0;
                        }
                double d = 0;
                for (int k = 0; k < 3; ++k)
                    d = std::max(d, std::fabs(mean[0][k] - mean[1][k]));
                worst = std::max(worst, d);
                sum += d;
                ++blocks;
                // Magenta over green: red and blue well above green.
                fixedFogged += (mean[1][0] + mean[1][2]) / 2 - mean[1][1] > 120 ? 1 : 0;
            }
        std::printf("%s: worst %.1f mean %.2f fogged blocks %.0f of %d\n", c.name, worst, sum / blocks,
                    fixedFogged, blocks);
        EXPECT_GT(fixedFogged, blocks / 8) << "the fog shows over the far ground";
        if (c.fogged) {
            EXPECT_LT(worst, 2.0); // the same fog, to the rounding
        } else {
            EXPECT_GT(worst, 40.0);
        }
    }
}

// ---- Without GL ----

TEST(TerrainBound, EnclosesEveryGridVertexAndFollowsTheRenderOrigin)
{
    BtkVec3d savedOrigin = Btk::renderOrigin;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    group->readerThread->threadLock().lock();
    ASSERT_TRUE(group->addTerrain(demoTerrain, 0, 0, 0));
    GgTerrain* area = group->areas[0].get();
    for (double alt : {500.0, 3000.0}) {
        SCOPED_TRACE(alt);
        geoToCartesian(airfieldLat, airfieldLon + alt * 1e-5, alt);
        GngCamera camera;
        group->cullTest(&camera, camera.view); // the traversal's first look at the group
        const GngBoundingSphere& sphere = area->getBound();
        BtkVec3d centre(sphere.centre[0], sphere.centre[1], sphere.centre[2]);
        double worst = 0;
        for (size_t i = 0; i < area->vertices.size(); ++i) {
            BtkVec3d p = area->vertexPosition(int(i)) - Btk::renderOrigin;
            worst = std::max(worst, (p - centre).length());
        }
        EXPECT_LE(worst, sphere.radius * (1 + 1e-6));
        EXPECT_GT(sphere.radius, 10000.0f);
        // The group's sphere holds the area's.
        const GngBoundingSphere& outer = group->getBound();
        BtkVec3d outerCentre(outer.centre[0], outer.centre[1], outer.centre[2]);
        EXPECT_LE((outerCentre - centre).length() + sphere.radius, outer.radius * (1 + 1e-6) + 1.0);
    }
    EXPECT_EQ(group->name(), "(TerrainGroup)");
    EXPECT_EQ(area->name(), "(Terrain)");
    ASSERT_EQ(group->childCount(), 1u);
    EXPECT_EQ(group->child(0), area);
    group->readerThread->threadLock().unlock();
    group.reset();
    Btk::renderOrigin = savedOrigin;
}

TEST(TerrainGeometryOnly, LoadsQueriesAndGoesWithoutAnyGLCall)
{
    GgTerrain::setGeometryOnly();
    GngGLRecorder recorder(false);
    recorder.start();
    {
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
        ASSERT_TRUE(group->addTerrain(demoTerrain, 0, 0, 0));
        EXPECT_FALSE(group->initNoiseShader());
        GgTinTile* tile = group->findTile(airfieldLat, airfieldLon, 1.0f, 1);
        ASSERT_NE(tile, nullptr);
        GgTerrainQuery query(1.0f);
        EXPECT_TRUE(group->querySurface(airfieldLat, airfieldLon, query));
        group->areas[0]->processFinishedRequest();
        group->areas[0]->cleanup();
    }
    recorder.stop();
    EXPECT_EQ(recorder.total(), 0) << recorder.listing();
    GgTerrain::texturesOn = false;
    GgTerrain::useForest = GgTerrain::useNoise = GgTerrain::useFbo = true;
}
