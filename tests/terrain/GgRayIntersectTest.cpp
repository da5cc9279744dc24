// The ray through a window pixel over small terrains written by the tests (flat quad grids,
// a TIN area) and over the demo terrain: where it hits, in which order, and where it misses.
#include "TerrainFixture.h"
#include "base/BtkMath.h"
#include "engine/GngCamera.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngTransform.h"
#include "engine/GngTranslateAnim.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgRayIntersectVisitor.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double kEarthRadius = 6378000.0;
constexpr double kDegToRad = M_PI / 180.0;
constexpr int kWidth = 640, kHeight = 480;

// A grid without tile files whose every vertex lies at one elevation; large errors make
// every quad tile refine, so each draws its own fan.
std::string writeFlatGrid(const TempDir& dir, const std::string& name, float elevationM, uint32_t levels)
{
    fixture::GridShape g;
    g.rows = g.cols = 1 << (levels - 1);
    g.levels = levels;
    fixture::Bytes b = fixture::gridHeader(g);
    for (int i = 0; i < (g.rows + 1) * (g.cols + 1); ++i)
        b.put<float>(elevationM).put<float>(5.0f).put<float>(10000.0f);
    dir.write(name + ".grd", b.data);
    return dir.file(name);
}

struct Geo
{
    double lat, lon, alt; // degrees, m above the sphere
};

Geo toGeo(const BtkVec3d& p)
{
    double r = p.length();
    return {90.0 - std::acos(p.z / r) / kDegToRad, std::atan2(p.y, p.x) / kDegToRad, r - kEarthRadius};
}

// A camera at the point looking along heading (clockwise from north) and pitch (up
// positive), both in degrees; the render origin moves to the eye, as the flight screen
// moves it to the viewed aircraft.
BtkRefPtr<GngCamera> cameraAt(const Geo& eye, double headingDeg, double pitchDeg)
{
    geoToCartesian(eye.lat, eye.lon, eye.alt);
    GgTerrain::eyePoint = Btk::renderOrigin;
    const double h = headingDeg * kDegToRad, p = pitchDeg * kDegToRad;
    BtkVec3f forward(float(std::cos(h) * std::cos(p)), float(std::sin(h) * std::cos(p)), float(-std::sin(p)));
    // North-east-down view; straight down, the heading's direction is the top of the view.
    BtkVec3f up = std::fabs(pitchDeg) > 80 ? BtkVec3f(float(std::cos(h)), float(std::sin(h)), 0) : BtkVec3f(0, 0, -1);
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setViewport(0, 0, kWidth, kHeight);
    camera->setPerspective(60.0f, float(kWidth) / kHeight, 1.0f, 50000.0f);
    camera->lookAt(BtkVec3f(0, 0, 0), forward, up);
    GngMatrix localFrame;
    localFrame.makeLocalFrame(eye.lat, eye.lon);
    GngMatrix view;
    view.multiply(camera->view, localFrame);
    camera->view = view;
    return camera;
}

// Prepares every area for the camera as the frame would, then casts the ray through the
// window centre over the group node.
std::vector<GgRayHit> castThroughCentre(GgTerrainGroup& group, GngCamera* camera)
{
    for (auto& area : group.areas) {
        ++area->frameNumber;
        area->prepare(camera, camera->view);
    }
    GgRayIntersectVisitor visitor(camera, kWidth / 2, kHeight / 2);
    group.accept(visitor);
    return visitor.hits;
}

struct SavedView
{
    BtkVec3d origin = Btk::renderOrigin, eye = GgTerrain::eyePoint;
    ~SavedView()
    {
        Btk::renderOrigin = origin;
        GgTerrain::eyePoint = eye;
    }
};

// Metres north and east of a point to degrees there, at the given height.
Geo offset(const Geo& from, double northM, double eastM, double alt)
{
    double r = kEarthRadius + alt;
    return {from.lat + northM / r / kDegToRad, from.lon + eastM / (r * std::cos(from.lat * kDegToRad)) / kDegToRad, alt};
}
} // namespace

TEST(RayIntersect, CentreRayMeetsFlatGroundWhereTheViewPoints)
{
    SavedView saved;
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(writeFlatGrid(dir, "flat", 300.0f, 3), 0, 0, 0));
    const Geo eye{47.013, 10.021, 800.0};
    struct Case
    {
        double heading, pitch; // degrees
        double northM, eastM;  // of the expected hit from the eye
    };
    const Case cases[] = {
        {0, -90, 0, 0},
        {0, -45, 500, 0},
        {90, -30, 0, 500 * std::sqrt(3.0)},
        {225, -45, -500 / std::sqrt(2.0), -500 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << ", pitch " << c.pitch);
        BtkRefPtr<GngCamera> camera = cameraAt(eye, c.heading, c.pitch);
        std::vector<GgRayHit> hits = castThroughCentre(*group, camera.get());
        ASSERT_EQ(hits.size(), 1u);
        Geo expected = offset(eye, c.northM, c.eastM, 300.0);
        Geo hit = toGeo(hits[0].point);
        EXPECT_NEAR(hit.lat, expected.lat, 1e-5); // about 1 m
        EXPECT_NEAR(hit.lon, expected.lon, 1.5e-5);
        EXPECT_NEAR(hit.alt, 300.0, 0.3);         // the fans are chords of the sphere
        EXPECT_NEAR(hits[0].t, (hits[0].point - Btk::renderOrigin).length(), 1.5);
        ASSERT_NE(hits[0].tile, nullptr);
        EXPECT_EQ(hits[0].tile->terrain(), group->areas[0].get());
        EXPECT_EQ(hits[0].tile->level, 1) << "the drawn children's fans, not the root's";
    }
}

TEST(RayIntersect, RayThatMeetsNoDrawnTileGivesNoHits)
{
    SavedView saved;
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(writeFlatGrid(dir, "flat", 300.0f, 3), 0, 0, 0));
    struct Case
    {
        const char* what;
        Geo eye;
        double heading, pitch;
    };
    const Case cases[] = {
        {"down beside the area", {47.013, 9.95, 800.0}, 0, -90},
        {"up into the sky", {47.013, 10.021, 800.0}, 0, 45},
        {"down towards the ground beyond the south edge", {47.002, 10.021, 400.0}, 180, -10},
        {"level, over the area", {47.013, 10.021, 800.0}, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BtkRefPtr<GngCamera> camera = cameraAt(c.eye, c.heading, c.pitch);
        EXPECT_TRUE(castThroughCentre(*group, camera.get()).empty());
    }
}

TEST(RayIntersect, HitsFollowTheAreaOrderNotTheDistance)
{
    SavedView saved;
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    // Two areas over the same ground (different keys, so both stay): the low one first.
    ASSERT_TRUE(group->addTerrain(writeFlatGrid(dir, "low", 100.0f, 2), 0, 0, 0));
    ASSERT_TRUE(group->addTerrain(writeFlatGrid(dir, "high", 500.0f, 2), 1, 0, 0));
    BtkRefPtr<GngCamera> camera = cameraAt({47.013, 10.021, 800.0}, 0, -90);
    std::vector<GgRayHit> hits = castThroughCentre(*group, camera.get());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].tile->terrain(), group->areas[0].get());
    EXPECT_NEAR(toGeo(hits[0].point).alt, 100.0, 0.3);
    EXPECT_NEAR(hits[0].t, 700.0, 1.5);
    EXPECT_EQ(hits[1].tile->terrain(), group->areas[1].get());
    EXPECT_NEAR(toGeo(hits[1].point).alt, 500.0, 0.3);
    EXPECT_NEAR(hits[1].t, 300.0, 1.5);
}

TEST(RayIntersect, GroundAboveTheEyeIsHitBehindTheOrigin)
{
    SavedView saved;
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(writeFlatGrid(dir, "flat", 300.0f, 2), 0, 0, 0));
    BtkRefPtr<GngCamera> camera = cameraAt({47.013, 10.021, 250.0}, 0, -90);
    std::vector<GgRayHit> hits = castThroughCentre(*group, camera.get());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].t, -51.0, 1.0); // 50 m above the eye, the near plane 1 m below it
    EXPECT_NEAR(toGeo(hits[0].point).alt, 300.0, 0.3);
}

TEST(RayIntersect, HiddenAreaIsNotSearched)
{
    SavedView saved;
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(writeFlatGrid(dir, "flat", 300.0f, 2), 0, 0, 0));
    group->areas[0]->hidden = true;
    BtkRefPtr<GngCamera> camera = cameraAt({47.013, 10.021, 800.0}, 0, -90);
    EXPECT_TRUE(castThroughCentre(*group, camera.get()).empty());
}

TEST(RayIntersect, TransformsCarryTheRayAndAnimatedSubtreesAreNotSearched)
{
    SavedView saved;
    TempDir dir;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(writeFlatGrid(dir, "flat", 300.0f, 2), 0, 0, 0));
    BtkRefPtr<GngCamera> camera = cameraAt({47.013, 10.021, 800.0}, 0, -90);
    // 200 m up at the eye: the terrain is drawn 200 m nearer.
    const BtkVec3d up = Btk::renderOrigin / Btk::renderOrigin.length() * 200.0;
    GngMatrix lift;
    lift.makeTranslation(float(up.x), float(up.y), float(up.z));
    struct Case
    {
        const char* what;
        BtkRefPtr<GngGroup> parent;
        size_t hits;
        double t; // m
    };
    const Case cases[] = {
        {"plain group", new GngGroup(nullptr), 1, 500.0},
        {"transform", new GngTransform(nullptr, lift), 1, 300.0},
        {"quaternion animation", new GngQuaternionAnim(nullptr), 0, 0},
        {"translation animation", new GngTranslateAnim(nullptr), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.parent->addChild(group.get());
        GgTerrain* area = group->areas[0].get();
        ++area->frameNumber;
        area->prepare(camera.get(), camera->view);
        GgRayIntersectVisitor visitor(camera.get(), kWidth / 2, kHeight / 2);
        c.parent->accept(visitor);
        ASSERT_EQ(visitor.hits.size(), c.hits);
        if (c.hits) {
            EXPECT_NEAR(visitor.hits[0].t, c.t, 1.5);
            EXPECT_NEAR(toGeo(visitor.hits[0].point).alt, 300.0, 0.3) << "in the area's own coordinates";
        }
        c.parent->removeChild(group.get());
    }
}

// TIN tiles: the ray meets the same triangles the surface query answers from.
TEST(RayIntersect, HitOnTinTilesLiesOnTheQueriedSurface)
{
    SavedView saved;
    TempDir dir;
    fixture::GridShape g;
    g.rows = g.cols = 4;
    g.levels = 3;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(fixture::writeArea(dir, g, fixture::TinShape()), 0, 0, 0));
    // The north-east quarter of cell (1, 2), away from the triangle the edge sets repeat.
    const Geo ground{47.0 + 1.7 * g.dlat, 10.0 + 2.7 * g.dlon, 0};
    ASSERT_NE(group->loadFullDetail(ground.lat, ground.lon, 1), nullptr);
    BtkRefPtr<GngCamera> camera = cameraAt({ground.lat, ground.lon, 600.0}, 0, -90);
    std::vector<GgRayHit> hits = castThroughCentre(*group, camera.get());
    ASSERT_EQ(hits.size(), 1u);
    ASSERT_TRUE(hits[0].tile->isTin());
    auto* tile = static_cast<GgTinTile*>(hits[0].tile);
    EXPECT_EQ(tile->row, 1);
    EXPECT_EQ(tile->column, 2);
    Geo hit = toGeo(hits[0].point);
    EXPECT_NEAR(hit.lat, ground.lat, 1e-7);
    EXPECT_NEAR(hit.lon, ground.lon, 1e-7);
    GgTerrainQuery query(0.0f);
    ASSERT_TRUE(group->querySurface(hit.lat, hit.lon, query));
    EXPECT_EQ(query.tile.get(), tile);
    EXPECT_NEAR(hit.alt, query.elevation, 0.05);
}

// The demo scenery around its airfield, at full detail.
TEST(RayIntersect, DemoTerrainHitsLieOnItsSurface)
{
    SavedView saved;
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    ASSERT_TRUE(group->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0));
    const Geo airfield{47.08993, 10.16500, 522.0};
    ASSERT_NE(group->loadFullDetail(airfield.lat, airfield.lon, 3), nullptr);
    GgTerrainQuery exact(0.0f);
    const double ground = group->getElevationExact(airfield.lat, airfield.lon, exact);
    ASSERT_NEAR(ground, airfield.alt, 15.0);
    struct Case
    {
        double heading, pitch;
        double heightM; // above the airfield's ground
    };
    for (const Case& c : {Case{0, -90, 300}, Case{90, -25, 1000}, Case{200, -35, 600}}) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << ", pitch " << c.pitch);
        BtkRefPtr<GngCamera> camera = cameraAt({airfield.lat, airfield.lon, ground + c.heightM}, c.heading, c.pitch);
        std::vector<GgRayHit> hits = castThroughCentre(*group, camera.get());
        ASSERT_FALSE(hits.empty());
        ASSERT_TRUE(hits[0].tile->isTin());
        EXPECT_GT(hits[0].t, 0);
        for (const GgRayHit& hit : hits) {
            if (!hit.tile->isTin())
                continue; // the coarse fans far out are not the query's surface
            // The query at the level the tile draws.
            Geo at = toGeo(hit.point);
            GgTerrainQuery query(0.0f);
            query.level = static_cast<GgTinTile*>(hit.tile)->displayLevel;
            ASSERT_TRUE(group->querySurface(at.lat, at.lon, query));
            EXPECT_EQ(query.tile.get(), hit.tile);
            EXPECT_NEAR(at.alt, query.elevation, 0.05);
        }
        if (c.pitch == -90) {
            Geo at = toGeo(hits[0].point);
            EXPECT_NEAR(at.lat, airfield.lat, 1e-7);
            EXPECT_NEAR(at.lon, airfield.lon, 1e-7);
            EXPECT_NEAR(at.alt, ground, 0.05);
        }
    }
}
