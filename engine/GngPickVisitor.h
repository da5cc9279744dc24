// Finds the drawable nodes under a small window region with GL selection mode: every
// visible render node is drawn alone in selection mode, and each one that produces a
// record becomes a hit with its nearest depth and the path of nodes above it.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngCamera.h"
#include "engine/GngMatrix.h"
#include "engine/GngNode.h"
#include "engine/GngNodeVisitor.h"

class GngStateManager;

#include <vector>

struct GngPickHit
{
    float depth = 0; // selection depth scaled to 0..2 (window depth times 2)
    BtkRefPtr<GngNode> node;
    // Root first; level-of-detail groups are left out.
    GngNodeList path;
};

class GngPickVisitor : public GngNodeVisitor
{
public:
    explicit GngPickVisitor(GngCamera* camera);

    void visitGroup(GngGroup& group) override;
    void visitRenderNode(GngRenderNode& node) override;
    void visitTextLabel(GngTextLabel& label) override;
    void visitIndexRender(GngIndexRender& node) override;
    void visitTransform(GngTransform& node) override;
    void visitLinearControl(GngLinearControl& node) override;
    void visitQuaternionAnim(GngQuaternionAnim& node) override;
    void visitTranslateAnim(GngTranslateAnim& node) override;
    void visitLODGroup(GngLODGroup& group) override;
    void visitBillboard(GngGroup& group) override;
    void visitVertexArrayGroup(GngVertexArrayGroup& group) override;
    void visitImpostor(GngGroup& group) override { visitGroup(group); }
    void visitDistSortedGroup(GngDistSortedGroup& group) override;

    // The billboard matrix: the modelview's rotation cancelled, so children face the eye.
    static GngMatrix facingMatrix(const GngMatrix& modelview);

    int isVisible(GngNode& node, GngCamera* camera);
    void addHit(GngNode& node, const GngNodeList& nodePath, float depth);
    void pushMatrix() { matrixStack_.push_back(modelview_); }
    void popMatrix();

    // The nodes under window position (x, y) (pixels, origin top left) in the subtree,
    // nearest first: the camera's viewport and the pick projection set up, the manager
    // made current, the walk, the projection restored. The caller sets near and far.
    static std::vector<GngPickHit> pick(GngCamera* camera, GngStateManager* manager, GngNode* subtree, int x, int y);
    // Ascending depth; equal depths in no defined order.
    static void sortHits(std::vector<GngPickHit>& hits);

    std::vector<GngPickHit> hits;

private:
    // The common part of groups that only descend: verdict, path, traverse.
    void descend(GngGroup& group);
    void enterTransform(GngTransform& node, const GngMatrix& local, bool askCullTest);

    GngNodeList path_;
    std::vector<int32_t> cullStack_;
    std::vector<GngMatrix> matrixStack_;
    GngMatrix modelview_;
    BtkRefPtr<GngCamera> camera_;
};
