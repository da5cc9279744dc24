/*
 * Draws the nodes below a starting point in one flat state, whatever states the nodes carry. The
 * caller applies flatState once through applyState and then starts the walk; each group asks enter
 * for a verdict, stops at 0 and otherwise keeps the verdict on visibility_ while its children are
 * visited. Vertex array groups bind their positions on the current state manager, so that manager
 * must stay the same during the walk.
 */
#include "engine/GngShadowMapVisitor.h"

#include "engine/GngDistSortedGroup.h"
#include "engine/GngIndexRender.h"
#include "engine/GngLODGroup.h"
#include "engine/GngRenderNode.h"
#include "engine/GngVertexArrayGroup.h"

GngShadowMapVisitor::GngShadowMapVisitor(GngCamera* camera) : GngRenderVisitor(camera)
{
    buildFlatState();
}

GngShadowMapVisitor::GngShadowMapVisitor(GngCamera* camera, const GngMatrix& modelview)
    : GngRenderVisitor(camera, modelview)
{
    buildFlatState();
}

void GngShadowMapVisitor::buildFlatState()
{
    // Lives inside the visitor: one extra reference so that no handle ever frees it.
    flatState.ref();
    flatState.disable(GL_LIGHTING);
    flatState.disable(GL_DEPTH_TEST);
    flatState.disable(GL_BLEND);
    // This creates unit 0 in flatState, so applying it switches 2D texturing off on that unit.
    flatState.setTextureModeOff(GL_TEXTURE_2D, 0);
    flatState.setColor(GngVec4f(1, 1, 1, 1));
}

void GngShadowMapVisitor::applyState()
{
    if (GngStateManager* manager = GngStateManager::current())
        manager->apply(flatState);
}

int GngShadowMapVisitor::isVisible(GngNode& node, GngCamera* camera)
{
    if (node.hidden)
        return 0;
    // A parent with verdict 1 passes it on to its children without another sphere test; a hidden
    // child has already been turned away above.
    if (!visibility_.empty() && visibility_.back() == 1)
        return 1;
    GngBoundingSphere sphere = eyeSphere(node, false);
    return camera ? camera->testSphere(sphere.centre[0], sphere.centre[1], sphere.centre[2], sphere.radius) : 1;
}

void GngShadowMapVisitor::visitGroup(GngGroup& group)
{
    const int v = enter(group);
    if (v == 0)
        return;
    visibility_.push_back(v);
    group.traverse(*this);
    visibility_.pop_back();
}

void GngShadowMapVisitor::visitDistSortedGroup(GngDistSortedGroup& group)
{
    // Children are drawn in stored order: with one colour, no blending and no depth test, the
    // order does not change the silhouette.
    visitGroup(group);
}

void GngShadowMapVisitor::visitRenderNode(GngRenderNode& node)
{
    if (enter(node) == 0)
        return;
    drawLeaf(node);
}

void GngShadowMapVisitor::visitIndexRender(GngIndexRender& node)
{
    visitRenderNode(node);
}

void GngShadowMapVisitor::visitTransform(GngTransform& node)
{
    transformVisit(node, false);
}

void GngShadowMapVisitor::visitLODGroup(GngLODGroup& group)
{
    const int v = enter(group);
    if (v == 0)
        return;
    visibility_.push_back(v);
    // Metric 0 picks the same child wherever the camera is; a group may have none to offer.
    if (GngNode* child = group.selectChild(0))
        child->accept(*this);
    visibility_.pop_back();
}

void GngShadowMapVisitor::visitVertexArrayGroup(GngVertexArrayGroup& group)
{
    const int v = enter(group);
    if (v == 0)
        return;
    visibility_.push_back(v);
    GngStateManager* manager = GngStateManager::current();
    // Holds a reference during the walk, so the outer array lives until it is bound again below.
    BtkRefPtr<GngVertexArray> remembered;
    if (manager) {
        remembered = manager->boundArrays().vertices;
        manager->setVertexArray(group.vertices.get());
        // Colours, normals and texture coordinates are not needed for a silhouette; they stay off
        // after the group, and just the positions are given back.
        manager->setColorArray(nullptr);
        manager->setNormalArray(nullptr);
        manager->resetTexCoordArrays();
    }
    group.traverse(*this);
    if (manager)
        manager->setVertexArray(remembered.get());
    visibility_.pop_back();
}
