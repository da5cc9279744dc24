/*
 * Carries a modelview matrix and a culling result down the scene graph and, at a terrain area,
 * turns the window pixel into a ray and tests it against the tile triangles. The group visits push
 * what they change and pop it after their children, so the walk's state is back in place when a
 * visit returns. intersectTerrain sets the ray, the area and the tile pointer, which the tile
 * walks and testTriangle read, so those cannot run before it. Hits are appended to one vector over
 * successive areas and are not cleared here.
 */
#include "terrain/GgRayIntersectVisitor.h"

#include "engine/GngPickVisitor.h"

#include "base/BtkMath.h"
#include "engine/GngDistSortedGroup.h"
#include "engine/GngIndexRender.h"
#include "engine/GngLODGroup.h"
#include "engine/GngLinearControl.h"
#include "engine/GngMatrixd.h"
#include "engine/GngRenderNode.h"
#include "engine/GngStateManager.h"
#include "engine/GngTextLabel.h"
#include "engine/GngTransform.h"
#include "engine/GngVertexArrayGroup.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTinTile.h"

#include <cmath>
#include <cstdio>

namespace {
// a x b in doubles, without the float matrix product's division by the last element.
GngMatrixd product(const GngMatrix& a, const GngMatrix& b)
{
    GngMatrixd r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            // Elements are stored by column: row 1 of column 2 is m[9]. The sum runs along a row
            // of a and down a column of b, so b is applied to a point first.
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += double(a.m[4 * k + row]) * double(b.m[4 * c + k]);
            r.m[4 * c + row] = sum;
        }
    r.kind = GngKind::general;
    return r;
}

} // namespace

GgRayIntersectVisitor::GgRayIntersectVisitor(GngCamera* camera, int x, int y) : camera_(camera), x_(x), y_(y)
{
    // Without a camera the matrix keeps its default until setModelview, and unproject refuses, so
    // no triangle gets tested.
    if (camera)
        modelview_ = camera->view;
}

// ---- Scene walk ----

int GgRayIntersectVisitor::isVisible(GngNode& node)
{
    if (node.hidden)
        return 0;
    // A parent wholly inside the view volume spares its descendants the test. The stack holds only
    // 1 or 2, because the visits return before pushing a 0.
    if (!cullStack_.empty() && cullStack_.back() == 1)
        return 1;
    if (!camera_)
        return 2;
    const GngBoundingSphere& sphere = node.getBound();
    const float* m = modelview_.m;
    const double x = sphere.centre[0], y = sphere.centre[1], z = sphere.centre[2];
    double ex = m[0] * x + m[4] * y + m[8] * z + m[12];
    double ey = m[1] * x + m[5] * y + m[9] * z + m[13];
    double ez = m[2] * x + m[6] * y + m[10] * z + m[14];
    const double ew = m[3] * x + m[7] * y + m[11] * z + m[15];
    // An affine modelview gives ew = 1 and needs no division; the test for 0 keeps a degenerate
    // matrix from dividing by zero.
    if (ew != 0 && ew != 1) {
        ex /= ew;
        ey /= ew;
        ez /= ew;
    }
    // The radius as stored: the modelview does not scale it.
    return camera_->testSphere(float(ex), float(ey), float(ez), sphere.radius);
}

// The group is tested before local is applied, so its bound is taken in its parent's coordinates.
// Afterwards the saved matrix is copied back; undoing local with an inverse would gather rounding
// errors.
void GgRayIntersectVisitor::enter(GngGroup& group, const GngMatrix* local)
{
    const int v = isVisible(group);
    if (v == 0)
        return;
    cullStack_.push_back(v);
    if (local) {
        matrixStack_.push_back(modelview_);
        modelview_.multiply(modelview_, *local);
    }
    group.traverse(*this);
    if (local) {
        modelview_ = matrixStack_.back();
        matrixStack_.pop_back();
    }
    cullStack_.pop_back();
}

void GgRayIntersectVisitor::visitGroup(GngGroup& group)
{
    enter(group, nullptr);
}

void GgRayIntersectVisitor::visitTransform(GngTransform& node)
{
    enter(node, &node.matrix);
}

void GgRayIntersectVisitor::visitLinearControl(GngLinearControl& node)
{
    visitTransform(node);
}

void GgRayIntersectVisitor::visitBillboard(GngGroup& group)
{
    const GngMatrix facing = GngPickVisitor::facingMatrix(modelview_);
    enter(group, &facing);
}

void GgRayIntersectVisitor::visitLODGroup(GngLODGroup& group)
{
    const int v = isVisible(group);
    if (v == 0)
        return;
    cullStack_.push_back(v);
    // The translation column of the modelview is the group's local origin in eye coordinates, so
    // its length is the distance from the eye. The metric falls back to 0 without a camera or
    // viewport height. Just the selected child is visited, as traversing the group could test
    // terrain of other detail levels.
    const double distance = std::sqrt(double(modelview_[12]) * modelview_[12] + double(modelview_[13]) * modelview_[13] +
                                      double(modelview_[14]) * modelview_[14]);
    const double metric = camera_ && camera_->viewportHeight > 0 ? camera_->pixelSize(distance) : 0.0;
    if (GngNode* child = group.selectChild(metric))
        child->accept(*this);
    cullStack_.pop_back();
}

void GgRayIntersectVisitor::visitVertexArrayGroup(GngVertexArrayGroup& group)
{
    const int v = isVisible(group);
    if (v == 0)
        return;
    cullStack_.push_back(v);
    // Bound as the pick visitor binds them, so render nodes below see their arrays, and
    // given back afterwards.
    GngStateManager* manager = GngStateManager::current();
    if (manager)
        manager->pushArrays(group);
    group.traverse(*this);
    if (manager)
        manager->popArrays();
    cullStack_.pop_back();
}

void GgRayIntersectVisitor::visitDistSortedGroup(GngDistSortedGroup& group)
{
    const int v = isVisible(group);
    if (v == 0)
        return;
    cullStack_.push_back(v);
    group.sortChildren(camera_.get(), modelview_);
    group.traverse(*this);
    cullStack_.pop_back();
}

void GgRayIntersectVisitor::visitRenderNode(GngRenderNode& node)
{
    if (isVisible(node) == 0)
        return;
    if (auto* area = dynamic_cast<GgTerrain*>(&node))
        intersectTerrain(*area);
}

void GgRayIntersectVisitor::visitTextLabel(GngTextLabel& label)
{
    visitRenderNode(label);
}

void GgRayIntersectVisitor::visitIndexRender(GngIndexRender& node)
{
    visitRenderNode(node);
}

// ---- The terrain test ----

bool GgRayIntersectVisitor::unproject()
{
    if (!camera_ || camera_->viewportWidth <= 0 || camera_->viewportHeight <= 0)
        return false;
    // modelview_ already contains the transforms above the area, so the inverse leads from device
    // coordinates back to the area's render coordinates, and adding the render origin below makes
    // the points earth-centred.
    GngMatrixd forward = product(camera_->projection(), modelview_);
    GngMatrixd inverse;
    if (!inverse.invert(forward))
        return false;
    // Window to normalised device coordinates, then back through the inverse.
    const double nx = 2.0 * (x_ - camera_->viewportX) / camera_->viewportWidth - 1.0;
    // In an 800 by 600 viewport at 0, 0 the pixel (400, 150) gives nx = 0 and ny = -0.5.
    const double ny = 2.0 * (y_ - camera_->viewportY) / camera_->viewportHeight - 1.0;
    BtkVec3d points[2];
    for (int i = 0; i < 2; ++i) {
        const double nz = i == 0 ? -1.0 : 1.0;
        double out[4];
        for (int row = 0; row < 4; ++row)
            out[row] = inverse.m[row] * nx + inverse.m[4 + row] * ny + inverse.m[8 + row] * nz + inverse.m[12 + row];
        // A w of 0 is a point at infinity, which has no position to return.
        if (out[3] == 0)
            return false;
        points[i] = BtkVec3d(out[0], out[1], out[2]) / out[3] + Btk::renderOrigin;
    }
    nearPoint = points[0];
    farPoint = points[1];
    return true;
}

void GgRayIntersectVisitor::intersectTerrain(GgTerrain& area)
{
    if (!unproject())
        return;
    const BtkVec3d along = farPoint - nearPoint;
    const double length = along.length();
    // Written as a negation so that a NaN length is refused along with 0, before the division by
    // it.
    if (!(length > 0))
        return;
    origin = nearPoint;
    direction = along / length;
    tile_ = nullptr;
    terrain_ = &area;
    if (area.rootTile())
        walkTile(*area.rootTile());
}

void GgRayIntersectVisitor::intersectGroup(GgTerrainGroup& group)
{
    for (const auto& area : group.areas)
        if (!area->hidden)
            intersectTerrain(*area);
}

// Prunes a subtree by its bounding sphere. As direction has unit length, the cross product's
// length is the perpendicular distance from the centre to the line: a centre 300 m along and 40 m
// aside gives 40, and a radius of 40 or less is skipped. The line runs both ways, so tiles behind
// the origin pass too.
void GgRayIntersectVisitor::walkTile(GgTile& tile)
{
    const BtkVec3d centre = tile.isTin() ? static_cast<GgTinTile&>(tile).centre
                                         : terrain_->vertexPosition(static_cast<GgQuadTile&>(tile).centreVertex());
    const double distance = (centre - origin).cross(direction).length();
    if (tile.radius <= distance)
        return;
    if (tile.isTin())
        walkTinTile(static_cast<GgTinTile&>(tile));
    else
        walkQuadTile(static_cast<GgQuadTile&>(tile));
}

void GgRayIntersectVisitor::walkQuadTile(GgQuadTile& tile)
{
    for (int i = 0; i < 4; ++i)
        if (tile.child(i) && (tile.flags & (0x10 << i)))
            walkTile(*tile.child(i));
    if ((tile.flags & 0xf0) == 0xf0)
        return;
    // Set after the children's walk, since walking a child leaves tile_ pointing at that child.
    tile_ = &tile;
    // The fan the tile draws for its uncovered quarters; reopenings repeat the centre and
    // add only empty triangles, which are left out.
    const std::vector<int> fan = tile.buildFan();
    // A fan c, a, b, c, d, e gives c-a-b at j = 2, skips j = 3 and 4, where c is repeated, and
    // gives c-d-e at j = 5.
    for (size_t j = 2; j < fan.size(); ++j) {
        if (fan[j - 1] == fan[0] || fan[j] == fan[0] || fan[j] == fan[j - 1])
            continue;
        testTriangle(terrain_->vertexPosition(fan[0]), terrain_->vertexPosition(fan[j - 1]),
                     terrain_->vertexPosition(fan[j]));
    }
}

void GgRayIntersectVisitor::walkTinTile(GgTinTile& tile)
{
    tile_ = &tile;
    const std::vector<float>& positions = tile.positions();
    // Positions are float triples relative to the tile centre; the centre is added in doubles to
    // keep precision at earth-centred size. Triangles with an index at or beyond this count are
    // dropped.
    const size_t vertexCount = positions.size() / 3;
    auto vertexAt = [&](uint16_t index) {
        const float* p = &positions[size_t(index) * 3];
        return tile.centre + BtkVec3d(p[0], p[1], p[2]);
    };
    // The strips the tile draws at its display level towards this frame's neighbours.
    for (const GgBlockGroup* group : tile.groupsToDraw(tile.neighbours()))
        for (const auto& block : *group) {
            if (!block)
                continue;
            block->forEachTriangle([&](uint16_t a, uint16_t b, uint16_t c) {
                if (a < vertexCount && b < vertexCount && c < vertexCount)
                    testTriangle(vertexAt(a), vertexAt(b), vertexAt(c));
            });
        }
}

// From origin (0.2, 0.2, 1) along (0, 0, -1), the triangle (0,0,0), (1,0,0), (0,1,0) gives edge
// values 0.2, 0.6 and 0.2 and is hit at t = 1. From below the signs turn and it is rejected. A
// value of exactly 0 passes, so a ray through a shared edge can hit both triangles.
void GgRayIntersectVisitor::testTriangle(const BtkVec3d& p0, const BtkVec3d& p1, const BtkVec3d& p2)
{
    // The ray passes each edge on its inner side: it enters a counter-clockwise triangle
    // (seen from above) from the front.
    const BtkVec3d* p[3] = {&p0, &p1, &p2};
    for (int k = 0; k < 3; ++k) {
        const BtkVec3d& a = *p[k];
        const BtkVec3d& b = *p[(k + 1) % 3];
        if ((b - a).cross(a - origin).dot(direction) < 0)
            return;
    }
    const BtkVec3d normal = (p1 - p0).cross(p2 - p1);
    const double facing = direction.dot(normal);
    // A ray lying in the triangle's plane has no single point to give.
    if (facing == 0)
        return;
    std::fputs("Found quad tile containing ray:\n", stderr);
    GgRayHit hit;
    hit.tile = tile_;
    hit.t = (p0 - origin).dot(normal) / facing;
    hit.point = origin + direction * hit.t;
    hits.push_back(hit);
}
