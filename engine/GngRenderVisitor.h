// The render traversal of one scene for one camera: hierarchical culling with a verdict
// cached per node and frame, node states through the current state manager, display
// lists, array groups, lights, level of detail and sorted groups; opaque render nodes
// are drawn at once, transparent ones recorded and drawn by renderBins in the order met.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngBoundingSphere.h"
#include "engine/GngCamera.h"
#include "engine/GngMatrix.h"
#include "engine/GngNodeVisitor.h"
#include "engine/GngRenderItem.h"

#include <vector>

class GngRenderVisitor : public GngNodeVisitor
{
public:
    explicit GngRenderVisitor(GngCamera* camera);
    // Walks under a local origin: the modelview starts as the given matrix.
    GngRenderVisitor(GngCamera* camera, const GngMatrix& modelview);
    ~GngRenderVisitor() override;

    void visitNode(GngNode& node) override;
    void visitGroup(GngGroup& group) override;
    void visitRenderNode(GngRenderNode& node) override;
    // A label beyond its maximum distance from the eye is not drawn.
    void visitTextLabel(GngTextLabel& label) override;
    void visitIndexRender(GngIndexRender& node) override;
    void visitTransform(GngTransform& node) override;
    void visitLinearControl(GngLinearControl& node) override;
    void visitQuaternionAnim(GngQuaternionAnim& node) override;
    void visitTranslateAnim(GngTranslateAnim& node) override;
    void visitLODGroup(GngLODGroup& group) override;
    void visitVertexArrayGroup(GngVertexArrayGroup& group) override;
    void visitLightSource(GngLightSource& node) override;
    void visitDistSortedGroup(GngDistSortedGroup& group) override;
    // 0 outside (or hidden), 1 wholly inside, 2 intersecting; cached in the node for the
    // scene's frame.
    virtual int isVisible(GngNode& node, GngCamera* camera);

    // Draws the bins in index order, then the deferred items, each in recording order,
    // and empties them (the bins stay).
    void renderBins();

    void pushMatrix() { matrixStack_.push_back(modelview_); }
    void popMatrix();
    // Loads the modelview into GL unless GL holds it already.
    void loadModelview();
    // Pushes the manager's state when the node asks for it, then applies the node's state.
    void applyNodeState(GngNode& node);
    // Pops what applyNodeState pushed; lazily after a draw that left GL as the cache knows it.
    void undoNodeState(GngNode& node, bool lazily = false);

    const GngMatrix& modelview() const { return modelview_; }
    GngCamera* camera() const { return camera_.get(); }
    size_t visibilityDepth() const { return visibility_.size(); }
    size_t matrixDepth() const { return matrixStack_.size(); }

    // Cleared by a pass that must not reuse the verdicts of an earlier pass of the frame.
    bool useCullCache = true;
    std::vector<std::vector<GngRenderItem>> bins;
    std::vector<GngRenderItem> deferred;

protected:
    // The first two steps of every group-like handler: cullTest, then the verdict.
    int enter(GngNode& node);
    // The sphere of the node in eye coordinates, bound recomputed when stale; radius
    // scaled by the modelview unless told otherwise.
    GngBoundingSphere eyeSphere(GngNode& node, bool scaleRadius);
    void transformVisit(GngTransform& node, bool skipRule);
    // Distance (m) of the current local origin from the eye.
    double eyeDistance() const;
    void pushTransform(const GngTransform& node);
    void popTransform();
    void drawDisplayList(GngGroup& group);
    void record(GngRenderNode& node, std::vector<GngRenderItem>& into);
    // The node's draw under the modelview, loaded only when GL does not hold it. True
    // when the draw left GL's state as the cache knows it (its level may pop lazily).
    bool drawLeaf(GngRenderNode& node);

    std::vector<int32_t> visibility_;
    std::vector<GngMatrix> matrixStack_;
    GngMatrix modelview_;
    // Depth of the matrix stack entry GL's modelview holds; -1 when unknown. The walk
    // starts with GL holding the starting modelview.
    int loadedDepth_ = 0;
    BtkRefPtr<GngCamera> camera_;
};
