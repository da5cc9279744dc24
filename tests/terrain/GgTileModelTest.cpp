/*
 * Places models listed in text files on terrain tiles and turns windsocks with the wind. A tile
 * reads its list, the area loads each model once per id and keeps it, and seating then moves it
 * onto the terrain surface. Tiles draw their models with a frame number, so a model shared by two
 * tiles appears once in a frame. Windsocks also need a simulation context, which supplies the wind
 * and the frame time; it is global and installed only for as long as a test's context object
 * lives. Drawing is counted by recorded matrix pushes, without a GL context.
 */
#include "TerrainFixture.h"
#include "base/BtkLayerWind.h"
#include "base/BtkRandom.h"
#include "base/BtkSimContext.h"
#include "engine/GngCamera.h"
#include "engine/GngGLCalls.h"
#include "engine/GngLinearControl.h"
#include "engine/GngNativeIO.h"
#include "engine/GngTransform.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTileModelList.h"
#include "terrain/GgTinTile.h"
#include "terrain/VntTileModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A windsock-like model: a group holding a direction control (with other characters
// around its key word), a strength control inside it, and a plain group whose name
// matches but which is not an animation node.
void writeSockModel(const std::string& path)
{
    BtkRefPtr<GngGroup> root = new GngGroup(nullptr);
    root->setName("sock");
    BtkRefPtr<GngLinearControl> direction = new GngLinearControl(nullptr, GngLinearControl::Rotation);
    direction->setName("pole_wind_dir_1");
    direction->axis[2] = 1;
    // The control's time runs up to rangeEnd, here a full turn in radians, so the tests divide by
    // the same number to get a fraction of the range.
    direction->rangeEnd = 2 * kPi;
    BtkRefPtr<GngLinearControl> strength = new GngLinearControl(nullptr, GngLinearControl::Rotation);
    strength->setName("wind_str");
    strength->axis[1] = 1;
    strength->rangeEnd = kPi / 2;
    BtkRefPtr<GngGroup> plain = new GngGroup(nullptr);
    plain->setName("wind_dir_label");
    // The strength control hangs below the direction control, so it turns with it, and a search
    // for it has to go down into the children.
    direction->addChild(strength.get());
    root->addChild(direction.get());
    root->addChild(plain.get());
    ASSERT_TRUE(GngNativeIO().write(root.get(), path));
}

std::string block(const std::string& keys) { return "model {\n" + keys + "}\n"; }

// An area of 2 x 2 cells with TIN tiles and the sock model in its models folder.
struct ModelArea
{
    explicit ModelArea(const fixture::GridShape& grid = {})
    {
        // The models folder and the sock are written before the area is initialised, next to the
        // area's own files.
        base = fixture::writeArea(dir, grid, {});
        std::filesystem::create_directories(dir.file("models"));
        writeSockModel(dir.file("models/sock.gng"));
        thread = new GgDataReaderThread();
        // The lock is taken before init and held for as long as the area exists.
        thread->threadLock().lock();
        area = new GgTerrain();
        ok = area->init(base, thread.get());
    }
    ~ModelArea()
    {
        // The area has to go while the lock is still held, and the lock has to be released while
        // the thread object exists. Members are destroyed only after this body, so both are done
        // here in this order.
        area.reset();
        thread->threadLock().unlock();
    }
    GgTinTile* tile(int i) { return static_cast<GgTinTile*>(area->rootTile()->getChild(i)); }
    BtkRefPtr<GgTileModel> load(const std::string& file, double alt, bool relGnd, double lat = 47.005,
                                double lon = 10.0075)
    {
        // Each call takes a fresh id, starting at 101. A repeated id would give the model already
        // loaded, with its old placement, and the tests' lists use smaller ids.
        return area->loadTileModel(++lastId, file, lat, lon, alt, 0, 0, 0, relGnd, 1);
    }
    TempDir dir;
    std::string base;
    BtkRefPtr<GgDataReaderThread> thread;
    BtkRefPtr<GgTerrain> area;
    bool ok = false;
    int lastId = 100;
};

// Positions are measured from the earth's centre, so the length is the sphere's radius of 6378000
// m plus the altitude.
double radiusOf(const GgTileModel& m) { return m.position.length(); }

// The flight screen as the windsocks see it: the application exists, the weather's
// wind is fixed, and frames last 0.1 s.
class WindContext : public BtkNullSimContext, public BtkLayerWind
{
public:
    WindContext() { BtkSimContext::install(this); }
    ~WindContext() override { BtkSimContext::install(nullptr); }
    bool hasApplication() const override { return true; }
    // The interface returns a non-const pointer from a const method, hence the cast. Null stands
    // for a simulation without weather.
    BtkLayerWind* layerWind() const override { return weather ? const_cast<WindContext*>(this) : nullptr; }
    double frameTime() const override { return 0.1; }
    // The altitude is ignored: the wind is the same at each height, and the strength is the length
    // of the vector in m/s.
    void getLayerWind(double, BtkVec3d& vector, float& strength) override
    {
        vector = wind;
        strength = float(wind.length());
    }
    BtkVec3d wind{0, 0, 0}; // north, east, down (m/s)
    bool weather = true;
};

// Replaces the random choice between two bounds by their midpoint, so a range such as -30 to 30
// gives 0 and the sock can settle on exact values.
float noNoise(float a, float b) { return 0.5f * (a + b); }

} // namespace

TEST(TileModel, TwoListsNamingOneIdGiveOneModelDrawnOncePerFrame)
{
    ModelArea a;
    ASSERT_TRUE(a.ok);
    // The file name carries the tile's row and column, three digits each: tm000000 belongs to tile
    // 0 and tm000001 to its neighbour in column 1.
    a.dir.write("models/tm000000.dat", block("id = 7\nfile = sock.gng\nlat = 47.001\nlon = 10.001\n"));
    a.dir.write("models/tm000001.dat", "# the same mast, placed elsewhere\n" +
                                           block("id = 7\nfile = sock.gng\nlat = 47.009\nlon = 10.014\n"));
    GgTinTile* first = a.tile(0);
    GgTinTile* second = a.tile(1);
    ASSERT_TRUE(first->readTileModelList());
    ASSERT_TRUE(second->readTileModelList());
    ASSERT_EQ(first->tileModels.size(), 1u);
    ASSERT_EQ(second->tileModels.size(), 1u);
    EXPECT_EQ(first->tileModels[0].get(), second->tileModels[0].get());
    EXPECT_EQ(a.area->tileModels.size(), 1u);
    // The first placement wins.
    const BtkVec3d& p = first->tileModels[0]->position;
    // The latitude is calculated back from the position on the sphere. It must be the first list's
    // 47.001, not the 47.009 of the second.
    EXPECT_NEAR(std::atan2(p.z, std::hypot(p.x, p.y)) * 180 / kPi, 47.001, 1e-9);

    BtkRefPtr<GngCamera> held = new GngCamera();
    GngCamera& camera = *held;
    GngMatrix modelview;
    modelview.makeIdentity();
    GngGLRecorder recorder(false);
    recorder.start();
    for (int frame = 1; frame <= 3; ++frame) {
        first->renderTileModels(&camera, modelview, BtkVec3d(0, 0, 0), frame);
        second->renderTileModels(&camera, modelview, BtkVec3d(0, 0, 0), frame);
        // Both tiles draw the same model with the same frame number, so the total grows by one per
        // frame, not by two.
        EXPECT_EQ(recorder.count("glPushMatrix"), frame) << recorder.listing();
    }
}

TEST(TileModel, RelativeToGroundAddsTheSurfaceElevation)
{
    fixture::GridShape flat;
    ModelArea a(flat);
    ASSERT_TRUE(a.ok);
    // Replace the grid by one flat at 500 m (the TIN tiles are not loaded, so the grid
    // answers).
    for (auto& v : a.area->vertices)
        v.elevation = 500.0f;
    struct Case
    {
        double lat, lon;
        bool relGnd;
        double radius; // m from the earth's centre
    };
    // On the ground of 500 m: 6378000 + 500 + 2 = 6378502. Without rel_gnd, or where there is no
    // terrain, the altitude of 2 m counts from the sphere.
    const Case cases[] = {
        {47.005, 10.0075, true, 6378502.0},
        {47.005, 10.0075, false, 6378002.0},
        {50.0, 20.0, true, 6378002.0}, // no terrain there: as read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat);
        BtkRefPtr<GgTileModel> m = a.load("sock.gng", 2.0, c.relGnd, c.lat, c.lon);
        ASSERT_TRUE(m);
        EXPECT_NEAR(radiusOf(*m), 6378002.0, 1e-3) << "loading asks the terrain nothing";
        // Loading places the model by its altitude alone; this separate step adds the elevation of
        // the ground.
        a.area->seatTileModel(*m);
        EXPECT_NEAR(radiusOf(*m), c.radius, 1e-3);
    }
}

TEST(TileModel, CoordinateSystemAndAnglesDecideTheWrappingTransform)
{
    ModelArea a;
    ASSERT_TRUE(a.ok);
    struct Case
    {
        const char* keys;
        bool wrapped;
        double rx; // degrees; with coosys surface the local frame comes first
        bool local;
    };
    // A transform is put around the model only when there is something to apply: the surface
    // system or an angle other than zero. Without the key the model is left as with earth, and
    // upper or lower case does not matter.
    const Case cases[] = {
        {"", false, 0, false},
        {"coosys = earth\n", false, 0, false},
        {"coosys = surface\n", true, 0, true},
        {"coosys = SurFACE\n", true, 0, true},
        {"rx = 90\n", true, 90, false},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string list = "models/tm" + std::to_string(100 + id) + ".dat";
        // Each case has its own id, because a known id would return the model of an earlier case,
        // with that case's transform.
        a.dir.write(list, block("id = " + std::to_string(id++) + "\nfile = sock.gng\nlat = 47\nlon = 10\n" + c.keys));
        std::vector<BtkRefPtr<GgTileModel>> models;
        GgTileModelList::read(*a.area, a.dir.file(list), models);
        ASSERT_EQ(models.size(), 1u);
        GngNode* node = models[0]->node.get();
        ASSERT_EQ(node->isA(GngTypeId::Transform), c.wrapped);
        if (!c.wrapped) {
            // Without a wrapping transform the node is the model's own root.
            EXPECT_EQ(node->name(), "sock");
            continue;
        }
        auto* transform = static_cast<GngTransform*>(node);
        ASSERT_EQ(transform->childCount(), 1u);
        EXPECT_EQ(transform->child(0)->name(), "sock");
        GngMatrix expected;
        // rx goes into the second of the three angles, not the first.
        expected.makeRotation(0, c.rx * kPi / 180, 0);
        if (c.local) {
            GngMatrix frame;
            frame.makeLocalFrame(47, 10);
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    expected.at(r, k) = frame.at(k, r);
        }
        const GngMatrix& m = transform->matrix;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
    }
}

TEST(TileModel, BadBlocksAndFileNamesOutsideTheModelsFolderGiveNoModel)
{
    ModelArea a;
    ASSERT_TRUE(a.ok);
    // A copy of a good model outside the folder, so the two blocks that name it can be refused
    // only for their path and not for a missing or broken file.
    a.dir.write("outside.gng", TempDir::read(a.dir.file("models/sock.gng")));
    // In this order: no id, a path climbing out of the folder, an absolute path, a missing file, a
    // key outside a block, and a good block. The good one comes last to show that a bad block does
    // not stop the reading.
    a.dir.write("models/tm000000.dat", block("file = sock.gng\n") + block("id = 1\nfile = ../outside.gng\n") +
                                           block("id = 2\nfile = " + a.dir.file("outside.gng") + "\n") +
                                           block("id = 3\nfile = missing.gng\n") + "id = 9\n" +
                                           block("id = 4\nfile = sock.gng\n"));
    std::vector<BtkRefPtr<GgTileModel>> models;
    GgTileModelList::read(*a.area, a.dir.file("models/tm000000.dat"), models);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(a.area->tileModels.size(), 1u);
    EXPECT_EQ(a.area->tileModels.count(4), 1u);
    // A failed id is not stored, so a later list may still place it.
    a.dir.write("models/tm000001.dat", block("id = 3\nfile = sock.gng\n"));
    GgTileModelList::read(*a.area, a.dir.file("models/tm000001.dat"), models);
    EXPECT_EQ(a.area->tileModels.count(3), 1u);
    // No list file: nothing, quietly.
    GgTileModelList::read(*a.area, a.dir.file("models/tm009009.dat"), models);
    // Reading appends to the vector: id 4 from the first list, id 3 from the second, and nothing
    // from the list that does not exist.
    EXPECT_EQ(models.size(), 2u);
}

TEST(Windsock, FindsOnlyAnimationNodesNamedWithTheKeyWords)
{
    ModelArea a;
    ASSERT_TRUE(a.ok);
    // The factory decides which class a loaded model gets, so it has to be set before the load.
    a.area->tileModelFactory = new VntTileModelFactory();
    BtkRefPtr<GgTileModel> m = a.load("sock.gng", 0, false);
    auto* sock = dynamic_cast<VntTileModel*>(m.get());
    ASSERT_TRUE(sock);
    // Two nodes carry the key word in their names, but wind_dir_label is a plain group and is left
    // out.
    ASSERT_EQ(sock->windDirNodes.size(), 1u);
    EXPECT_EQ(sock->windDirNodes[0]->name(), "pole_wind_dir_1");
    ASSERT_EQ(sock->windStrNodes.size(), 1u);
    EXPECT_EQ(sock->strengthFilter.tau, 3.0);
}

TEST(Windsock, SettlesOnTheWindDirectionAndStrength)
{
    ModelArea a;
    ASSERT_TRUE(a.ok);
    a.area->tileModelFactory = new VntTileModelFactory();
    VntTileModel::noise = noNoise;
    struct Case
    {
        const char* what;
        BtkVec3d wind;
        double directionFraction, strengthFraction;
    };
    // The wind vector is north, east, so (0, 10) points to 90 degrees, a quarter of the turn. (-3,
    // -3) points to 225 degrees, and its length of 4.24 m/s gives 0.424 of the range that is full
    // at 10 m/s. In the calm case a newly loaded sock stays at its starting heading of 0.
    const Case cases[] = {
        {"east", BtkVec3d(0, 10, 0), 0.25, 1.0},
        {"south-west", BtkVec3d(-3, -3, 0), 225.0 / 360, std::sqrt(18.0) / 10},
        {"calm", BtkVec3d(0, 0, 0), 0.0, 0.0}, // the sock keeps its heading
    };
    BtkRefPtr<GngCamera> held = new GngCamera();
    GngCamera& camera = *held;
    GngMatrix modelview;
    modelview.makeIdentity();
    GngGLRecorder recorder(false);
    recorder.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindContext context;
        context.wind = c.wind;
        auto* sock = static_cast<VntTileModel*>(a.load("sock.gng", 0, false).get());
        // 600 frames of 0.1 s against a time constant of 3 s leave about e^-20, or 2e-9, of the
        // first difference, well below the tolerance. The frame number changes each time because a
        // repeated one would not be drawn again.
        for (int frame = 1; frame <= 600; ++frame) // 60 s, twenty time constants
            sock->render(&camera, modelview, BtkVec3d(0, 0, 0), frame);
        double direction = sock->windDirNodes[0]->time() / (2 * kPi);
        double strength = sock->windStrNodes[0]->time() / (kPi / 2);
        // The calm wind has length zero, and dividing by that length would give a heading that is
        // not a number.
        ASSERT_FALSE(std::isnan(direction));
        EXPECT_NEAR(direction, c.directionFraction, 1e-6);
        EXPECT_NEAR(strength, c.strengthFraction, 1e-6);
    }
    // The noise function is static, so the random one is put back for the tests that follow.
    VntTileModel::noise = randomRange;
}

TEST(Windsock, WithoutWeatherAnimatedSockIsNotDrawnAndWithoutApplicationNothingRuns)
{
    ModelArea a;
    ASSERT_TRUE(a.ok);
    a.area->tileModelFactory = new VntTileModelFactory();
    BtkRefPtr<GgTileModel> sock = a.load("sock.gng", 0, false);
    BtkRefPtr<GngCamera> held = new GngCamera();
    GngCamera& camera = *held;
    GngMatrix modelview;
    modelview.makeIdentity();
    GngGLRecorder recorder(false);
    recorder.start();
    sock->render(&camera, modelview, BtkVec3d(0, 0, 0), 1); // null context: no application
    {
        WindContext context;
        // Here the application exists but layerWind returns null, so the animated sock has no wind
        // to follow.
        context.weather = false;
        sock->render(&camera, modelview, BtkVec3d(0, 0, 0), 2);
    }
    // Each call has its own frame number, so the missing draws come from the context and not from
    // the rule of one drawing per frame.
    EXPECT_EQ(recorder.count("glPushMatrix"), 0);
    {
        WindContext context;
        sock->render(&camera, modelview, BtkVec3d(0, 0, 0), 3);
    }
    EXPECT_EQ(recorder.count("glPushMatrix"), 1);
}

TEST(TileModel, RandomRangeStaysWithinItsBounds)
{
    // A fixed seed gives the same thousand numbers in each run, so a failure can be repeated.
    Btk::srand(1);
    for (int i = 0; i < 1000; ++i) {
        float r = randomRange(-30.0f, 30.0f);
        ASSERT_GE(r, -30.0f);
        ASSERT_LE(r, 30.0f);
    }
}

TEST(TileModel, ListIsReadWithTheTilesFirstLevelAndItsModelsFollowEachFinerSurface)
{
    ModelArea a;
    ASSERT_TRUE(a.ok);
    a.dir.write("models/tm000001.dat",
                block("id = 5\nfile = sock.gng\nlat = 47.004\nlon = 10.021\nalt = 2\nrel_gnd = true\n"));
    GgTinTile* tile = a.tile(1);
    ASSERT_EQ(tile->row, 0);
    ASSERT_EQ(tile->column, 1);
    EXPECT_TRUE(tile->tileModels.empty());
    // The coarsest level already satisfies such a large error, so no finer one is loaded; reading
    // the list belongs to this first load.
    a.area->loadLevelsForError(tile, 1e9f); // level 0 only
    ASSERT_EQ(tile->tileModels.size(), 1u);
    // The TIN heights (about 200 m), not the coarser grid's (100 m and more) below it.
    GgTerrainQuery ground(0.0f);
    ASSERT_TRUE(tile->query(47.004, 10.021, ground));
    // Radius minus the sphere's 6378000 m is the altitude: the surface elevation plus the 2 m from
    // the list.
    EXPECT_NEAR(radiusOf(*tile->tileModels[0]) - 6378000.0, ground.elevation + 2.0, 1e-3);
    a.area->loadAllLevels(tile); // later levels read no list again
    EXPECT_EQ(tile->tileModels.size(), 1u);
    // Re-seated on the finest level's surface.
    GgTerrainQuery finest(0.0f);
    ASSERT_TRUE(tile->query(47.004, 10.021, finest));
    // Both assertions guard the last check: if the query gave the same level or nearly the same
    // height, it would pass even without seating the model again.
    ASSERT_GT(finest.foundLevel, ground.foundLevel);
    ASSERT_GT(std::fabs(finest.elevation - ground.elevation), 0.01) << "the fixture's levels differ there";
    EXPECT_NEAR(radiusOf(*tile->tileModels[0]) - 6378000.0, finest.elevation + 2.0, 1e-3);
}

TEST(TileModel, ShadowPassPlacesTheModelOncePerFrameLikeTheDrawing)
{
    ModelArea a;
    ASSERT_TRUE(a.ok);
    BtkRefPtr<GgTileModel> m = a.load("sock.gng", 0, false);
    BtkRefPtr<GngCamera> camera = new GngCamera();
    GngMatrix modelview;
    modelview.makeIdentity();
    GngGLRecorder recorder(false);
    recorder.start();
    m->renderShadow(camera.get(), modelview, m->position, 1);
    EXPECT_EQ(recorder.count("glPushMatrix"), 1);
    // The push is matched by a pop, so the matrix stack is left as it was found.
    EXPECT_EQ(recorder.count("glPopMatrix"), 1);
    m->lastFrame = 1; // drawn by the tile in this frame already
    m->renderShadow(camera.get(), modelview, m->position, 1);
    m->render(camera.get(), modelview, m->position, 1);
    // The count stays at one: with the model marked as drawn in frame 1, neither the shadow pass
    // nor the drawing places it again in that frame.
    EXPECT_EQ(recorder.count("glPushMatrix"), 1);
}
