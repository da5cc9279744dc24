/*
 * Walks a subtree while keeping two modelviews in step: modelview_, used for culling and handed to
 * the drawables, and GL's own, reloaded when a transform or billboard is entered and left. A stack
 * of cull verdicts carries a group's result down to its children, and path_ holds the groups above
 * the current leaf for a hit to copy. The static pick narrows the projection to a few pixels
 * before the walk, because selection mode records what survives clipping, and sorts the hits
 * afterwards.
 */
#include "engine/GngPickVisitor.h"

#include "engine/GngDistSortedGroup.h"
#include "engine/GngIndexRender.h"
#include "engine/GngLODGroup.h"
#include "engine/GngLinearControl.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngRenderItem.h"
#include "engine/GngRenderNode.h"
#include "engine/GngSceneGL.h"
#include "engine/GngTextLabel.h"
#include "engine/GngTranslateAnim.h"
#include "engine/GngVertexArrayGroup.h"

#include <algorithm>
#include <cmath>

namespace {
// Words of the selection buffer: one hit record of one name, with room to spare.
constexpr int selectionWords = 8;
} // namespace

GngPickVisitor::GngPickVisitor(GngCamera* camera) : camera_(camera)
{
    if (camera)
        modelview_ = camera->view;
}

// Restores modelview_ alone; the callers load it into GL themselves. An empty stack leaves it
// unchanged.
void GngPickVisitor::popMatrix()
{
    if (matrixStack_.empty())
        return;
    modelview_ = matrixStack_.back();
    matrixStack_.pop_back();
}

// Returns 0 to skip the node and another value to visit it. The verdict 1 is inherited: below a
// group that got it, only the hidden flag is looked at, while other nonzero verdicts make the
// children test their own bounds. The hidden test has to come first, or a hidden child of such a
// group would be visited. Without a camera, nodes that are not hidden pass.
int GngPickVisitor::isVisible(GngNode& node, GngCamera* camera)
{
    if (node.hidden)
        return 0;
    if (!cullStack_.empty() && cullStack_.back() == 1)
        return 1;
    GngBoundingSphere sphere = node.getBound();
    sphere.transform(modelview_);
    return camera ? camera->testSphere(sphere.centre[0], sphere.centre[1], sphere.centre[2], sphere.radius) : 1;
}

// Copies the path, so the pops that follow do not change the hit. visitRenderNode does not push
// the leaf, so the path ends above it.
void GngPickVisitor::addHit(GngNode& node, const GngNodeList& nodePath, float depth)
{
    GngPickHit hit;
    hit.depth = depth;
    hit.node = &node;
    hit.path = nodePath;
    hits.push_back(std::move(hit));
}

void GngPickVisitor::descend(GngGroup& group)
{
    const int v = isVisible(group, camera_.get());
    if (v == 0)
        return;
    cullStack_.push_back(v);
    path_.push_back(&group);
    group.traverse(*this);
    path_.pop_back();
    cullStack_.pop_back();
}

void GngPickVisitor::visitGroup(GngGroup& group)
{
    descend(group);
}

void GngPickVisitor::visitDistSortedGroup(GngDistSortedGroup& group)
{
    const int v = isVisible(group, camera_.get());
    if (v == 0)
        return;
    cullStack_.push_back(v);
    path_.push_back(&group);
    group.sortChildren(camera_.get(), modelview_);
    group.traverse(*this);
    path_.pop_back();
    cullStack_.pop_back();
}

void GngPickVisitor::enterTransform(GngTransform& node, const GngMatrix& local, bool askCullTest)
{
    if (askCullTest && !node.cullTest(camera_.get(), modelview_))
        return;
    // Tested before the local matrix is multiplied in, so the bound is taken in the parent's
    // coordinates.
    const int v = isVisible(node, camera_.get());
    if (v == 0)
        return;
    cullStack_.push_back(v);
    pushMatrix();
    // The local matrix goes on the right: it acts on the children's vertices first, then the
    // matrices above it do.
    modelview_.multiply(modelview_, local);
    GngGLCalls::loadMatrixf(modelview_.data());
    path_.push_back(&node);
    node.traverse(*this);
    path_.pop_back();
    popMatrix();
    // GL has to follow the pop, or the next sibling would be drawn under this node's matrix.
    GngGLCalls::loadMatrixf(modelview_.data());
    cullStack_.pop_back();
}

void GngPickVisitor::visitTransform(GngTransform& node)
{
    enterTransform(node, node.matrix, true);
}

void GngPickVisitor::visitLinearControl(GngLinearControl& node)
{
    visitTransform(node);
}

void GngPickVisitor::visitQuaternionAnim(GngQuaternionAnim& node)
{
    visitTransform(node);
}

void GngPickVisitor::visitTranslateAnim(GngTranslateAnim& node)
{
    visitTransform(node);
}

// Puts the rows of the modelview's rotation into the columns of the result, which is the transpose
// and so the inverse of a rotation without scale. The third row comes from the cross product of
// the first two. For a quarter turn about z, row0 is (0, -1, 0), row1 is (1, 0, 0) and row2 is (0,
// 0, 1), which gives the quarter turn back.
GngMatrix GngPickVisitor::facingMatrix(const GngMatrix& modelview)
{
    const float* m = modelview.m;
    const BtkVec3f row0(m[0], m[4], m[8]);
    const BtkVec3f row1(m[1], m[5], m[9]);
    const BtkVec3f row2 = row0.cross(row1);
    GngMatrix facing;
    facing.m[0] = row0.x, facing.m[1] = row0.y, facing.m[2] = row0.z;
    facing.m[4] = row1.x, facing.m[5] = row1.y, facing.m[6] = row1.z;
    facing.m[8] = row2.x, facing.m[9] = row2.y, facing.m[10] = row2.z;
    facing.kind = GngKind::rotation;
    return facing;
}

void GngPickVisitor::visitBillboard(GngGroup& group)
{
    const GngMatrix facing = facingMatrix(modelview_);
    const int v = isVisible(group, camera_.get());
    if (v == 0)
        return;
    cullStack_.push_back(v);
    pushMatrix();
    modelview_.multiply(modelview_, facing);
    GngGLCalls::loadMatrixf(modelview_.data());
    path_.push_back(&group);
    group.traverse(*this);
    path_.pop_back();
    popMatrix();
    GngGLCalls::loadMatrixf(modelview_.data());
    cullStack_.pop_back();
}

void GngPickVisitor::visitLODGroup(GngLODGroup& group)
{
    const int v = isVisible(group, camera_.get());
    if (v == 0)
        return;
    cullStack_.push_back(v);
    // The length of the translation column is the eye's distance from the group's local origin:
    // (0, -3, -4) gives 5. Without a camera the metric is 0.
    const double distance = std::sqrt(double(modelview_[12]) * modelview_[12] + double(modelview_[13]) * modelview_[13] +
                                      double(modelview_[14]) * modelview_[14]);
    const float metric = camera_ ? camera_->pixelSize(distance) : 0.0f;
    // The group itself stays out of the path.
    if (GngNode* child = group.selectChild(metric))
        child->accept(*this);
    cullStack_.pop_back();
}

void GngPickVisitor::visitVertexArrayGroup(GngVertexArrayGroup& group)
{
    const int v = isVisible(group, camera_.get());
    if (v == 0)
        return;
    cullStack_.push_back(v);
    GngStateManager* manager = GngStateManager::current();
    // The group's arrays must be in effect while its children draw, and are popped again for its
    // siblings. Without a current manager the children are still visited.
    if (manager)
        manager->pushArrays(group);
    path_.push_back(&group);
    group.traverse(*this);
    path_.pop_back();
    if (manager)
        manager->popArrays();
    cullStack_.pop_back();
}

void GngPickVisitor::visitRenderNode(GngRenderNode& node)
{
    if (isVisible(node, camera_.get()) == 0)
        return;
    GLuint buffer[selectionWords] = {};
    // GL wants the buffer before it enters selection mode, and loadName needs a name already on
    // the stack, hence the pushName(0). The name stays 1 during the draw, so a hit fills four
    // words: name count, nearest depth, farthest depth and the name.
    GngGLCalls::selectBuffer(selectionWords, buffer);
    GngGLCalls::renderMode(GL_SELECT);
    GngGLCalls::initNames();
    GngGLCalls::pushName(0);
    GngGLCalls::loadName(1);
    node.draw(camera_.get(), modelview_);
    // Negative when the records overflowed the buffer: no hit then.
    const GLint records = GngGLCalls::renderMode(GL_RENDER);
    if (records <= 0)
        return;
    // GL stores window depth 0 to 1 over the full 32-bit range, so dividing by 2 to the 31st turns
    // a depth of 0.5, stored as about 2147483648, into 1.0.
    const float scale = 1.0f / 2147483648.0f;
    const float nearest = std::min(float(buffer[1]) * scale, float(buffer[2]) * scale);
    addHit(node, path_, nearest);
}

void GngPickVisitor::visitTextLabel(GngTextLabel& label)
{
    visitRenderNode(label);
}

void GngPickVisitor::visitIndexRender(GngIndexRender& node)
{
    visitRenderNode(node);
}

void GngPickVisitor::sortHits(std::vector<GngPickHit>& hits)
{
    std::sort(hits.begin(), hits.end(), [](const GngPickHit& a, const GngPickHit& b) { return a.depth < b.depth; });
}

// Returns an empty list without a camera or a subtree. Only the projection is saved: the viewport,
// GL's modelview and a manager made current here stay set for the caller.
std::vector<GngPickHit> GngPickVisitor::pick(GngCamera* camera, GngStateManager* manager, GngNode* subtree, int x,
                                             int y)
{
    if (!camera || !subtree)
        return {};
    const GLint viewport[4] = {camera->viewportX, camera->viewportY, camera->viewportWidth, camera->viewportHeight};
    GngGLCalls::viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    // GL counts window rows from the bottom: with a height of 480, y = 100 becomes 380. The pick
    // matrix goes in before the camera's projection, so it enlarges the 5 by 5 pixel region after
    // projecting.
    GngGLCalls::pickMatrix(x, viewport[3] - y, 5, 5, viewport);
    GngGLCalls::multMatrixf(camera->projection().data());
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::loadMatrixf(camera->view.data());
    if (manager)
        GngStateManager::makeCurrent(manager);
    GngPickVisitor visitor(camera);
    subtree->accept(visitor);
    // popMatrix works on the stack of the current mode, so the projection is selected again first.
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    sortHits(visitor.hits);
    // A member of a local object is not moved on return by itself; without std::move the hits and
    // their paths would be copied.
    return std::move(visitor.hits);
}
