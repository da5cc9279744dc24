// A render traversal that draws a subtree as a flat silhouette for shadow textures: one
// state of its own (no lighting, depth test, blending or 2D texturing, one colour), node
// states ignored, nothing deferred, only positions bound, level of detail at metric 0,
// and the frame's verdict cache left untouched.
#pragma once

#include "engine/GngRenderVisitor.h"
#include "engine/GngState.h"

class GngShadowMapVisitor : public GngRenderVisitor
{
public:
    explicit GngShadowMapVisitor(GngCamera* camera);
    GngShadowMapVisitor(GngCamera* camera, const GngMatrix& modelview);

    void visitGroup(GngGroup& group) override;
    void visitRenderNode(GngRenderNode& node) override;
    void visitIndexRender(GngIndexRender& node) override;
    void visitTransform(GngTransform& node) override;
    void visitLODGroup(GngLODGroup& group) override;
    void visitVertexArrayGroup(GngVertexArrayGroup& group) override;
    void visitLightSource(GngLightSource&) override {}
    void visitDistSortedGroup(GngDistSortedGroup& group) override;
    // Hierarchical test with the radius unscaled; reads and writes no cache.
    int isVisible(GngNode& node, GngCamera* camera) override;

    // Applies flatState on the current manager; the user calls it before the walk, after
    // changing the colour if wanted.
    void applyState();

    GngState flatState;

private:
    void buildFlatState();
};
