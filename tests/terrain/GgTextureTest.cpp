/*
 * Follows a tile's texture from the request for its file, through reading and upload, to unloading
 * and asking again. A tile asks for its texture when it is wanted, the area's reader holds the
 * request, and applying the finished request makes the texture loaded or missing. Until then a
 * loaded ancestor's texture stands in. The tests run the reader's steps by hand on their own
 * thread and count GL calls with a recorder, so they need no GL context. The switch for textures
 * is static and must be on while a test's area is in use.
 */
#include "TerrainFixture.h"
#include "engine/GngGLCalls.h"
#include "engine/GngImage.h"
#include "engine/GngImageDdsIO.h"
#include "engine/GngScene.h"
#include "engine/GngTextureManager.h"
#include "engine/GngTexUnit.h"
#include "terrain/GgDataRequest.h"
#include "terrain/GgDataReader.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTexture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A grid-only area of 16 x 16 cells and five levels (quad tiles at levels 0 to 3) with a
// texture list of 512-texel tiles; texture files exist only where a test writes them.
struct TexturedArea
{
    // The grid and the list are written before init, which reads them. The caller has to check ok,
    // because a constructor cannot use a fatal assertion.
    explicit TexturedArea(const std::string& pattern = "tiles/tex_%d_%03d_%03d.dds")
    {
        GgTerrain::texturesOn = true;
        fixture::GridShape g;
        g.rows = g.cols = 16, g.levels = 5;
        dir.write("area.grd", fixture::gridFile(g).data);
        dir.write("area.tex", "path = " + pattern + "\nformat = DXT1\nsize = 512\n");
        std::filesystem::create_directories(dir.file("tiles"));
        area = new GgTerrain();
        ok = area->init(dir.file("area"), nullptr);
    }
    ~TexturedArea() { GgTerrain::texturesOn = false; }
    // The tile of a level on the path towards the south-west corner.
    GgTile* tileAt(int level) const
    {
        // Child 0 is the south-west quarter, so the path stays at row 0 and column 0 on each
        // level. The cast needs a quad tile at each step down, which holds as far as level 3 in
        // this area.
        GgTile* t = area->rootTile();
        for (int l = 0; l < level; ++l)
            t = static_cast<GgQuadTile*>(t)->getChild(0);
        return t;
    }
    std::string textureFile(const GgTile* t) const
    {
        char name[64];
        // This repeats the default pattern, so the helper gives the right path only for areas
        // built without a pattern of their own.
        std::snprintf(name, sizeof name, "tiles/tex_%d_%03d_%03d.dds", t->level, t->row, t->column);
        return dir.file(name);
    }
    // The one-byte content is enough for tests that need the file to exist, but it cannot be read
    // as a picture. TempDir::write takes a path below its folder, so the folder and the slash are
    // cut off.
    void writeTextureFile(const GgTile* t) const { dir.write(textureFile(t).substr(dir.path().size() + 1), "x"); }
    // A real 8 x 8 DXT1 picture for the tile.
    void writeTexturePicture(const GgTile* t) const
    {
        GngImage image;
        image.setFormat(GngImage::RGBA_DXT1);
        image.setWidth(8);
        image.setHeight(8);
        // The byte count that allocate and the fill rely on follows from format, width and height,
        // so recalc comes after those are set.
        image.recalc();
        ASSERT_TRUE(image.allocate());
        std::fill(image.getData(), image.getData() + image.getBytes(), uint8_t(0x11));
        BtkRefPtr<GngImageDdsIO> writer = new GngImageDdsIO(textureFile(t));
        ASSERT_TRUE(writer->save(image));
    }
    // Sets the state without a file, a request or an upload, for tests that look only at which
    // texture is chosen.
    static void markLoaded(GgTile* t)
    {
        if (!t->texture)
            t->texture = new GgTexture(t);
        t->texture->setState(GgTexture::Loaded);
    }
    // Declared before the area, so the folder is still there when the area is released.
    TempDir dir;
    BtkRefPtr<GgTerrain> area;
    bool ok = false;
};

} // namespace

TEST(TileTexture, ChoiceMovesUpWhileTheTextureHasMoreTexelsThanThePixels)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    // Half of the list's 512 texels; the choice below compares this number with the pixels across
    // half the tile.
    ASSERT_EQ(a.area->textureHalfSize, 256.0);
    GgTile* tile = a.tileAt(3);
    // With the whole chain loaded, the choice depends on size alone and not on which texture
    // happens to be there.
    for (GgTile* t = tile; t; t = t->parentTile())
        TexturedArea::markLoaded(t);
    // n = 2^(L - level - 1) x halfSpacing x texScale / pixelSize; for a level-3 tile of a
    // five-level area 2 x halfSpacing / pixelSize.
    struct Case
    {
        double n;        // screen pixels across half the tile
        int chosenLevel; // level of the tile whose texture is used
    };
    const Case cases[] = {
        {100, 1}, // 256 > 100, 128 > 100, 64: the grandparent
        {300, 3}, // 256 <= 300: its own
        {200, 2}, // 256 > 200, 128: the parent
        {10, 0},  // up to the root, and no further
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // The formula solved for the pixel size: with n = 100 it is halfSpacing / 50, and 2 x
        // halfSpacing divided by that gives 100 again.
        double pixelSize = 2.0 * a.area->halfSpacing / c.n;
        EXPECT_EQ(tile->textureTileFor(pixelSize)->level, c.chosenLevel);
    }
}

TEST(TileTexture, LevelZeroTileAlwaysUsesItsOwnTexture)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    GgTile* root = a.area->rootTile();
    // A tiny pixel size means a tile that is huge on the screen, a large one a tile of almost no
    // pixels. The second would call for a coarser texture, but the root has no parent to move to.
    EXPECT_EQ(root->textureTileFor(1e-6), root);
    EXPECT_EQ(root->textureTileFor(1e6), root);
}

TEST(TileTexture, MissingTextureMakesTheParentAskForItsOwn)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    GgTile* tile = a.tileAt(3);
    GgTile* parent = tile->parentTile();
    a.writeTextureFile(parent);
    // The checks compare with this count, so requests queued while the area was set up do not
    // matter.
    int before = a.area->dataReader()->numIntakeRequests();

    // No file for the tile: missing; its parent's file exists: requested. Nothing is
    // loaded yet anywhere, so the walk ends at the root.
    EXPECT_EQ(GgTile::nearestLoadedTexture(tile), a.area->rootTile());
    EXPECT_EQ(tile->texture->state(), GgTexture::Missing);
    ASSERT_TRUE(parent->texture);
    EXPECT_EQ(parent->texture->state(), GgTexture::Requested);
    EXPECT_EQ(parent->textureState, GgTile::TextureRequested); // the tile's deletion test sees it
    EXPECT_FALSE(parent->canDelete());
    // Only the parent's request is new: the missing tile queued none, and neither did the
    // ancestors above the parent.
    EXPECT_EQ(a.area->dataReader()->numIntakeRequests(), before + 1);
}

TEST(TileTexture, TextureOnItsWayLetsAncestorsBridgeWithoutAskingThem)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    GgTile* tile = a.tileAt(3);
    a.writeTextureFile(tile);
    TexturedArea::markLoaded(a.tileAt(1));

    // The tile's own file exists, so its request is queued and the walk just looks for something
    // to draw meanwhile. It passes the parent, which has no texture object, and stops at level 1.
    EXPECT_EQ(GgTile::nearestLoadedTexture(tile), a.tileAt(1));
    EXPECT_EQ(tile->texture->state(), GgTexture::Requested);
    EXPECT_FALSE(tile->parentTile()->texture); // the parent was not asked
}

TEST(TileTexture, UnloadedTextureIsAskedForAgainAndAncestorBridges)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    GgTile* tile = a.tileAt(2);
    TexturedArea::markLoaded(tile);
    TexturedArea::markLoaded(tile->parentTile());
    tile->texture->glName = 7; // as if uploaded
    int before = a.area->dataReader()->numIntakeRequests();

    ASSERT_TRUE(tile->texture->unload());
    EXPECT_EQ(tile->texture->state(), GgTexture::NotLoaded);
    // At this pixel size the tile would use its own texture, so getting the parent shows the
    // bridging. The same call also queues the request again. No file was written for the tile, yet
    // a texture that was loaded before goes back to requested and not to missing.
    EXPECT_EQ(tile->textureTileFor(1e-6), tile->parentTile());
    EXPECT_EQ(tile->texture->state(), GgTexture::Requested);
    EXPECT_EQ(a.area->dataReader()->numIntakeRequests(), before + 1);
}

TEST(TileTexture, RootTextureIsPinnedAndOnlyALoadedTextureUnloads)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    // Nobody asked for this texture; the root has it as soon as the area is initialised.
    GgTexture* root = a.area->rootTile()->texture.get();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->pinned);
    root->setState(GgTexture::Loaded);
    root->glName = 3;
    // The state alone would allow unloading here; pinning refuses it. The second texture is the
    // opposite case: not pinned, but refused because it is still requested.
    EXPECT_FALSE(root->unload());
    EXPECT_EQ(root->state(), GgTexture::Loaded);

    GgTexture requested(a.tileAt(1));
    requested.setState(GgTexture::Requested);
    EXPECT_FALSE(requested.unload());
}

TEST(TileTexture, FileNameFollowsThePatternBelowTheSceneryFolder)
{
    struct Case
    {
        std::string pattern;
        std::string expected; // relative to the scenery folder; empty: refused
    };
    // The tile is at level 2, row 0, column 0, which gives 2_000_000. Hexadecimal, octal and
    // unsigned conversions work as well. A path that climbs out of the scenery folder or starts at
    // the root of the file system gives an empty name.
    const Case cases[] = {
        {"tiles/tex_%d_%03d_%03d.dds", "tiles/tex_2_000_000.dds"},
        {"t%x-%o-%u.dds", "t2-0-0.dds"},
        {"../outside/tex_%d_%d_%d.dds", ""},
        {"/tmp/tex_%d_%d_%d.dds", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        TexturedArea a(c.pattern);
        ASSERT_TRUE(a.ok);
        GgTexture texture(a.tileAt(2));
        std::string expected = c.expected.empty() ? "" : a.dir.file(c.expected);
        EXPECT_EQ(texture.fileName(), expected);
        // A changed pattern shows whether the name is formed again; the first result has to stay,
        // also when it was the empty, refused one.
        a.area->texturePath = "changed_%d_%d_%d";
        EXPECT_EQ(texture.fileName(), expected); // formed once and kept
    }
}

TEST(TileTexture, ApplyBindsOnlyALoadedTextureAndOnlyWhenTheUnitHoldsAnother)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    // Held by a counted reference because the unit keeps one of its own to the texture it last
    // bound.
    BtkRefPtr<GgTexture> held = new GgTexture(a.tileAt(1));
    GgTexture& texture = *held;
    GngTexUnit unit;
    GngGLRecorder recorder(false);
    recorder.start();

    texture.setState(GgTexture::Requested);
    texture.apply(unit);
    // A texture that is not loaded still costs one bind call, but the unit does not record it as
    // its texture.
    EXPECT_EQ(recorder.count("glBindTexture"), 1);
    EXPECT_FALSE(unit.texture);

    texture.glName = 5;
    texture.setState(GgTexture::Loaded);
    texture.apply(unit);
    texture.apply(unit);
    // One bind from the requested state and one from the first apply after loading. The second
    // apply finds the texture already in the unit and adds none.
    EXPECT_EQ(recorder.count("glBindTexture"), 2);
    EXPECT_EQ(unit.texture.get(), &texture);
    unit.texture.reset();
}

TEST(TileTexture, LoadingAtOnceUploadsThePictureOrMarksTheTextureMissing)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    GgTile* good = a.tileAt(1);
    GgTile* broken = a.tileAt(2);
    a.writeTexturePicture(good);
    a.writeTextureFile(broken); // not a picture
    GngGLRecorder recorder(false);
    recorder.start();
    GgDataReader* reader = a.area->dataReader();

    EXPECT_FALSE(reader->loadTextureNow(good)); // nothing requested yet
    // getTexture creates the texture object and queues the request that loadTextureNow takes back
    // below.
    ASSERT_EQ(good->getTexture()->state(), GgTexture::Requested);
    ASSERT_EQ(broken->getTexture()->state(), GgTexture::Requested);
    EXPECT_TRUE(reader->loadTextureNow(good));
    // True means that a request was found and carried out, not that the picture was good; the
    // state tells that.
    EXPECT_TRUE(reader->loadTextureNow(broken));
    EXPECT_EQ(good->texture->state(), GgTexture::Loaded);
    // 8 x 8 texels are 2 x 2 blocks of 4 x 4, and a DXT1 block takes 8 bytes: 4 x 8 = 32.
    EXPECT_EQ(good->texture->bytes, 32); // four 8-byte blocks
    EXPECT_EQ(recorder.count("glCompressedTexImage2D"), 1);
    EXPECT_EQ(broken->texture->state(), GgTexture::Missing);
    EXPECT_EQ(good->textureState, GgTile::TextureLoaded); // the deletion test sees it
    EXPECT_FALSE(reader->loadTextureNow(good)); // taken back already
}

TEST(TileTexture, FinishedRequestIsAppliedOnlyWithTexturesOn)
{
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    GgTile* tile = a.tileAt(1);
    a.writeTexturePicture(tile);
    ASSERT_EQ(tile->getTexture()->state(), GgTexture::Requested);
    // Taking the request back lets the test run reading and applying as separate steps and look at
    // the state between them.
    BtkRefPtr<GgTexDataRequest> request = a.area->dataReader()->takeTextureRequest(tile);
    ASSERT_TRUE(request);
    request->execute(*a.area->dataReader());
    ASSERT_TRUE(request->image);
    GngGLRecorder recorder(false);
    recorder.start();

    GgTerrain::texturesOn = false;
    a.area->applyTextureRequest(request.get());
    // With textures off the request is left unapplied and the texture stays requested, so the same
    // request can still be applied once the switch is on.
    EXPECT_EQ(tile->texture->state(), GgTexture::Requested);
    GgTerrain::texturesOn = true;
    a.area->applyTextureRequest(request.get());
    EXPECT_EQ(tile->texture->state(), GgTexture::Loaded);

    // A request whose picture could not be read makes the texture missing.
    GgTile* other = a.tileAt(2);
    // The texture object is put in place by hand, so its state is set without a request in the
    // reader's queue.
    other->texture = new GgTexture(other);
    other->texture->setState(GgTexture::Requested);
    BtkRefPtr<GgTexDataRequest> empty = new GgTexDataRequest(other);
    empty->execute(*a.area->dataReader());
    // An unreadable picture does not fail the request; it succeeds without an image, and applying
    // it is what marks the texture missing.
    EXPECT_EQ(empty->status, GgDataRequest::Succeeded);
    a.area->applyTextureRequest(empty.get());
    EXPECT_EQ(other->texture->state(), GgTexture::Missing);

    // No texture object: the request fails on the reader thread.
    BtkRefPtr<GgTexDataRequest> orphan = new GgTexDataRequest(a.tileAt(3));
    orphan->execute(*a.area->dataReader());
    EXPECT_EQ(orphan->status, GgDataRequest::Failed);
}

TEST(TileTexture, TextureManagerUnloadsTheLeastRecentlyUsedAndTheTileAsksAgain)
{
    // Declared before the area so that it outlives it: the area and its textures work with the
    // scene's texture manager.
    GngScene scene;
    TexturedArea a;
    ASSERT_TRUE(a.ok);
    a.area->setScene(&scene);
    GngTextureManager& manager = *scene.textureManager();
    GgTile* older = a.tileAt(1);
    GgTile* newer = static_cast<GgQuadTile*>(a.area->rootTile())->getChild(1);
    GngGLRecorder recorder(false);
    recorder.start();
    for (GgTile* t : {older, newer}) {
        a.writeTexturePicture(t);
        ASSERT_EQ(t->getTexture()->state(), GgTexture::Requested);
        ASSERT_TRUE(a.area->dataReader()->loadTextureNow(t));
    }
    EXPECT_EQ(manager.usedBytes, 64);
    GngTexUnit unit;
    // Applying the texture marks it as used, so the older one, loaded first and never applied, is
    // the least recently used.
    newer->texture->apply(unit); // the newer one was drawn last
    unit.texture.reset();

    // 64 bytes are over the budget of 40, so cleanup has work to do. It unloads until 40 x 0.8 =
    // 32 bytes are left, which one 32-byte texture achieves, and the newer one stays.
    manager.budget = 40;
    manager.fraction = 0.8f; // down to 32 bytes: one of the two goes
    manager.cleanup();
    EXPECT_EQ(older->texture->state(), GgTexture::NotLoaded);
    EXPECT_EQ(newer->texture->state(), GgTexture::Loaded);
    EXPECT_EQ(manager.usedBytes, 32);
    // Unloading keeps the texture object, so the tile's next use of it simply queues a new
    // request.
    EXPECT_EQ(older->getTexture()->state(), GgTexture::Requested);
}
