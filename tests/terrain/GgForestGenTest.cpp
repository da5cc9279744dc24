// The forest's configuration, tree models in shared arrays and the choice of tree types.
#include "ForestFixture.h"
#include "base/BtkLogger.h"
#include "engine/GngScene.h"
#include "terrain/GgForestGen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// A forest folder with two tree types and a texture; extra text is appended to forest.cfg.
struct ForestDir
{
    // The sizes set the numbers the tests count on: 300 + 4 + 200 + 4 = 508 vertices for the two
    // models and their billboards. The extra text comes after both tree types, so a test can add
    // forest classes or a further tree type without touching the sound ones.
    explicit ForestDir(const std::string& extra = "", int firstVertices = 300, int secondVertices = 200)
    {
        forest_fixture::writeTreeModel(dir.file("a.gng"), firstVertices);
        forest_fixture::writeTreeModel(dir.file("a_bb.gng"), 4);
        forest_fixture::writeTreeModel(dir.file("b.gng"), secondVertices);
        forest_fixture::writeTreeModel(dir.file("b_bb.gng"), 4);
        forest_fixture::writeTexture(dir.file("trees.ppm"));
        dir.write("forest.cfg", "texture_file = trees.ppm\n"
                                "tile_rows = 3\n"
                                "tile_cols = 4\n"
                                "spread_range = 0.5\n"
                                "tree_type {\n  id = 0\n  model = a.gng\n  bb_model = a_bb.gng\n}\n"
                                "tree_type {\n  id = 1\n  model = b.gng\n  bb_model = b_bb.gng\n}\n" +
                                    extra);
    }
    TempDir dir;
};

// Draws handed out from a list, for exact cases.
struct Draws
{
    std::vector<float> values;
    size_t next = 0;
    // Reads the list without a bounds check, so a test must supply at least as many values as the
    // pick will draw. The list's length thereby also states how many draws are expected.
    float operator()() { return values[next++]; }
};

// Types and probabilities are parallel lists: entry i of prob belongs to entry i of types, so both
// need the same length.
GgForestGen::ForestClass forestClass(int code, std::vector<int32_t> types, std::vector<double> prob)
{
    GgForestGen::ForestClass c;
    c.code = code;
    c.treeTypes = std::move(types);
    c.treeProb = std::move(prob);
    return c;
}

// A forest with `modelCount` empty models, without files.
void giveModels(GgForestGen& forest, int modelCount)
{
    // A type id is an index into models, so modelCount = 2 makes ids 0 and 1 pickable and any
    // higher id a type without a model. The arrays hold no indices because picking draws nothing.
    for (int i = 0; i < modelCount; ++i)
        forest.models.push_back(new GngIndexArray16(GL_TRIANGLES, 0));
}
} // namespace

TEST(GgForestGen, ReadsTheConfigurationAndSharesOneVertexArray)
{
    ForestDir files("forest_class {\n  code = 2\n  tree_types = [ 0 1 ]\n  tree_prob = [ 0.4 0.6 ]\n}\n");
    GngScene scene;
    GgForestGen forest(nullptr);
    ASSERT_TRUE(forest.initFromDirectory(&scene, files.dir.path()));
    EXPECT_EQ(forest.tileRows, 3);
    EXPECT_EQ(forest.tileCols, 4);
    EXPECT_DOUBLE_EQ(forest.spreadRange, 0.5);
    // All models and billboards append to one array, in the order model 0, billboard 0, model 1,
    // billboard 1.
    EXPECT_EQ(forest.vertices->size(), 300u + 4u + 200u + 4u);
    EXPECT_EQ(forest.texCoords->size(), forest.vertices->size());
    ASSERT_EQ(forest.models.size(), 2u);
    ASSERT_EQ(forest.billboards.size(), 2u);
    // The second model's indices lie after the first model and its billboard.
    const GngIndexArray16& second = *forest.models[1];
    // Starts above every index in the array, so the first comparison replaces it.
    int lowest = 1 << 30;
    for (size_t i = 0; i < second.size(); ++i)
        lowest = std::min(lowest, second.get(i));
    // 300 vertices of the first model plus 4 of its billboard come before, so the second model
    // starts at index 304.
    EXPECT_EQ(lowest, 304);
    // The fixture's 200 vertices make 198 triangles of three indices each, 594 in all.
    EXPECT_EQ(second.size(), size_t(3 * 198));
    ASSERT_EQ(forest.classes.size(), 1u);
    EXPECT_EQ(forest.classes[0].code, 2);
    EXPECT_EQ(forest.classes[0].treeTypes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(forest.classes[0].treeProb, (std::vector<double>{0.4, 0.6}));
    EXPECT_FALSE(forest.useVertexProgram) << "no GL context here, so no vertex program";
    EXPECT_EQ(forest.program, nullptr);
}

// Calls the loader directly, without a configuration. No billboards are loaded in between, so the
// second model starts at 300 here and not at 304.
TEST(GgForestGen, SecondModelIndicesFollowTheFirstModelsVertices)
{
    TempDir dir;
    forest_fixture::writeTreeModel(dir.file("first.gng"), 300);
    forest_fixture::writeTreeModel(dir.file("second.gng"), 200);
    GngScene scene;
    GgForestGen forest(nullptr);
    ASSERT_TRUE(forest.loadTreeModel(0, forest.models, dir.file("first.gng"), &scene));
    // Id 3 leaves a gap after id 0: the list grows to four entries, and the ids between get empty
    // arrays instead of null pointers.
    ASSERT_TRUE(forest.loadTreeModel(3, forest.models, dir.file("second.gng"), &scene));
    ASSERT_EQ(forest.models.size(), 4u);
    EXPECT_EQ(forest.models[1]->size(), 0u) << "ids without a model draw nothing";
    EXPECT_EQ(forest.models[0]->get(0), 0);
    EXPECT_EQ(forest.models[3]->get(0), 300);
    EXPECT_EQ(forest.models[3]->get(2), 302);
}

// Each case breaks one condition: the file must exist, its mesh must be GL_TRIANGLES and it must
// have exactly one index array. The log text is checked too, so that a refusal for another reason
// does not pass.
TEST(GgForestGen, RefusesBrokenTreeModels)
{
    struct Case
    {
        const char* what;
        uint32_t mode;
        int renders;
        bool writeFile;
        const char* logText;
    };
    const Case cases[] = {
        {"missing file", GL_TRIANGLES, 1, false, "Couldn't open tree model file"},
        {"strip mesh", GL_TRIANGLE_STRIP, 1, true, "mesh type = 0x5"},
        {"two index renders", GL_TRIANGLES, 2, true, "#index arrays = 2"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.writeFile)
            forest_fixture::writeTreeModel(dir.file("tree.gng"), 6, 5.0f, c.mode, c.renders);
        GngScene scene;
        GgForestGen forest(nullptr);
        // The capture has to exist before the load, or the message would be missed.
        BtkLogCapture capture;
        EXPECT_FALSE(forest.loadTreeModel(0, forest.models, dir.file("tree.gng"), &scene)) << c.what;
        EXPECT_TRUE(capture.contains(c.logText)) << c.what << "\n" << capture.text();
    }
}

// The type without an id names files that exist, so the missing id is the sole reason to skip it.
// The forest class after it must still be read, which shows that parsing goes on behind the
// skipped block.
TEST(GgForestGen, TreeTypeWithoutIdIsSkippedAndTheRestRead)
{
    ForestDir files("tree_type {\n  model = a.gng\n  bb_model = a_bb.gng\n}\n"
                    "forest_class {\n  code = -1\n  tree_types = [ 1 ]\n  tree_prob = [ 1.0 ]\n}\n");
    GngScene scene;
    GgForestGen forest(nullptr);
    BtkLogCapture capture;
    ASSERT_TRUE(forest.initFromDirectory(&scene, files.dir.path()));
    EXPECT_TRUE(capture.contains("GgForestGen: Illegal tree type, no ID given!"));
    EXPECT_EQ(forest.classes.size(), 1u);
    // Still the 508 vertices of the two sound types: nothing of the skipped type was loaded.
    EXPECT_EQ(forest.vertices->size(), 508u);
}

TEST(GgForestGen, FailingBillboardEndsInitAfterItsModel)
{
    ForestDir files("tree_type {\n  id = 2\n  model = a.gng\n  bb_model = missing.gng\n}\n");
    GngScene scene;
    GgForestGen forest(nullptr);
    BtkLogCapture capture;
    EXPECT_FALSE(forest.initFromDirectory(&scene, files.dir.path()));
    EXPECT_TRUE(capture.contains("GgForestGen: Failed to load tree billboard model"));
    // Id 2 puts its model at index 2, which makes three entries even though init then fails on the
    // billboard. A failed init therefore leaves the forest partly filled.
    EXPECT_EQ(forest.models.size(), 3u) << "the model of the failing type was loaded first";
}

TEST(GgForestGen, MissingConfigurationOrTextureFailsInit)
{
    {
        TempDir empty;
        GngScene scene;
        GgForestGen forest(nullptr);
        BtkLogCapture capture;
        EXPECT_FALSE(forest.initFromDirectory(&scene, empty.path()));
        EXPECT_TRUE(capture.contains("Couldn't open forest config file"));
    }
    {
        ForestDir files;
        // The configuration still names the texture, so init gets past the config file and fails
        // on the picture.
        std::remove(files.dir.file("trees.ppm").c_str());
        GngScene scene;
        GgForestGen forest(nullptr);
        BtkLogCapture capture;
        EXPECT_FALSE(forest.initFromDirectory(&scene, files.dir.path()));
        EXPECT_TRUE(capture.contains("couldn't open forest texture!"));
    }
}

// A type is taken when the draw lies below the running sum. With {0.5, 0.5}, 0.49 is below 0.5 and
// gives type 3, while 0.5 is not and goes on to type 4, whose sum is 1.0. A draw of 1.0 is below
// neither sum and gives -1, as does code 8, which no class has.
TEST(GgForestGen, PicksTypesByCumulativeProbability)
{
    GgForestGen forest(nullptr);
    giveModels(forest, 5);
    forest.classes.push_back(forestClass(7, {3, 4}, {0.5, 0.5}));
    struct Case
    {
        int code;
        float draw;
        int expected;
    };
    const Case cases[] = {{7, 0.0f, 3}, {7, 0.49f, 3}, {7, 0.5f, 4}, {7, 0.99f, 4}, {7, 1.0f, -1}, {8, 0.1f, -1}};
    for (const Case& c : cases) {
        Draws draws{{c.draw}};
        EXPECT_EQ(forest.pickTreeTypeWith(c.code, draws), c.expected) << c.code << " " << c.draw;
    }
}

// The probabilities add up to 0.3, so draws from 0.3 upwards find no type and about 70 % of the
// spots stay empty. With 20000 draws the standard deviation is about 0.0032, so the tolerance of
// 0.015 is more than four times that, and the fixed seed makes the result repeatable.
TEST(GgForestGen, LowTotalProbabilityLeavesSpotsBare)
{
    GgForestGen forest(nullptr);
    giveModels(forest, 1);
    forest.classes.push_back(forestClass(1, {0}, {0.3}));
    BtkRandom random(99);
    int bare = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i)
        bare += forest.pickTreeType(1, random) == -1;
    EXPECT_NEAR(bare / double(draws), 0.7, 0.015);
}

TEST(GgForestGen, DrawAboveAClassPassesToTheNextMatchingClass)
{
    GgForestGen forest(nullptr);
    giveModels(forest, 3);
    forest.classes.push_back(forestClass(5, {0}, {0.3}));
    forest.classes.push_back(forestClass(-1, {2}, {0.5}));
    // 0.8 is not below 0.3, so class 5 gives nothing. The class with code -1 then takes a fresh
    // draw, and 0.2 is below 0.5. Using 0.8 again would give -1.
    Draws first{{0.8f, 0.2f}};
    EXPECT_EQ(forest.pickTreeTypeWith(5, first), 2);
    // One value is enough: the class with code 5 does not match 9 and takes no draw.
    Draws other{{0.1f}};
    EXPECT_EQ(forest.pickTreeTypeWith(9, other), 2) << "code -1 matches every code";
}

TEST(GgForestGen, TypesWithoutAModelAreNeverPicked)
{
    GgForestGen forest(nullptr);
    giveModels(forest, 2);
    forest.classes.push_back(forestClass(1, {5, 1}, {0.5, 0.5}));
    // 0.1 falls into the share of type 5, which is beyond the two models. The pick moves on to
    // type 1 with the same draw, as the list holds no second one.
    Draws draws{{0.1f}};
    EXPECT_EQ(forest.pickTreeTypeWith(1, draws), 1) << "type 5 has no model: the next entry is tried";
}

TEST(GgForestGen, PlacementGeneratorIsNotTheProcessWideOne)
{
    Btk::srand(4242);
    int processFirst = Btk::rand();
    Btk::srand(4242);
    // Must stay a reference, so that the two draws advance the shared placement generator itself
    // and not a copy.
    BtkRandom& own = GgForestGen::placementRandom();
    own.next();
    own.next();
    EXPECT_EQ(Btk::rand(), processFirst) << "drawing for trees must not advance the process-wide sequence";
}
