// The demo scenery at noon from 500 m above the airfield: sky dome, sun and forest (trees
// lifted onto the terrain's elevations), drawn under Mesa and saved as a picture in the
// build tree ("demo_noon.png"). The terrain's own surface is not drawn here.
// The terrain headers come before Qt's, whose "emit" macro they would otherwise meet.
#include "terrain/GgDataReader.h"
#include "terrain/GgTinTile.h"

#include "ForestFixture.h"
#include "base/BtkMath.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "support/GlTestContext.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgSky.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"
#include "terrain/GgTreeElevRequest.h"
#include "terrain/GgTreeTile.h"
#include "terrain/VntSun.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double degToRad = M_PI / 180.0;
const std::string dataDir = std::string(VT_BINARY_DIR) + "/data";
// The airfield of the demo terrain: 10 km north of 47.0 N, about 12.5 km east of 10.0 E.
constexpr double airfieldLat = 47.0 + 10.0 / 111.1949;
constexpr double airfieldLon = 10.0 + 12.4849 / (111.1949 * 0.67995);

// Trees of the TIN tiles around a point, placed, lifted onto the terrain and ready.
std::vector<BtkRefPtr<GgTreeTile>> treesAround(GgForestGen& forest, GgTerrainGroup& group, double lat, double lon,
                                               int ring)
{
    std::vector<BtkRefPtr<GgTreeTile>> all;
    GgTerrain* area = group.areas[0].get();
    BtkRandom random(3);
    for (int i = -ring; i <= ring; ++i)
        for (int j = -ring; j <= ring; ++j) {
            GgTinTile* tin = group.findTile(lat + i * area->dlat, lon + j * area->dlon, 1.0f, 0);
            if (!tin)
                continue;
            std::vector<BtkRefPtr<GgTreeTile>> tiles;
            GgTreeTile::loadForestData(forest, *tin, tiles);
            for (const auto& tile : tiles) {
                tile->generate(random);
                tile->computeCentre();
                for (size_t k = 0; k < tile->groups.size(); ++k) {
                    BtkRefPtr<GgTreeElevRequest> request = new GgTreeElevRequest(tin, tile.get(), int32_t(k));
                    const auto& trees = tile->groups[k].instances;
                    for (const auto& tree : trees)
                        request->points.push_back(
                            {tile->lon0 + tree.lonFraction * (tile->lon1 - tile->lon0) / 65535.0,
                             tile->lat0 + tree.latFraction * (tile->lat1 - tile->lat0) / 65535.0, 0.0});
                    request->execute(*area->dataReader());
                    request->apply();
                }
                tile->elevGroups = int32_t(tile->groups.size()) - 1;
                tile->elevLevel = 127;
                all.push_back(tile);
            }
        }
    return all;
}

void savePicture(const GlTestContext& gl, const std::string& path)
{
    QImage image(gl.width(), gl.height(), QImage::Format_RGBA8888);
    glFinish();
    glReadPixels(0, 0, gl.width(), gl.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    image.mirrored(false, true).save(QString::fromStdString(path));
}
} // namespace

TEST(DemoScene, NoonOverTheAirfieldWithSkySunAndForest)
{
    GlTestContext gl(640, 480);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    BtkVec3d savedOrigin = Btk::renderOrigin, savedEye = GgTerrain::eyePoint;
    std::string savedShaders = GgForestGen::shaderDir;
    GgForestGen::shaderDir = dataDir + "/shaders";

    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    group->readerThread->threadLock().lock();
    ASSERT_TRUE(group->addTerrain(dataDir + "/scenery/demo/terrain", 0, 0, 0));
    GgTerrain* area = group->areas[0].get();
    double ground = group->getElevation(airfieldLat, airfieldLon, 1.0f);
    ASSERT_LT(ground, 2000.0);

    GgSky sky;
    ASSERT_TRUE(sky.init(&scene, 32, 16, 19000.0));
    sky.setSunPosition(airfieldLat, 0.0, 172, 12.0);
    BtkRefPtr<VntSun> sun = new VntSun(&scene);
    ASSERT_TRUE(sun->init(dataDir + "/textures/sun.tif", 18900.0f, 8000.0f));
    GngVec4f sunColour;
    sky.getSunColor(sunColour);
    for (int c = 0; c < 3; ++c)
        sunColour[c] = std::min(1.0f, sunColour[c] + 0.5f);
    const float sunDirection[3] = {float(sky.sunVector[0]), float(sky.sunVector[1]), float(sky.sunVector[2])};
    sun->update(sunDirection, sunColour);

    GgForestGen forest(area);
    ASSERT_TRUE(forest.initFromDirectory(&scene, dataDir + "/scenery/demo/forest/"));
    area->dataReader()->forestGenerator = &forest;
    std::vector<BtkRefPtr<GgTreeTile>> tiles = treesAround(forest, *group, airfieldLat, airfieldLon, 2);
    ASSERT_FALSE(tiles.empty());

    // The eye 500 m above the airfield, looking south (towards the sun) 22 deg up with a
    // wide view, so the noon sun (about 66 deg up) and the forest below the horizon both
    // show.
    geoToCartesian(airfieldLat, airfieldLon, ground + 500.0);
    GgTerrain::eyePoint = Btk::renderOrigin;
    GngMatrix localFrame;
    localFrame.makeLocalFrame(airfieldLat, airfieldLon);
    double heading = 180.0 * degToRad, pitch = 22.0 * degToRad;
    GngVec3f forward(float(std::cos(heading) * std::cos(pitch)), float(std::sin(heading) * std::cos(pitch)),
                     float(-std::sin(pitch)));
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setViewport(0, 0, gl.width(), gl.height());
    camera->setPerspective(95.0f, float(gl.width()) / gl.height(), 1.0f, 20100.0f);
    camera->lookAt(GngVec3f(0, 0, 0), forward, GngVec3f(0, 0, -1)); // north-east-down view
    GngMatrix skyView = camera->view;

    scene.frameNumber = 1; // a fresh frame: no visibility verdicts cached yet
    GngGLCalls::clearColor(0, 0, 0, 1);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->apply();
    {
        GngRenderVisitor visitor(camera.get(), skyView);
        sky.domeGroup->accept(visitor);
        sun->accept(visitor);
        visitor.renderBins();
    }
    // The world: earth axes relative to the eye, turned into the local frame first.
    GngMatrix worldView;
    worldView.multiply(skyView, localFrame);
    camera->view = worldView;
    camera->apply();
    forest.drawList = tiles;
    GgForestGen::modelsDrawn = GgForestGen::billboardsDrawn = 0;
    forest.draw(camera.get(), worldView);
    EXPECT_GT(GgForestGen::modelsDrawn + GgForestGen::billboardsDrawn, 1000);
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);

    std::string path = std::string(VT_BINARY_DIR) + "/demo_noon.png";
    savePicture(gl, path);
    std::array<uint8_t, 4> top = gl.pixel(60, 380);
    EXPECT_GT(top[2], top[0]) << "a blue noon sky above";
    std::array<uint8_t, 4> sunPixel = gl.pixel(320, 450);
    EXPECT_GT(sunPixel[0], 240) << "the sun near the top of the view";
    EXPECT_GT(sunPixel[1], 230);
    QImage saved(QString::fromStdString(path));
    EXPECT_EQ(saved.width(), 640);

    area->dataReader()->forestGenerator = nullptr;
    tiles.clear();
    forest.drawList.clear();
    group->readerThread->threadLock().unlock();
    group.reset();
    Btk::renderOrigin = savedOrigin;
    GgTerrain::eyePoint = savedEye;
    GgForestGen::shaderDir = savedShaders;
}
