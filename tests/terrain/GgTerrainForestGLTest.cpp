// The area's forest through the terrain's own work: created at initialisation where it
// can be, tree maps and elevations asked for by the TIN tiles, served by the reader
// thread, applied by the area and drawn after the tiles; tree tiles handed back when
// their TIN tile lets go of them. Mesa under Xvfb.
// The terrain headers come before Qt's, whose "emit" macro they would otherwise meet.
#include "terrain/GgDataReader.h"
#include "terrain/GgTinTile.h"

#include "ForestFixture.h"
#include "TerrainFixture.h"
#include "base/BtkMath.h"
#include "base/BtkThread.h"
#include "engine/GngCamera.h"
#include "engine/GngGL.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "support/GlTestContext.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgForestGen.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTreeTile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {
constexpr double earthRadius = 6378000.0;
constexpr double degToRad = M_PI / 180.0;

struct SettingsGuard
{
    BtkVec3d origin = Btk::renderOrigin, eye = GgTerrain::eyePoint;
    bool texturesOn = GgTerrain::texturesOn, useForest = GgTerrain::useForest, useNoise = GgTerrain::useNoise,
         useFbo = GgTerrain::useFbo;
    double spread = GgForestGen::spreadDistance;
    std::string shaders = GgForestGen::shaderDir;
    std::function<uint32_t()> clock = GgTerrain::clock;
    int32_t memLimit = GgTerrain::memLimit;
    ~SettingsGuard()
    {
        Btk::renderOrigin = origin;
        GgTerrain::eyePoint = eye;
        GgTerrain::texturesOn = texturesOn, GgTerrain::useForest = useForest, GgTerrain::useNoise = useNoise;
        GgTerrain::useFbo = useFbo;
        GgForestGen::spreadDistance = spread;
        GgForestGen::shaderDir = shaders;
        GgTerrain::clock = clock;
        GgTerrain::memLimit = memLimit;
    }
};

// The fixture's 2 x 2 TIN area with a forest folder beside it: one tree tile per TIN tile,
// each wholly of class 1, whose one tree type takes every spot.
std::string writeForestArea(const TempDir& dir, const std::string& config)
{
    std::string base = fixture::writeArea(dir, fixture::GridShape{}, fixture::TinShape{});
    if (config.empty())
        return base;
    std::filesystem::create_directories(dir.file("forest"));
    forest_fixture::writeTreeModel(dir.file("forest/tree.gng"), 6);
    forest_fixture::writeTreeModel(dir.file("forest/tree_bb.gng"), 4);
    forest_fixture::writeTexture(dir.file("forest/trees.ppm"));
    dir.write("forest/forest.cfg", config);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            fixture::Bytes map;
            map.put<uint16_t>(0).put<uint16_t>(0).put<uint16_t>(1).put<uint16_t>(1).put<uint8_t>(1);
            char name[48]; // room for any int, so the compiler sees no truncation
            std::snprintf(name, sizeof name, "forest/trees%03d%03d.map", row, column);
            dir.write(name, map.data);
        }
    return base;
}

const char* const goodConfig = "texture_file = trees.ppm\n"
                               "tile_rows = 1\ntile_cols = 1\n"
                               "tree_type {\n  id = 0\n  model = tree.gng\n  bb_model = tree_bb.gng\n}\n"
                               "forest_class {\n  code = 1\n  tree_types = [ 0 ]\n  tree_prob = [ 2 ]\n}\n";

class TerrainForestTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!gl.valid())
            GTEST_SKIP() << "no GL context";
        GngGL::initExtensions();
        if (!GngGL::hasVertexProgram() || GngGL::maxTextureUnits() < 4)
            GTEST_SKIP() << "the forest needs GL_ARB_vertex_program and four texture units";
        GngStateManager::makeCurrent(scene.stateManager());
        GgTerrain::useForest = true;
        GgForestGen::spreadDistance = 100.0; // about a hundred trees per TIN tile
        GgForestGen::shaderDir = std::string(VT_SOURCE_DIR) + "/data/shaders";
    }

    // An area of the group made in this test's scene.
    GgTerrain* addArea(const std::string& base)
    {
        group = new GgTerrainGroup(&scene);
        if (!group->addTerrain(base, 0, 0, 0))
            return nullptr;
        return group->areas[0].get();
    }

    // The eye 300 m above the middle of the TIN tile (row 0, column 0), looking down.
    void placeEye()
    {
        const double lat = 47.005, lon = 10.0075, height = 500.0;
        double la = lat * degToRad, lo = lon * degToRad;
        BtkVec3d up(std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la));
        Btk::renderOrigin = up * earthRadius;
        camera = new GngCamera();
        camera->setViewport(0, 0, gl.width(), gl.height());
        camera->setPerspective(90.0f, 1.0f, 1.0f, 20000.0f);
        BtkVec3d north(-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la));
        camera->lookAt(BtkVec3f(float(up.x * height), float(up.y * height), float(up.z * height)), BtkVec3f(0, 0, 0),
                       BtkVec3f(float(north.x), float(north.y), float(north.z)));
    }

    // Frames of the area's own drawing until done() holds or about 10 s have passed.
    bool drawUntil(GgTerrain* area, const std::function<bool()>& done)
    {
        for (int frame = 0; frame < 2000; ++frame) {
            ++scene.frameNumber;
            camera->apply();
            area->draw(camera.get(), camera->view);
            if (done())
                return true;
            BtkThread::usleep(5000);
        }
        return false;
    }

    GgTinTile* tinTile(GgTerrain* area, int row, int column) { return area->tinTileAtOrNull(row, column); }

    // All trees of the TIN tile's tree tiles stand on its surface (heights 200 to 208 m).
    bool treesLifted(GgTerrain* area, GgTinTile* tin)
    {
        GgForestGen::TreeTileList tiles = area->forest->treeTilesOf(tin);
        if (tiles.empty())
            return false;
        for (const auto& tile : tiles)
            for (const auto& group : tile->groups)
                for (const auto& tree : group.instances)
                    if (tree.elevation < 200 || tree.elevation > 208)
                        return false;
        return true;
    }

    bool quiet(GgTerrain* area, GgTinTile* tin)
    {
        return tin && tin->treeState == 2 && area->numPendingRequests() == 0 && area->numFinishedRequests() == 0 &&
               area->dataReader()->numIntakeRequests() == 0;
    }

    SettingsGuard guard;
    GlTestContext gl{64, 64};
    GngScene scene;
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group;
    BtkRefPtr<GngCamera> camera;
};
} // namespace

TEST_F(TerrainForestTest, AreaHasAForestOnlyWhereItCanWork)
{
    struct Case
    {
        const char* name;
        bool geometryOnly;
        std::string config; // empty: no forest folder
        bool forest;
    };
    const Case cases[] = {
        {"forest folder with a usable configuration", false, goodConfig, true},
        {"no forest folder", false, "", false},
        {"configuration naming a missing model", false,
         "tree_type {\n  id = 0\n  model = none.gng\n  bb_model = tree_bb.gng\n}\n", false},
        {"geometry-only mode", true, goodConfig, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir caseDir;
        std::string base = writeForestArea(caseDir, c.config);
        GgTerrain::useForest = true;
        if (c.geometryOnly)
            GgTerrain::setGeometryOnly();
        GgTerrain* area = addArea(base);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->forest != nullptr, c.forest);
        EXPECT_EQ(area->dataReader()->forestGenerator, static_cast<void*>(area->forest.get()));
        if (c.geometryOnly) {
            // The server's terrain: queries load tiles, and no tree is ever asked for.
            GgTinTile* tin = group->findTile(47.005, 10.0075, 0.0f, 0);
            ASSERT_NE(tin, nullptr);
            EXPECT_EQ(tin->treeState, 0);
            EXPECT_EQ(area->dataReader()->numIntakeRequests(), 0);
        }
        GgTerrain::texturesOn = guard.texturesOn, GgTerrain::useNoise = guard.useNoise;
        GgTerrain::useFbo = guard.useFbo;
        group.reset();
    }
}

TEST_F(TerrainForestTest, TinTilesBringTheirTreesThroughTheReader)
{
    GgTerrain* area = addArea(writeForestArea(dir, goodConfig));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->forest, nullptr);
    placeEye();
    GgTinTile* tin = nullptr;
    bool ready = drawUntil(area, [&] {
        tin = tinTile(area, 0, 0);
        return quiet(area, tin) && treesLifted(area, tin);
    });
    ASSERT_TRUE(ready) << "tree state " << (tin ? tin->treeState : -1);
    GgForestGen::TreeTileList tiles = area->forest->treeTilesOf(tin);
    ASSERT_EQ(tiles.size(), 1u);
    size_t trees = 0;
    for (const auto& g : tiles[0]->groups)
        trees += g.instances.size();
    EXPECT_GT(trees, 50u);

    GgForestGen::modelsDrawn = GgForestGen::billboardsDrawn = 0;
    drawUntil(area, [] { return true; });
    EXPECT_GT(GgForestGen::modelsDrawn + GgForestGen::billboardsDrawn, 10) << "the area's draw drew the trees";
    EXPECT_TRUE(area->forest->drawList.empty());
    EXPECT_EQ(scene.stateManager()->stackDepth(), 0u);

    GgTerrain::drawForest = false;
    GgForestGen::modelsDrawn = GgForestGen::billboardsDrawn = 0;
    drawUntil(area, [] { return true; });
    GgTerrain::drawForest = true;
    EXPECT_EQ(GgForestGen::modelsDrawn + GgForestGen::billboardsDrawn, 0);
    EXPECT_TRUE(area->forest->drawList.empty()) << "tiles collected while the forest is off do not pile up";
}

TEST_F(TerrainForestTest, TinTileCleanupHandsBackItsTreeTilesAndAsksAgainWhenNeeded)
{
    GgTerrain* area = addArea(writeForestArea(dir, goodConfig));
    ASSERT_NE(area, nullptr);
    placeEye();
    GgTinTile* tin = nullptr;
    ASSERT_TRUE(drawUntil(area, [&] {
        tin = tinTile(area, 0, 0);
        return quiet(area, tin) && !area->forest->treeTilesOf(tin).empty();
    }));
    BtkRefPtr<GgTreeTile> held = area->forest->treeTilesOf(tin)[0];
    ASSERT_EQ(held->refCount(), 2) << "ours and the forest's";

    // Trees unused since before the limit go; the TIN tile itself stays.
    tin->cleanup(uint32_t(tin->treeLastUse) + 1);
    EXPECT_EQ(tin->treeState, 0);
    EXPECT_TRUE(area->forest->treeTilesOf(tin).empty());
    EXPECT_EQ(held->refCount(), 1);

    // Near the eye again, the tile asks for its trees anew.
    ASSERT_TRUE(drawUntil(area, [&] { return quiet(area, tin) && !area->forest->treeTilesOf(tin).empty(); }));
    EXPECT_NE(area->forest->treeTilesOf(tin)[0].get(), held.get());
}

TEST_F(TerrainForestTest, ReleasedTinTileTakesItsTreeTilesWithIt)
{
    GgTerrain* area = addArea(writeForestArea(dir, goodConfig));
    ASSERT_NE(area, nullptr);
    placeEye();
    GgTinTile* tin = nullptr;
    ASSERT_TRUE(drawUntil(area, [&] {
        tin = tinTile(area, 0, 0);
        return quiet(area, tin) && !area->forest->treeTilesOf(tin).empty();
    }));
    BtkRefPtr<GgTreeTile> held = area->forest->treeTilesOf(tin)[0];
    const GgTinTile* gone = tin;

    // Later than every tile's last use, with the geometry over its budget: the clean-up
    // releases the TIN tiles.
    uint32_t later = GgTerrain::now() + 1000;
    GgTerrain::clock = [later] { return later; };
    GgTerrain::memLimit = 1;
    area->cleanup();
    ASSERT_EQ(tinTile(area, 0, 0), nullptr) << "the TIN tile was released";
    EXPECT_EQ(held->refCount(), 1) << "the forest keeps no tree tile of it";
    EXPECT_TRUE(area->forest->treeTilesOf(gone).empty());
}

// A tile that refused to go would be left behind: the sanitizer build's leak check says so.
TEST_F(TerrainForestTest, AreaGoesWithItsTreeRequestsStillQueued)
{
    GgTerrain* area = addArea(writeForestArea(dir, goodConfig));
    ASSERT_NE(area, nullptr);
    placeEye();
    // The frame in which the tile asks for its trees leaves the request queued.
    ASSERT_TRUE(drawUntil(area, [&] { return tinTile(area, 0, 0) && tinTile(area, 0, 0)->treeState == 1; }));
    GgTinTile* tin = tinTile(area, 0, 0);
    EXPECT_FALSE(tin->canDelete()) << "the tile waits for its trees";
    group.reset();
}
