// Where the line of sight through one window pixel meets the terrain: walks the scene like
// the pick visitor, carrying the modelview and the view-volume test down to the terrain
// areas, and at each area tests the ray against the tiles as they are drawn this frame
// (quad tiles' fans, TIN tiles' strips at their display level) on the CPU. Every triangle
// the ray enters from its front side is a hit, in the order the walk finds them: areas in
// visiting order, in a quad tile its drawn children first, then its own fan. A caller that
// wants the nearest hit picks it.
#pragma once

#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "engine/GngCamera.h"
#include "engine/GngMatrix.h"
#include "engine/GngNodeVisitor.h"

#include <cstdint>
#include <vector>

class GgQuadTile;
class GgTerrain;
class GgTerrainGroup;
class GgTile;
class GgTinTile;
class GngNode;

struct GgRayHit
{
    GgTile* tile = nullptr; // the tile whose triangle was hit
    BtkVec3d point;         // earth-centred, on the triangle's plane
    double t = 0;           // m from the ray origin along the direction; negative behind it
};

class GgRayIntersectVisitor : public GngNodeVisitor
{
public:
    // x, y: the window pixel in GL window coordinates (origin bottom left).
    GgRayIntersectVisitor(GngCamera* camera, int x, int y);

    void visitGroup(GngGroup& group) override;
    void visitRenderNode(GngRenderNode& node) override;
    void visitTextLabel(GngTextLabel& label) override;
    void visitIndexRender(GngIndexRender& node) override;
    void visitTransform(GngTransform& node) override;
    void visitLinearControl(GngLinearControl& node) override;
    void visitLODGroup(GngLODGroup& group) override;
    void visitBillboard(GngGroup& group) override;
    void visitVertexArrayGroup(GngVertexArrayGroup& group) override;
    void visitImpostor(GngGroup& group) override { visitGroup(group); }
    void visitDistSortedGroup(GngDistSortedGroup& group) override;
    // Animated subtrees are not searched; lights and plain nodes hold no terrain.

    // The terrain test of one area with the current modelview: builds the ray through the
    // pixel and walks the area's tiles. For areas held outside a scene graph as well.
    void intersectTerrain(GgTerrain& area);
    // Every area of the group in order, as the scene walk would visit them.
    void intersectGroup(GgTerrainGroup& group);

    // Visibility of a node for the current modelview: 0 outside, 1 inside, 2 intersecting.
    int isVisible(GngNode& node);

    const GngMatrix& modelview() const { return modelview_; }
    void setModelview(const GngMatrix& modelview) { modelview_ = modelview; }

    // The ray of the last area tested, earth-centred (m).
    BtkVec3d nearPoint, farPoint;
    BtkVec3d origin, direction; // direction is a unit vector
    std::vector<GgRayHit> hits;

private:
    // Near and far points of the pixel; false when the matrices cannot be inverted.
    bool unproject();
    void enter(GngGroup& group, const GngMatrix* local);
    void walkTile(GgTile& tile);
    void walkQuadTile(GgQuadTile& tile);
    void walkTinTile(GgTinTile& tile);
    void testTriangle(const BtkVec3d& p0, const BtkVec3d& p1, const BtkVec3d& p2);

    std::vector<int32_t> cullStack_;
    std::vector<GngMatrix> matrixStack_;
    GngMatrix modelview_;
    BtkRefPtr<GngCamera> camera_;
    int x_, y_;
    GgTile* tile_ = nullptr;      // the tile whose triangles are tested
    GgTerrain* terrain_ = nullptr; // the area being tested
};
