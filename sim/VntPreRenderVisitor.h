// The pass before the world is drawn: walks groups and transforms with the same culling
// as the render (verdicts cached per node and frame, a group wholly inside passes that on)
// and prepares what must be ready before drawing: each visible terrain area's level of
// detail and shadow maps, and the impostors of visible clouds, at most cloudLimit a frame
// (no limit when negative).
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngCamera.h"
#include "engine/GngMatrix.h"
#include "engine/GngNodeVisitor.h"

#include <vector>

class GngNode;

class VntPreRenderVisitor : public GngNodeVisitor
{
public:
    explicit VntPreRenderVisitor(GngCamera* camera);
    ~VntPreRenderVisitor() override;

    void visitNode(GngNode& node) override;
    void visitGroup(GngGroup& group) override;
    void visitRenderNode(GngRenderNode& node) override;
    void visitTransform(GngTransform& node) override;
    void visitDistSortedGroup(GngDistSortedGroup& group) override;

    // 0 invisible (or hidden), 1 wholly inside, 2 partly inside.
    int isVisible(GngNode& node, GngCamera* camera);

    bool terrainShadows = false;
    int cloudCount = 0;  // impostors updated this frame
    int cloudLimit = -1; // negative: no limit

private:
    void traverseGroup(GngGroup& group, int childVisibility);

    std::vector<int> visibility_;
    std::vector<GngMatrix> matrixStack_;
    GngMatrix modelview_;
    BtkRefPtr<GngCamera> camera_;
    GngMatrix view_;
};
