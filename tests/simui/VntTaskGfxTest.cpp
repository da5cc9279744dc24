// The task zones as the scene tree holds them: one placed subtree per point with its zone
// and label, the heights the limits give, the line wall's ends and the closed cylinder.
#include "engine/GngIndexArray.h"
#include "engine/GngIndexRender.h"
#include "engine/GngState.h"
#include "engine/GngTransform.h"
#include "engine/GngVertexArrayGroup.h"
#include "navdata/VntTask.h"
#include "simui/taskzones/VntTaskGfx.h"
#include "terrain/GgGeoGfxNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// The default limit of 99999 lies above the 5000 m cut-off that the height test probes, so a point
// made without a limit gets the standard 3000 m zone.
VntTaskPoint point(double lat, double lon, double maxAltitude = 99999, int zone = VntTaskPoint::CYLINDER)
{
    VntTaskPoint p;
    p.lat = lat;
    p.lon = lon;
    p.maxAltitude = maxAltitude;
    p.oz = zone;
    return p;
}

// Points go in by vector order, so index i in the vector is also the index of that point's subtree
// once rebuild() has run. The helpers below rely on this.
VntTask taskOf(const std::vector<VntTaskPoint>& points)
{
    VntTask task;
    for (const VntTaskPoint& p : points)
        task.addTurnPoint(p);
    return task;
}

// The cast result is dereferenced unchecked, so i must be below childCount(). The tests assert the
// count before they index.
GgGeoGfxNode& placeOf(VntTaskGfx& gfx, size_t i)
{
    return *dynamic_cast<GgGeoGfxNode*>(gfx.child(i));
}

// Child order is part of the contract here: child 0 of a place is the zone's geometry, child 1 the
// transform that lifts the label. Swapping them in the scene code makes these casts yield null.
GngVertexArrayGroup& zoneOf(VntTaskGfx& gfx, size_t i)
{
    return *dynamic_cast<GngVertexArrayGroup*>(placeOf(gfx, i).child(0));
}

// The label hangs beneath this transform as its child 0, so the height of the text is read from
// the matrix and not from the label.
GngTransform& liftOf(VntTaskGfx& gfx, size_t i)
{
    return *dynamic_cast<GngTransform*>(placeOf(gfx, i).child(1));
}

// Walks place, lift and label for each child in scene order, so comparing the result with a list
// checks both the texts and the order of the subtrees.
std::vector<std::string> labelsOf(VntTaskGfx& gfx)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < gfx.childCount(); ++i)
        texts.push_back(dynamic_cast<VntTaskGfx::Label*>(liftOf(gfx, i).child(0))->text);
    return texts;
}

// The highest point of the zone (m above the point): -z of the lowest z.
double heightOf(GngVertexArrayGroup& zone)
{
    // Starting at 0, the level of the point itself, makes a zone without raised vertices measure
    // 0. Since z points down, a vertex at z = -1500 gives a height of 1500.
    double top = 0;
    for (size_t i = 0; i < zone.vertices->size(); ++i)
        top = std::min(top, zone.vertices->get(i).z);
    return -top;
}

std::vector<int> indicesOf(const GngIndexArray& array)
{
    std::vector<int> list;
    for (size_t i = 0; i < array.size(); ++i)
        list.push_back(array.get(i));
    return list;
}

// The vertices belong to the group itself, while the index arrays that join them into strips and
// fans belong to its child 0.
GngIndexRender& renderOf(GngVertexArrayGroup& zone)
{
    return *dynamic_cast<GngIndexRender*>(zone.child(0));
}

// The first point is named Start even when it is alone, the last of two or more is Finish, and
// those between count from TP 1. A four-point task therefore ends at TP 2 before its Finish.
TEST(TaskGfx, OneSubtreePerPointWithItsLabelInTaskOrder)
{
    struct Case
    {
        int points;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {1, {"Start"}},
        {2, {"Start", "Finish"}},
        {3, {"Start", "TP 1", "Finish"}},
        {4, {"Start", "TP 1", "TP 2", "Finish"}},
    };
    for (const Case& c : cases) {
        std::vector<VntTaskPoint> points;
        // Steps of 0.05 degrees of latitude are about 5.6 km, so no finish falls on the start, and
        // both coordinates differ from point to point, which exposes a wrong order or a swapped
        // pair.
        for (int i = 0; i < c.points; ++i)
            points.push_back(point(47.0 + 0.05 * i, 10.1 + 0.03 * i));
        const VntTask task = taskOf(points);
        VntTaskGfx gfx(nullptr);
        gfx.rebuild(task);
        ASSERT_EQ(gfx.childCount(), size_t(c.points));
        EXPECT_EQ(labelsOf(gfx), c.labels) << c.points << " points";
        for (int i = 0; i < c.points; ++i) {
            GgGeoGfxNode& place = placeOf(gfx, i);
            // The local frame gives the axes x north, y east, z down that the zone's vertices use.
            // With the place at altitude 0, the heights come solely from the z values beneath it.
            EXPECT_EQ(place.orientationMode, GgGeoGfxNode::LocalFrameMode);
            EXPECT_DOUBLE_EQ(place.latitude, points[i].lat);
            EXPECT_DOUBLE_EQ(place.longitude, points[i].lon);
            EXPECT_DOUBLE_EQ(place.altitude, 0);
            // The label stands above the point: the start's lower, so a finish on the start
            // does not cover it.
            const GngMatrix& lift = liftOf(gfx, i).matrix;
            // Elements 12 to 14 are the translation of the matrix. A negative z lifts the label:
            // 3300 m for the start and 3500 m for the other points, 200 m apart where two of them
            // coincide.
            EXPECT_FLOAT_EQ(lift[12], 0);
            EXPECT_FLOAT_EQ(lift[13], 0);
            EXPECT_FLOAT_EQ(lift[14], i == 0 ? -3300.0f : -3500.0f);
        }
    }
}

// A start limit below 5000 m becomes the zone's height, even when it exceeds the standard 3000 m;
// from 5000 m on the standard applies. A finish on the start gets the limited height too, whereas
// a finish elsewhere and a turn point keep 3000 m despite a limit of their own.
TEST(TaskGfx, ZoneHeightFollowsTheStartLimit)
{
    // One degree of latitude is about 111195 m on a sphere of 6371 km radius, so this is roughly
    // 0.009 degrees. It holds for latitude alone; a degree of longitude is shorter at 47 north.
    const double oneKmNorth = 1000.0 / 111195.0; // degrees
    struct Case
    {
        const char* what;
        std::vector<VntTaskPoint> points;
        // Which point's zone is measured: 0 for the start, 2 for the finish of a three-point task.
        size_t index;
        double height; // m
    };
    // The pair 5000 and 4999 encloses the cut-off and shows that the comparison is strict. In both
    // finish cases start and finish carry the same 2000 m, so the distance between them alone
    // decides the result.
    const Case cases[] = {
        {"start limited to 1500 m", {point(47, 10, 1500), point(47.2, 10)}, 0, 1500},
        {"start without a limit", {point(47, 10, 99999), point(47.2, 10)}, 0, 3000},
        {"start limit just at the cut-off", {point(47, 10, 5000), point(47.2, 10)}, 0, 3000},
        {"start limit just below it", {point(47, 10, 4999), point(47.2, 10)}, 0, 4999},
        {"finish on the start", {point(47, 10, 2000), point(47.2, 10), point(47, 10, 2000)}, 2, 2000},
        {"finish 1 km from the start", {point(47, 10, 2000), point(47.2, 10), point(47 + oneKmNorth, 10, 2000)}, 2, 3000},
        {"turn point with a limit", {point(47, 10), point(47.2, 10, 2000), point(47.3, 10)}, 1, 3000},
    };
    for (const Case& c : cases) {
        const VntTask task = taskOf(c.points);
        VntTaskGfx gfx(nullptr);
        gfx.rebuild(task);
        ASSERT_EQ(gfx.childCount(), c.points.size()) << c.what;
        EXPECT_NEAR(heightOf(zoneOf(gfx, c.index)), c.height, 1e-3) << c.what;
    }
}

// The radius is half the line's length, so 500 gives a wall 1000 m long. The height is handed to
// buildZone directly, which leaves the point's limit of 99999 without effect here.
TEST(TaskGfx, LineIsAWallAcrossItsDirection)
{
    VntTaskPoint line = point(47, 10, 99999, VntTaskPoint::LINE);
    line.radius = 500;
    line.angle1 = 0;
    BtkRefPtr<GngVertexArrayGroup> zone = VntTaskGfx::buildZone(nullptr, line, 1200);
    ASSERT_EQ(zone->vertices->size(), 4u);
    // x north, y east, z down: east end, west end, then both 1200 m up.
    const GngVec3d expected[4] = {{0, 500, 0}, {0, -500, 0}, {0, 500, -1200}, {0, -500, -1200}};
    for (int i = 0; i < 4; ++i) {
        const GngVec3d v = zone->vertices->get(i);
        EXPECT_NEAR(v.x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(v.y, expected[i].y, 1e-3) << i;
        EXPECT_NEAR(v.z, expected[i].z, 1e-3) << i;
    }
    GngIndexRender& render = renderOf(*zone);
    ASSERT_EQ(render.indexArrays.size(), 1u);
    EXPECT_EQ(render.indexArrays[0]->mode, GLenum(GL_TRIANGLE_STRIP));
    // In this vertex order the strip makes the triangles 0-1-2 and 1-2-3, which share the diagonal
    // from the lower west to the upper east corner and fill the rectangle.
    EXPECT_EQ(indicesOf(*render.indexArrays[0]), (std::vector<int>{0, 1, 2, 3}));
    // A line carries a state of its own, while the cylinder test expects none, so that the group's
    // colour reaches it.
    ASSERT_NE(zone->state(), nullptr) << "lines are green";

    // A line facing east runs north-south.
    line.angle1 = 90;
    zone = VntTaskGfx::buildZone(nullptr, line, 1200);
    EXPECT_NEAR(zone->vertices->get(0).x, -500, 1e-3);
    EXPECT_NEAR(zone->vertices->get(1).x, 500, 1e-3);
    EXPECT_NEAR(zone->vertices->get(0).y, 0, 1e-3);
}

TEST(TaskGfx, CylinderIsClosedAtTheSideAndTopWithoutABottom)
{
    // A sector and the unknown type 7 are built as the same cylinder, so whatever is not a line
    // still gets a visible zone.
    for (int zoneType : {int(VntTaskPoint::CYLINDER), int(VntTaskPoint::SECTOR), 7}) {
        VntTaskPoint p = point(47, 10, 99999, zoneType);
        p.radius = 500;
        BtkRefPtr<GngVertexArrayGroup> zone = VntTaskGfx::buildZone(nullptr, p, 3000);
        // One centre, 90 bottom and 90 top vertices. The centre is vertex 0 and lies at the top,
        // since the cap alone uses it.
        ASSERT_EQ(zone->vertices->size(), 181u) << zoneType;
        EXPECT_EQ(zone->state(), nullptr) << "the group's red applies";
        const GngVec3d centre = zone->vertices->get(0);
        EXPECT_NEAR(centre.z, -3000, 1e-3);
        // Bottom vertex j and top vertex j + 90 stand on one vertical edge. The angle runs from 4
        // degrees at j = 1 to 360 at j = 90, so vertex 45 lies at 180 degrees, 500 m south.
        for (int j = 1; j <= 90; ++j) {
            const GngVec3d bottom = zone->vertices->get(j), top = zone->vertices->get(j + 90);
            const double angle = 4.0 * j * M_PI / 180.0;
            EXPECT_NEAR(bottom.x, 500 * std::cos(angle), 1e-3) << j;
            EXPECT_NEAR(bottom.y, 500 * std::sin(angle), 1e-3) << j;
            EXPECT_NEAR(bottom.z, 0, 1e-3) << j;
            EXPECT_NEAR(top.x, bottom.x, 1e-3) << j;
            EXPECT_NEAR(top.y, bottom.y, 1e-3) << j;
            EXPECT_NEAR(top.z, -3000, 1e-3) << j;
        }
        GngIndexRender& render = renderOf(*zone);
        ASSERT_EQ(render.indexArrays.size(), 2u);
        const GngIndexArray& side = *render.indexArrays[0];
        const GngIndexArray& cap = *render.indexArrays[1];
        EXPECT_EQ(side.mode, GLenum(GL_TRIANGLE_STRIP));
        EXPECT_EQ(cap.mode, GLenum(GL_TRIANGLE_FAN));
        // Ninety vertical edges plus the first one repeated make 91 pairs, 182 indices; the fan
        // has the centre, 90 rim vertices and the first of these again, 92.
        ASSERT_EQ(side.size(), 182u);
        ASSERT_EQ(cap.size(), 92u);
        // Closed: the strip ends where it began; the fan returns to its first rim vertex.
        const std::vector<int> strip = indicesOf(side), fan = indicesOf(cap);
        EXPECT_EQ((std::vector<int>(strip.begin(), strip.begin() + 4)), (std::vector<int>{91, 1, 92, 2}));
        EXPECT_EQ((std::vector<int>(strip.end() - 4, strip.end())), (std::vector<int>{180, 90, 91, 1}));
        EXPECT_EQ(fan.front(), 0);
        EXPECT_EQ(fan[1], 91);
        EXPECT_EQ(fan.back(), 91);
        // Every side triangle joins both rings; the fan touches the top ring only.
        for (size_t i = 0; i + 1 < strip.size(); i += 2)
            EXPECT_EQ(strip[i], strip[i + 1] + 90) << i;
        // Indices above 90 belong to the top ring. The loop starts at 1 to pass over the centre.
        for (size_t i = 1; i < fan.size(); ++i)
            EXPECT_GT(fan[i], 90) << i;
        // The 91 entries after the centre hold 90 different values, since 91 stands both first and
        // last.
        EXPECT_EQ((std::set<int>(fan.begin() + 1, fan.end())).size(), 90u) << "each top vertex once";
    }
}

TEST(TaskGfx, RebuildReplacesAndAnEmptyTaskLeavesNothing)
{
    VntTaskGfx gfx(nullptr);
    // The third point repeats the first, and a finish on the start still gets a subtree of its
    // own.
    gfx.rebuild(taskOf({point(47, 10), point(47.1, 10.1), point(47, 10)}));
    ASSERT_EQ(gfx.childCount(), 3u);
    gfx.rebuild(taskOf({point(47, 10), point(47.1, 10.1)}));
    EXPECT_EQ(gfx.childCount(), 2u) << "the old zones are gone";
    EXPECT_EQ(labelsOf(gfx), (std::vector<std::string>{"Start", "Finish"}));
    gfx.rebuild(VntTask());
    EXPECT_EQ(gfx.childCount(), 0u);
    // The scene is filled again first, so that the count of 0 below comes from the null task and
    // not from the empty one before it.
    gfx.rebuild(taskOf({point(47, 10)}));
    gfx.rebuild(nullptr);
    EXPECT_EQ(gfx.childCount(), 0u);
}

} // namespace
