// The demo airfield's hangar and windsock, placed by the scenery's tile-model lists,
// drawn on a patch of ground textured with the tile texture the terrain chooses there,
// in an east wind. Saved as a picture in the build tree.
#include "base/BtkLayerWind.h"
#include "base/BtkMath.h"
#include "base/BtkSimContext.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "engine/GngTexUnit.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTileModelList.h"
#include "terrain/GgTinTile.h"
#include "terrain/VntTileModel.h"

// Qt last: its "emit" macro would meet the terrain headers.
#include "support/GlTestContext.h"
#include "TerrainGLSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {
using terrain_gl::EastWind;

constexpr double kDegToRad = M_PI / 180.0;


BtkVec3d latLonOf(const BtkVec3d& p)
{
    return BtkVec3d(std::atan2(p.z, std::hypot(p.x, p.y)) / kDegToRad, std::atan2(p.y, p.x) / kDegToRad, 0);
}

} // namespace

TEST(AirfieldModels, HangarAndWindsockStandOnTheTexturedAirfield)
{
    GlTestContext gl(320, 240);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    BtkVec3d savedOrigin = Btk::renderOrigin;
    GgTerrain::texturesOn = true;
    EastWind wind;

    BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
    thread->threadLock().lock();
    BtkRefPtr<GgTerrain> area = new GgTerrain();
    ASSERT_TRUE(area->init(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", thread.get()));
    area->setScene(&scene);
    area->tileModelFactory = new VntTileModelFactory();

    // The windsock's cell: load its first level, which brings the models.
    std::vector<BtkRefPtr<GgTileModel>> models;
    for (int row = 0; row < area->rows && models.empty(); ++row)
        for (int column = 0; column < area->cols; ++column) {
            GgTile* leaf = area->rootTile()->findLeaf(area->rowLatitude(row) + 0.5 * area->dlat,
                                                      area->columnLongitude(column) + 0.5 * area->dlon);
            auto* tin = leaf && leaf->isTin() ? static_cast<GgTinTile*>(leaf) : nullptr;
            if (!tin || !std::ifstream(GgTileModelList::fileName(*area, row, column)).good())
                continue;
            area->loadLevelsForError(tin, 1e9f);
            models.insert(models.end(), tin->tileModels.begin(), tin->tileModels.end());
        }
    ASSERT_FALSE(models.empty());
    BtkVec3d at = latLonOf(models[0]->position);
    double ground = area->getElevation(at.x, at.y, 1e9f);

    // The ground's texture: the tile's own level has none, so an ancestor's is used.
    GgTile* leaf = area->rootTile()->findLeaf(at.x, at.y);
    GgTile* textured = leaf->textureTileFor(4.0);
    for (GgTile* t = textured; t; t = t->parentTile())
        area->dataReader()->loadTextureNow(t);
    textured = leaf->textureTileFor(4.0);
    ASSERT_EQ(textured->texture->state(), GgTexture::Loaded);

    // Eye 60 m south-west of the first model, 15 m above the ground, looking at it.
    double eyeLat = at.x - 45.0 / 111195.0, eyeLon = at.y - 45.0 / (111195.0 * std::cos(at.x * kDegToRad));
    geoToCartesian(eyeLat, eyeLon, ground + 15.0);
    GngMatrix localFrame;
    localFrame.makeLocalFrame(eyeLat, eyeLon);
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setViewport(0, 0, gl.width(), gl.height());
    camera->setPerspective(60.0f, float(gl.width()) / gl.height(), 0.5f, 20100.0f);
    camera->lookAt(BtkVec3f(0, 0, 0), BtkVec3f(45, 45, 15), BtkVec3f(0, 0, -1));
    GngMatrix view;
    view.multiply(camera->view, localFrame);
    camera->view = view;

    GngGLCalls::clearColor(0.55f, 0.7f, 0.9f, 1);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera->apply();
    glEnable(GL_DEPTH_TEST);

    // A 400 m ground square under the models with the chosen tile texture.
    GngTexUnit unit;
    glEnable(GL_TEXTURE_2D);
    textured->texture->apply(unit);
    glColor3f(1, 1, 1);
    double lat0 = textured->firstLat(), lat1 = textured->lastLat(), lon0 = textured->firstLon(),
           lon1 = textured->lastLon();
    glBegin(GL_QUADS);
    const double corner[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corner) {
        double lat = at.x + c[0] * 200.0 / 111195.0, lon = at.y + c[1] * 200.0 / (111195.0 * std::cos(at.x * kDegToRad));
        BtkVec3d p;
        double r = 6378000.0 + ground;
        p = BtkVec3d(r * std::cos(lat * kDegToRad) * std::cos(lon * kDegToRad),
                     r * std::cos(lat * kDegToRad) * std::sin(lon * kDegToRad), r * std::sin(lat * kDegToRad)) -
            Btk::renderOrigin;
        glTexCoord2d((lon - lon0) / (lon1 - lon0), (lat - lat0) / (lat1 - lat0));
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    GngGLCalls::bindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    unit.texture.reset();
    scene.stateManager()->forgetUnit0Texture();

    // A sun over the viewer's shoulder (light 0 in eye space, set under the identity).
    const GLfloat sunFromEye[4] = {0.3f, 0.6f, 1.0f, 0.0f};
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::lightfv(GL_LIGHT0, GL_POSITION, sunFromEye);
    GngGLCalls::popMatrix();
    glEnable(GL_LIGHT0);

    GngGLRecorder recorder;
    recorder.start();
    for (int frame = 1; frame <= 50; ++frame) {
        scene.frameNumber = frame; // fresh visibility verdicts each frame
        for (const auto& model : models)
            model->render(camera.get(), view, Btk::renderOrigin, frame);
    }
    recorder.stop();
    EXPECT_EQ(recorder.count("glPushMatrix"), int(50 * models.size()));
    EXPECT_GT(recorder.count("glDrawElements") + recorder.count("glDrawArrays") + recorder.count("glCallList"), 0);

    std::string path = std::string(VT_BINARY_DIR) + "/demo_airfield_models.png";
    gl.saveFrame(path);
    std::array<uint8_t, 4> centre = gl.pixel(gl.width() / 2, gl.height() / 2);
    std::array<uint8_t, 4> ground4 = gl.pixel(gl.width() / 2, 10);
    EXPECT_FALSE(centre[0] == 140 && centre[1] == 178 && centre[2] == 229) << "nothing drawn at the centre";
    EXPECT_GT(int(ground4[1]), int(ground4[2])) << "the ground is green below";

    glDisable(GL_LIGHT0);
    area.reset();
    thread->threadLock().unlock();
    GgTerrain::texturesOn = false;
    Btk::renderOrigin = savedOrigin;
}
