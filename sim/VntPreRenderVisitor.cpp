/*
 * Walks the scene graph with a running modelview matrix and a stack of culling verdicts, and
 * updates the clouds and terrain it reaches. Groups and transforms hand their verdict down through
 * traverseGroup, which spares nodes under a wholly visible parent their own sphere test. The
 * matrix starts as the camera's view copied at construction, so later camera moves do not reach an
 * existing visitor.
 */
#include "sim/VntPreRenderVisitor.h"

#include "engine/GngBoundingSphere.h"
#include "engine/GngDistSortedGroup.h"
#include "engine/GngGroup.h"
#include "engine/GngRenderNode.h"
#include "engine/GngScene.h"
#include "engine/GngStateManager.h"
#include "engine/GngTransform.h"
#include "terrain/GgTerrain.h"
#include "weather/VntCloud.h"

VntPreRenderVisitor::VntPreRenderVisitor(GngCamera* camera) : camera_(camera)
{
    if (camera)
        view_ = camera->view;
    modelview_ = view_;
}

VntPreRenderVisitor::~VntPreRenderVisitor() = default;

int VntPreRenderVisitor::isVisible(GngNode& node, GngCamera* camera)
{
    if (node.hidden)
        return 0;
    GngScene* scene = node.scene();
    const int32_t frame = scene ? scene->frameNumber : 0;
    // A node already judged this frame returns its stored verdict; one outside a scene has no
    // frame to compare and is judged on each call.
    if (scene && node.cullFrame == frame)
        return node.cullResult;
    int verdict = 1;
    // Only a parent verdict of 1 spares the test; an empty stack means the root, which is tested.
    if (visibility_.empty() || visibility_.back() != 1) {
        GngBoundingSphere sphere = node.getBound();
        sphere.transform(modelview_);
        verdict = camera ? camera->testSphere(sphere.centre[0], sphere.centre[1], sphere.centre[2], sphere.radius)
                         : 1;
    }
    if (scene) {
        node.cullResult = verdict;
        node.cullFrame = frame;
    }
    return verdict;
}

void VntPreRenderVisitor::visitNode(GngNode& node)
{
    node.cullTest(camera_.get(), modelview_);
}

void VntPreRenderVisitor::traverseGroup(GngGroup& group, int childVisibility)
{
    visibility_.push_back(childVisibility);
    group.traverse(*this);
    visibility_.pop_back();
}

void VntPreRenderVisitor::visitGroup(GngGroup& group)
{
    if (!group.cullTest(camera_.get(), modelview_))
        return;
    const int v = isVisible(group, camera_.get());
    if (v != 0)
        traverseGroup(group, v);
}

void VntPreRenderVisitor::visitDistSortedGroup(GngDistSortedGroup& group)
{
    visitGroup(group);
}

void VntPreRenderVisitor::visitTransform(GngTransform& node)
{
    if (!node.cullTest(camera_.get(), modelview_))
        return;
    const int v = isVisible(node, camera_.get());
    if (v == 0)
        return;
    matrixStack_.push_back(modelview_);
    modelview_.multiply(modelview_, node.matrix);
    // Passing 1 makes the children count as wholly inside, even when this node is only partly so.
    traverseGroup(node, node.skipChildCulling ? 1 : v);
    // Siblings visited next need the parent's matrix again.
    modelview_ = matrixStack_.back();
    matrixStack_.pop_back();
}

void VntPreRenderVisitor::visitRenderNode(GngRenderNode& node)
{
    auto* cloud = dynamic_cast<VntCloud*>(&node);
    auto* terrain = cloud ? nullptr : dynamic_cast<GgTerrain*>(&node);
    if (!cloud && !terrain)
        return;
    if (!node.cullTest(camera_.get(), modelview_) || isVisible(node, camera_.get()) == 0)
        return;
    if (cloud) {
        if (cloudLimit >= 0 && cloudCount >= cloudLimit)
            return;
        // Only an update that returns true uses up the limit.
        if (cloud->updateImpostor(camera_.get(), modelview_))
            ++cloudCount;
        return;
    }
    terrain->prepare(camera_.get(), modelview_);
    if (!terrainShadows)
        return;
    // The push and pop keep state changes of the shadow update from leaking into later work.
    GngStateManager* manager = GngStateManager::current();
    if (manager)
        manager->pushState();
    terrain->updateShadows();
    if (manager)
        manager->popState();
}
