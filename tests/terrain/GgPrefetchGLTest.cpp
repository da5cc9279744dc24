// The prefetch's textures under Mesa: the centre tile's picture (or its parent's when its
// own is missing or broken) uploaded and counted in the scene's texture manager, and the
// texture budget that stops the rings' textures.
// The terrain headers come before Qt's, whose "emit" macro they would otherwise meet.
#include "terrain/GgDataReader.h"
#include "terrain/GgTinTile.h"

#include "TerrainFixture.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngGLTextureCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageDdsIO.h"
#include "engine/GngScene.h"
#include "engine/GngTextureManager.h"
#include "support/GlTestContext.h"
#include "TerrainGLSupport.h"
#include "terrain/GgProgressCallback.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

namespace {
using terrain_gl::gl;
// DXT1 stores each block of 4 x 4 pixels in 8 bytes, so 16 blocks take 128 bytes.
constexpr int kTextureBytes = 16 * 16 / 2; // one 16 x 16 DXT1 level


// Counts the calls and ignores the fraction, since only the number of reports is checked here.
struct CountingProgress : GgProgressCallback
{
    int reports = 0;
    void progress(float) override { ++reports; }
};

// Tile textures switched on for the test's lifetime.
struct TexturesOn
{
    // The switch is process-wide. Turning it off in the destructor keeps textures out of later
    // tests, even when an ASSERT ends this one early.
    TexturesOn() { GgTerrain::texturesOn = true; }
    ~TexturesOn() { GgTerrain::texturesOn = false; }
};

// Must follow the path pattern in area.tex, with level, row and column in this order: (2, 1, 1)
// gives tex_2_1_1.dds.
std::string textureName(int level, int row, int column)
{
    return "tex_" + std::to_string(level) + "_" + std::to_string(row) + "_" + std::to_string(column) + ".dds";
}

// Format, size and level count are set before recalc() and allocate(), and the data is filled only
// once it has been allocated. An ASSERT here leaves this helper alone, so the calling test would
// go on.
void writeTexture(const TempDir& dir, const std::string& name)
{
    BtkRefPtr<GngImage> image = new GngImage();
    image->setFormat(GngImage::RGBA_DXT1);
    image->setWidth(16);
    image->setHeight(16);
    image->setMipLevels(1);
    image->recalc();
    ASSERT_TRUE(image->allocate());
    // The picture's content does not matter: the tests look at states and byte counts, not at
    // pixels.
    std::memset(image->getData(), 0x55, image->getBytes());
    BtkRefPtr<GngImageDdsIO> writer = new GngImageDdsIO(dir.file(name));
    ASSERT_TRUE(writer->save(*image));
}

// A 4 x 4 area (levels 0 to 2) with a texture list; pictures as each test writes them.
std::string writeTexturedArea(const TempDir& dir)
{
    // Four cells a side need three levels, as 1 << 2 = 4. The tiles with TIN data are those of
    // level 2.
    fixture::GridShape g;
    g.rows = g.cols = 4;
    g.levels = 3;
    std::string base = fixture::writeArea(dir, g, fixture::TinShape());
    dir.write("area.tex", "path = tex_%d_%d_%d.dds\nformat = DXT1\nsize = 16\n");
    return base;
}

BtkRefPtr<GngCamera> camera()
{
    BtkRefPtr<GngCamera> c = new GngCamera();
    c->setViewport(0, 0, 1000, 1000);
    c->setPerspective(60.0f, 1.0f, 1.0f, 20000.0f);
    return c;
}

// The middle of the cell: 47 + 1.5 * 0.01 = 47.015 and 10 + 1.5 * 0.015 = 10.0225.
constexpr double centreLat = 47.015, centreLon = 10.0225; // cell (1, 1)
} // namespace

// Shows the fallback from a tile to its parent. A picture that cannot be read ends in the same
// state as one that does not exist, and either way exactly one texture is uploaded.
TEST(PrefetchTextures, RadiusZeroLoadsTheCentreTileAndItsTexture)
{
    ASSERT_TRUE(gl().context->valid());
    TexturesOn textures;
    struct Case
    {
        const char* what;
        bool ownPicture, ownBroken;
        int ownState, parentState; // GgTexture states afterwards; -1 no texture object
    };
    const Case cases[] = {
        {"own picture", true, false, GgTexture::Loaded, -1},
        {"no own picture: the parent's", false, false, GgTexture::Missing, GgTexture::Loaded},
        {"broken own picture: the parent's", true, true, GgTexture::Missing, GgTexture::Loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string base = writeTexturedArea(dir);
        // Halving row and column gives the parent, so cell (1, 1) of level 2 lies in (0, 0) of
        // level 1. Its picture is there in every case, so that an unused parent is a choice and
        // not a lack.
        writeTexture(dir, textureName(1, 0, 0)); // the parent of cell (1, 1)
        if (c.ownBroken)
            dir.write(textureName(2, 1, 1), "DDS broken");
        else if (c.ownPicture)
            writeTexture(dir, textureName(2, 1, 1));
        GngScene scene;
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup(&scene);
        ASSERT_TRUE(group->addTerrain(base, 0, 0, 0));
        CountingProgress progress;
        BtkRefPtr<GngCamera> view = camera();
        // Both budgets are far above what one tile needs, so only the radius of 0 limits the load.
        GgTinTile* tile = group->prefetchArea(centreLat, centreLon, 20000000, 16000000, 0.0, view.get(), &progress);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->loadedLevel, 2);
        // One report at the start and one after the centre tile.
        EXPECT_EQ(progress.reports, 2);
        ASSERT_TRUE(tile->texture);
        EXPECT_EQ(tile->texture->state(), c.ownState);
        GgTile* parent = tile->parentTile();
        // When the tile's own picture loads, the parent is not even given a texture object.
        EXPECT_EQ(parent->texture ? parent->texture->state() : -1, c.parentState);
        // 128 bytes, one texture: the failed attempt must not be counted in the manager.
        EXPECT_EQ(scene.textureManager()->usedBytes, kTextureBytes);
        GgTile* loaded = c.ownState == GgTexture::Loaded ? static_cast<GgTile*>(tile) : parent;
        // GL never hands out 0 as a texture name, so any other value shows that the upload took
        // place.
        EXPECT_NE(loaded->texture->glName, 0u);
        GgTerrain* area = group->areas[0].get();
        for (GgTinTile* other : area->tinTiles) {
            // Entries are null where a cell has no tile. A loadedLevel below 0 means that no level
            // has been loaded.
            if (other && other != tile) {
                EXPECT_LT(other->loadedLevel, 0) << "no ring with radius 0";
            }
        }
        EXPECT_EQ(int(GngGLCalls::getError()), GL_NO_ERROR);
    }
}

// The centre's texture is loaded whatever the budget: its 128 bytes already exceed a budget of 1,
// and the rings then get none. With 16000000 the centre and the eight tiles around it all load, 9
// * 128 = 1152 bytes.
TEST(PrefetchTextures, RingTexturesStopAtTheTextureBudget)
{
    ASSERT_TRUE(gl().context->valid());
    TexturesOn textures;
    struct Case
    {
        int32_t budget; // bytes
        int loaded;     // tile textures in the end
    };
    for (const Case& c : {Case{1, 1}, Case{16000000, 9}}) {
        SCOPED_TRACE(c.budget);
        TempDir dir;
        std::string base = writeTexturedArea(dir);
        // All sixteen tiles get a picture, so a missing texture is due to the budget or the radius
        // and not to a missing file.
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                writeTexture(dir, textureName(2, r, col));
        GngScene scene;
        BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup(&scene);
        ASSERT_TRUE(group->addTerrain(base, 0, 0, 0));
        BtkRefPtr<GngCamera> view = camera();
        // The geometry budget is INT_MAX so that it cannot end the rings before the texture budget
        // does. A radius of 2000 m gives one ring.
        ASSERT_NE(group->prefetchArea(centreLat, centreLon, INT_MAX, c.budget, 2000.0, view.get(), nullptr), nullptr);
        int loaded = 0;
        for (GgTinTile* tile : group->areas[0]->tinTiles)
            if (tile && tile->texture && tile->texture->state() == GgTexture::Loaded)
                ++loaded;
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(scene.textureManager()->usedBytes, c.loaded * kTextureBytes);
    }
}
