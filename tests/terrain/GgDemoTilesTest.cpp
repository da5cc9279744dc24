// The generated demo scenery's tile textures and airfield models, read through the
// terrain as the simulator reads them.
#include "engine/GngGLCalls.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTileModelList.h"
#include "terrain/GgTinTile.h"
#include "terrain/VntTileModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// The demo terrain opened without a running reader: the thread's lock is held for the whole life
// of this object, so what a test requests stays queued until the test loads it. A test has to
// check ok before it uses the area.
struct DemoArea
{
    DemoArea()
    {
        GgTerrain::texturesOn = true;
        thread = new GgDataReaderThread();
        // Locked before the area exists, so that none of its requests can be served behind the
        // test's back.
        thread->threadLock().lock(); // this test serves the requests itself
        area = new GgTerrain();
        ok = area->init(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", thread.get());
        // Needed before a tile loads its model list: the model test casts the tile models to
        // VntTileModel.
        area->tileModelFactory = new VntTileModelFactory();
    }
    ~DemoArea()
    {
        // The area goes while the lock is still held, so the thread cannot work on it as it is
        // torn down; the thread itself is released after this body.
        area.reset();
        thread->threadLock().unlock();
        GgTerrain::texturesOn = false;
    }
    BtkRefPtr<GgDataReaderThread> thread;
    BtkRefPtr<GgTerrain> area;
    bool ok = false;
};

} // namespace

TEST(DemoTiles, EveryLevelDownToTheTinTilesHasItsTextureAndTheRootIsPinned)
{
    DemoArea a;
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(a.area->hasTextures());
    // Half of the 256 texels that each level's texture is checked for below.
    EXPECT_EQ(a.area->textureHalfSize, 128.0);
    // No GL context is made here; the recorder takes the GL calls.
    GngGLRecorder recorder(false);
    recorder.start();
    GgTile* tile = a.area->rootTile();
    for (int level = 0; level < int(a.area->levels); ++level) {
        SCOPED_TRACE(level);
        ASSERT_NE(tile, nullptr);
        // The last level alone is TIN, which is what makes the cast to GgQuadTile further down
        // valid.
        EXPECT_EQ(tile->isTin(), level == int(a.area->levels) - 1);
        GgTexture* texture = tile->getTexture();
        // Asking for the texture only queues it; loadTextureNow then does the reader's work on
        // this thread.
        ASSERT_EQ(texture->state(), GgTexture::Requested) << texture->fileName();
        ASSERT_TRUE(a.area->dataReader()->loadTextureNow(tile));
        EXPECT_EQ(texture->state(), GgTexture::Loaded);
        EXPECT_EQ(texture->width, 256);
        EXPECT_EQ(texture->pinned, level == 0);
        // A 1 km TIN tile's 256 texels: fine enough for the ground 300 m below a glider.
        if (tile->isTin())
            EXPECT_EQ(tile->textureTileFor(1.0), tile);
        else
            tile = static_cast<GgQuadTile*>(tile)->getChild(3);
    }
}

TEST(DemoTiles, ModelListsPlaceTheAirfieldAndTheVillagesOnTheGround)
{
    DemoArea a;
    ASSERT_TRUE(a.ok);
    int placed = 0, listed = 0, hangars = 0;
    bool sockFound = false;
    for (int row = 0; row < a.area->rows; ++row)
        for (int column = 0; column < a.area->cols; ++column) {
            std::string list = GgTileModelList::fileName(*a.area, row, column);
            // A tile without a list has no models and is no failure.
            if (!std::ifstream(list).good())
                continue;
            std::string text = TempDir::read(list);
            // Counted from the raw text, independently of the loader, so that a model it drops
            // shows up as placed < listed.
            for (size_t at = text.find("model {"); at != std::string::npos; at = text.find("model {", at + 1))
                ++listed;
            for (size_t at = text.find("hangar.gng"); at != std::string::npos; at = text.find("hangar.gng", at + 1))
                ++hangars;
            // The middle of the tile, clear of the edges it shares with its neighbours.
            double lat = a.area->rowLatitude(row) + 0.5 * a.area->dlat;
            double lon = a.area->columnLongitude(column) + 0.5 * a.area->dlon;
            GgTile* leaf = a.area->rootTile()->findLeaf(lat, lon);
            ASSERT_TRUE(leaf && leaf->isTin());
            auto* tile = static_cast<GgTinTile*>(leaf);
            // An allowed error this large is met by the coarsest level. The ground height below is
            // asked for with the same value, so models and ground are compared at the same detail.
            a.area->loadLevelsForError(tile, 1e9f); // the first level brings the list
            for (const auto& model : tile->tileModels) {
                ++placed;
                auto* sock = static_cast<VntTileModel*>(model.get());
                // Both node lists must be filled in one and the same model for it to count as the
                // windsock.
                sockFound = sockFound || (!sock->windDirNodes.empty() && !sock->windStrNodes.empty());
                const BtkVec3d& p = model->position;
                // Positions are measured from the earth's centre, on a sphere of 6378000 m: a
                // length of 6378620 means a height of 620 m.
                double modelLat = std::atan2(p.z, std::hypot(p.x, p.y)) * 180 / M_PI;
                double modelLon = std::atan2(p.y, p.x) * 180 / M_PI;
                double ground = a.area->getElevation(modelLat, modelLon, 1e9f);
                EXPECT_NEAR(p.length() - 6378000.0, ground, 5.0); // set on the airfield's floor
            }
        }
    // Zero would equal zero here, so the next check is what rules out empty lists.
    EXPECT_EQ(placed, listed) << "every listed model loads";
    EXPECT_GT(placed, 40) << "two villages of houses";
    EXPECT_EQ(hangars, 2);
    EXPECT_TRUE(sockFound);
}
