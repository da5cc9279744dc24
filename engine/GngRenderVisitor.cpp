#include "engine/GngRenderVisitor.h"

#include "engine/GngDistSortedGroup.h"
#include "engine/GngIndexRender.h"
#include "engine/GngLODGroup.h"
#include "engine/GngLightSource.h"
#include "engine/GngLinearControl.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngRenderNode.h"
#include "engine/GngScene.h"
#include "engine/GngTextLabel.h"
#include "engine/GngTranslateAnim.h"
#include "engine/GngVertexArrayGroup.h"

#include <cmath>

GngRenderVisitor::GngRenderVisitor(GngCamera* camera) : camera_(camera)
{
    if (camera)
        modelview_ = camera->view;
}

GngRenderVisitor::GngRenderVisitor(GngCamera* camera, const GngMatrix& modelview)
    : modelview_(modelview), camera_(camera)
{
}

GngRenderVisitor::~GngRenderVisitor()
{
    // A walk whose bins are never drawn leaves nothing pending either.
    if (GngStateManager* manager = GngStateManager::current())
        manager->flushPops();
}

void GngRenderVisitor::popMatrix()
{
    if (matrixStack_.empty())
        return;
    modelview_ = matrixStack_.back();
    matrixStack_.pop_back();
    if (loadedDepth_ > int(matrixStack_.size()))
        loadedDepth_ = -1;
}

void GngRenderVisitor::loadModelview()
{
    const int depth = int(matrixStack_.size());
    if (loadedDepth_ == depth)
        return;
    GngGLCalls::loadMatrixf(modelview_.data());
    loadedDepth_ = depth;
}

bool GngRenderVisitor::drawLeaf(GngRenderNode& node)
{
    loadModelview();
    // Index renders only draw from arrays; any other drawable may bind, load or point as
    // it likes, so it gets no buffer bound and leaves the matrix unknown.
    const bool plain = node.isA(GngTypeId::IndexRender);
    GngStateManager* manager = GngStateManager::current();
    if (manager) {
        manager->flushPops();
        if (!plain)
            manager->releaseBuffers();
    }
    node.draw(camera_.get(), modelview_);
    if (!plain)
        loadedDepth_ = -1;
    // A draw from a colour array leaves GL's current colour undefined: the cache's
    // colour is sent again by an exact pop.
    return plain && manager && !manager->colourArrayOn();
}

void GngRenderVisitor::applyNodeState(GngNode& node)
{
    GngStateManager* manager = GngStateManager::current();
    if (!node.state() || !manager)
        return;
    if (node.pushState)
        manager->pushState();
    manager->apply(*node.state());
}

void GngRenderVisitor::undoNodeState(GngNode& node, bool lazily)
{
    GngStateManager* manager = GngStateManager::current();
    if (!node.state() || !node.pushState || !manager)
        return;
    if (lazily)
        manager->popStateLazily();
    else
        manager->popState();
}

GngBoundingSphere GngRenderVisitor::eyeSphere(GngNode& node, bool scaleRadius)
{
    GngBoundingSphere sphere = node.getBound();
    const float radius = sphere.radius;
    sphere.transform(modelview_);
    if (!scaleRadius)
        sphere.radius = radius;
    return sphere;
}

int GngRenderVisitor::isVisible(GngNode& node, GngCamera* camera)
{
    if (node.hidden)
        return 0;
    // Nodes outside any scene have no frame to key a verdict on: never cached.
    GngScene* scene = node.scene();
    const bool cached = scene != nullptr;
    const int32_t frame = cached ? scene->frameNumber : 0;
    if (cached && useCullCache && node.cullFrame == frame)
        return node.cullResult;
    int verdict = 1;
    if (visibility_.empty() || visibility_.back() != 1) {
        GngBoundingSphere sphere = eyeSphere(node, true);
        verdict = camera ? camera->testSphere(sphere.centre[0], sphere.centre[1], sphere.centre[2], sphere.radius)
                         : 1;
    }
    if (cached) {
        node.cullResult = verdict;
        node.cullFrame = frame;
    }
    return verdict;
}

int GngRenderVisitor::enter(GngNode& node)
{
    if (!node.cullTest(camera_.get(), modelview_))
        return 0;
    return isVisible(node, camera_.get());
}

void GngRenderVisitor::visitNode(GngNode& node)
{
    node.cullTest(camera_.get(), modelview_);
}

void GngRenderVisitor::drawDisplayList(GngGroup& group)
{
    GngScene* scene = group.scene();
    const int32_t staleBefore = scene ? scene->displayListFrame : 0;
    // The list draws under the modelview GL holds when it is called.
    loadModelview();
    // Lazy pops are undone outside the list and inside it before it ends, so that the
    // list and GL agree with the cache.
    GngStateManager* manager = GngStateManager::current();
    if (manager)
        manager->flushPops();
    if (group.displayList == 0 || staleBefore > group.displayListFrame) {
        group.dropDisplayList();
        group.displayList = GngGLCalls::genLists(1);
        GngGLCalls::newList(group.displayList, GL_COMPILE);
        group.traverse(*this);
        manager = GngStateManager::current();
        if (manager)
            manager->flushPops();
        group.displayListFrame = scene ? scene->frameNumber : 0;
        GngGLCalls::endList();
    }
    GngGLCalls::callList(group.displayList);
    loadedDepth_ = -1;
    // The list may have bound another texture on unit 0.
    manager = GngStateManager::current();
    if (manager)
        manager->forgetUnit0Texture();
}

void GngRenderVisitor::visitGroup(GngGroup& group)
{
    const int v = enter(group);
    if (v == 0)
        return;
    applyNodeState(group);
    if (group.useDisplayList) {
        // The list holds every child: none of them is culled.
        visibility_.push_back(1);
        drawDisplayList(group);
    } else {
        visibility_.push_back(v);
        group.traverse(*this);
    }
    visibility_.pop_back();
    undoNodeState(group);
}

void GngRenderVisitor::pushTransform(const GngTransform& node)
{
    pushMatrix();
    modelview_.multiply(modelview_, node.matrix);
}

void GngRenderVisitor::popTransform()
{
    popMatrix();
}

void GngRenderVisitor::transformVisit(GngTransform& node, bool skipRule)
{
    const int v = enter(node);
    if (v == 0)
        return;
    if (skipRule)
        applyNodeState(node);
    visibility_.push_back(skipRule && node.skipChildCulling ? 1 : v);
    pushTransform(node);
    node.traverse(*this);
    popTransform();
    visibility_.pop_back();
    if (skipRule)
        undoNodeState(node);
}

void GngRenderVisitor::visitTransform(GngTransform& node)
{
    transformVisit(node, true);
}

void GngRenderVisitor::visitLinearControl(GngLinearControl& node)
{
    visitTransform(node);
}

void GngRenderVisitor::visitQuaternionAnim(GngQuaternionAnim& node)
{
    visitTransform(node);
}

void GngRenderVisitor::visitTranslateAnim(GngTranslateAnim& node)
{
    visitTransform(node);
}

void GngRenderVisitor::visitLODGroup(GngLODGroup& group)
{
    const int v = enter(group);
    if (v == 0)
        return;
    applyNodeState(group);
    visibility_.push_back(v);
    const float metric = camera_ ? camera_->pixelSize(eyeDistance()) : 0.0f;
    const GngBoundingSphere& sphere = group.getBound();
    // A group that covers less than about a pixel draws nothing.
    if (!(metric > 2 * sphere.radius))
        if (GngNode* child = group.selectChild(metric))
            child->accept(*this);
    visibility_.pop_back();
    undoNodeState(group);
}

void GngRenderVisitor::visitVertexArrayGroup(GngVertexArrayGroup& group)
{
    const int v = enter(group);
    if (v == 0)
        return;
    applyNodeState(group);
    visibility_.push_back(v);
    GngStateManager* manager = GngStateManager::current();
    if (manager)
        manager->pushArrays(group);
    group.traverse(*this);
    if (manager)
        manager->popArrays();
    visibility_.pop_back();
    undoNodeState(group);
}

void GngRenderVisitor::visitDistSortedGroup(GngDistSortedGroup& group)
{
    const int v = enter(group);
    if (v == 0)
        return;
    applyNodeState(group);
    visibility_.push_back(v);
    group.sortChildren(camera_.get(), modelview_);
    group.traverse(*this);
    visibility_.pop_back();
    undoNodeState(group);
}

void GngRenderVisitor::record(GngRenderNode& node, std::vector<GngRenderItem>& into)
{
    GngRenderItem item;
    item.node = &node;
    item.modelview = modelview_;
    item.manager = GngStateManager::current();
    if (item.manager) {
        item.state = item.manager->snapshot();
        item.arrays = item.manager->arraysSnapshot();
    }
    into.push_back(std::move(item));
}

void GngRenderVisitor::visitRenderNode(GngRenderNode& node)
{
    if (enter(node) == 0)
        return;
    if (node.transparent) {
        record(node, deferred);
        return;
    }
    if (node.binMask != 0) {
        for (size_t i = 0; i < bins.size() && i < 32; ++i)
            if (node.binMask & (1u << i))
                record(node, bins[i]);
        return;
    }
    applyNodeState(node);
    const bool asKnown = drawLeaf(node);
    undoNodeState(node, asKnown);
}

double GngRenderVisitor::eyeDistance() const
{
    return std::sqrt(double(modelview_[12]) * modelview_[12] + double(modelview_[13]) * modelview_[13] +
                     double(modelview_[14]) * modelview_[14]);
}

void GngRenderVisitor::visitTextLabel(GngTextLabel& label)
{
    if (!label.cullTest(camera_.get(), modelview_) || eyeDistance() > label.maxDistance)
        return;
    visitRenderNode(label);
}

void GngRenderVisitor::visitIndexRender(GngIndexRender& node)
{
    visitRenderNode(node);
}

void GngRenderVisitor::visitLightSource(GngLightSource& node)
{
    // No visibility test: a light acts from outside the view volume too.
    if (!node.cullTest(camera_.get(), modelview_) || !node.light)
        return;
    node.place(modelview_);
    if (GngStateManager* manager = GngStateManager::current())
        manager->applyLight(node.light.get());
}

void GngRenderVisitor::renderBins()
{
    // Items in a row recorded under one state snapshot share one level with that state
    // applied, and items with one arrays snapshot one level of arrays (taken lazily, as a
    // group's), as the walk's leaves share their parents'.
    GngStateManager* manager = nullptr;
    BtkRefPtr<const GngState> appliedState;
    BtkRefPtr<const GngArraysSnapshot> pushedArrays;
    bool stateOpen = false, asKnown = true;
    // The last item's arrays stay bound, as they would after drawing it on its own.
    const auto closeArrays = [&] {
        if (!pushedArrays)
            return;
        manager->popArrays();
        const GngBoundArrays& last = pushedArrays->arrays;
        manager->setVertexArray(last.vertices.get());
        manager->setNormalArray(last.normals.get());
        manager->setColorArray(last.colours.get());
        manager->setTexCoordArrays(last.texCoords);
        pushedArrays = nullptr;
    };
    const auto closeState = [&] {
        if (stateOpen)
            asKnown ? manager->popStateLazily() : manager->popState();
        stateOpen = false;
    };
    const auto drawAll = [&](std::vector<GngRenderItem>& items) {
        for (GngRenderItem& item : items) {
            if (!item.node || !item.manager)
                continue;
            if (item.manager != manager) {
                closeArrays();
                closeState();
                manager = item.manager;
                GngStateManager::makeCurrent(manager);
            }
            if (!stateOpen || item.state != appliedState) {
                closeState();
                appliedState = item.state;
                manager->pushState();
                if (appliedState)
                    manager->apply(*appliedState);
                stateOpen = true;
            }
            if (item.arrays != pushedArrays) {
                if (pushedArrays && item.arrays) {
                    manager->switchArrays(item.arrays->arrays);
                } else {
                    if (pushedArrays)
                        manager->popArrays();
                    if (item.arrays)
                        manager->pushArrays(item.arrays->arrays);
                }
                pushedArrays = item.arrays;
            }
            asKnown = item.drawUnderState(camera_.get());
            // Each item loads its own modelview.
            loadedDepth_ = -1;
            // Released while what they hold is still in the cache, not after the last item.
            item = GngRenderItem();
        }
    };
    for (std::vector<GngRenderItem>& bin : bins)
        drawAll(bin);
    drawAll(deferred);
    closeArrays();
    closeState();
    for (std::vector<GngRenderItem>& bin : bins)
        bin.clear();
    deferred.clear();
    // GL is left as a walk that loads at every push and pop would leave it: the starting
    // modelview, the arrays the cache has bound, no buffer bound.
    loadModelview();
    if (GngStateManager* current = GngStateManager::current())
        current->settle();
}
