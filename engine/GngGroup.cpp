/*
 * Keeps an ordered list of counted references to child nodes, while each child holds plain
 * pointers back to its parents; both sides have to change together. Adding or removing a child
 * marks the bound dirty and drops the compiled display list. Searches and wireframe changes pass
 * down through the children recursively. Reading loads the node part first and then the group
 * body, which creates children or resolves references to objects already read, under limits on
 * nesting depth and on the nodes one walk would visit.
 */
#include "engine/GngGroup.h"

#include "base/BtkLogger.h"
#include "engine/GngGLCalls.h"
#include "engine/GngIndexRender.h"
#include "engine/GngLODGroup.h"
#include "engine/GngLinearControl.h"
#include "engine/GngNodeVisitor.h"
#include "engine/GngObjectIO.h"
#include "engine/GngQuaternionAnim.h"
#include "engine/GngTransform.h"
#include "engine/GngTranslateAnim.h"
#include "engine/GngVertexArrayGroup.h"

#include <algorithm>

GngGroup::GngGroup(GngScene* scene) : GngNode(scene)
{
    setType(GngTypeId::Group);
    name_ = "(Group)";
}

GngGroup::~GngGroup()
{
    // A child may outlive the group through another reference, so its plain pointer to this group
    // must go. All entries for this group are removed at once; a child held twice simply has none
    // left on the second pass.
    for (const BtkRefPtr<GngNode>& child : children_) {
        std::vector<GngNode*>& up = child->parents_;
        up.erase(std::remove(up.begin(), up.end(), this), up.end());
    }
    dropDisplayList();
}

void GngGroup::accept(GngNodeVisitor& visitor)
{
    visitor.visitGroup(*this);
}

void GngGroup::traverse(GngNodeVisitor& visitor)
{
    // The size is read again at each step, so a child appended during the walk is visited too.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->accept(visitor);
}

int GngGroup::findByType(uint32_t mask, GngNodeList& out)
{
    int count = GngNode::findByType(mask, out);
    // A child held twice is asked twice, so its matches can be counted and listed twice.
    for (const BtkRefPtr<GngNode>& child : children_)
        count += child->findByType(mask, out);
    return count;
}

GngNode* GngGroup::findByName(const std::string& name)
{
    // The group's own name wins over its descendants'; after that the first match depth-first is
    // returned.
    if (name_ == name)
        return this;
    for (const BtkRefPtr<GngNode>& child : children_)
        if (GngNode* found = child->findByName(name))
            return found;
    return nullptr;
}

int GngGroup::findByNamePart(const std::string& text, GngNodeList& out)
{
    int count = GngNode::findByNamePart(text, out);
    for (const BtkRefPtr<GngNode>& child : children_)
        count += child->findByNamePart(text, out);
    return count;
}

void GngGroup::setWireframe(bool on)
{
    for (const BtkRefPtr<GngNode>& child : children_)
        child->setWireframe(on);
    // A compiled list replays the drawing commands it was built from, so it would not show the new
    // mode.
    dropDisplayList();
}

void GngGroup::mergeChildBounds()
{
    // Dirty children are computed before they are merged. A group without children ends with
    // radius 0.
    bound.radius = 0;
    for (const BtkRefPtr<GngNode>& child : children_) {
        if (child->boundDirty)
            child->computeBound();
        bound.merge(child->bound);
    }
}

void GngGroup::computeBound()
{
    mergeChildBounds();
    boundDirty = false;
}

void GngGroup::addChild(GngNode* node)
{
    // The list takes a counted reference, and parents_ gains one entry for each time the node is
    // added.
    children_.push_back(node);
    node->parents_.push_back(this);
    dirtyBound();
    dropDisplayList();
}

bool GngGroup::removeChild(GngNode* node)
{
    if (node == this || children_.empty())
        return false;
    auto found = children_.end();
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == node) {
            found = it;
            break;
        }
        if ((*it)->isA(GngTypeId::Group) && static_cast<GngGroup*>(it->get())->removeChild(node))
            return true;
    }
    if (found == children_.end())
        return false;
    // The back pointer is removed while children_ still keeps the node alive.
    std::vector<GngNode*>& up = node->parents_;
    up.erase(std::remove(up.begin(), up.end(), this), up.end());
    children_.erase(found); // may delete the node
    dirtyBound();
    dropDisplayList();
    return true;
}

void GngGroup::dropDisplayList()
{
    // Zero means no list, so repeated calls make no further GL call.
    if (displayList != 0) {
        GngGLCalls::deleteLists(displayList, 1);
        displayList = 0;
    }
}

// The caller receives a bare pointer and must take a reference to it; readBody does so at once
// with a BtkRefPtr.
GngNode* GngGroup::createNode(uint32_t type, GngScene* scene)
{
    switch (type) {
    case GngTypeId::Group:
        return new GngGroup(scene);
    case GngTypeId::LODGroup:
        return new GngLODGroup(scene);
    case GngTypeId::Transform:
        return new GngTransform(scene);
    case GngTypeId::LinearControl:
    case GngTypeId::LinearControlOld:
        return new GngLinearControl(scene, 0);
    case GngTypeId::QuaternionAnim:
        return new GngQuaternionAnim(scene);
    case GngTypeId::TranslateAnim:
        return new GngTranslateAnim(scene);
    case GngTypeId::VertexArrayGroup:
        return new GngVertexArrayGroup(scene);
    case GngTypeId::IndexRender:
        return new GngIndexRender(scene);
    default:
        return nullptr;
    }
}

bool GngGroup::readBody(GngObjectIO& io)
{
    // Without the flag in the record, useDisplayList keeps the value it had.
    if (io.hasMinor(3)) {
        uint8_t flag = 0;
        if (!io.readU8(flag))
            return false;
        useDisplayList = flag != 0;
    }
    uint32_t count = 0;
    if (!io.readU32(count) || !io.canRead(count, 8))
        return false;
    if (io.depth >= GngObjectIO::maxDepth) {
        logError() << "GngGroup: groups nested deeper than " << GngObjectIO::maxDepth << " (refused)";
        return false;
    }
    ++io.depth;
    bool ok = true;
    // Starts at 1 for this group. Each reference adds the child's whole count again: a child
    // counting 11, referenced ten times, gives 1 + 10 * 11 = 111, so small files can describe huge
    // walks.
    uint64_t walkNodes = 1;
    for (uint32_t i = 0; i < count && ok; ++i) {
        GngObjectRef ref;
        if (!io.readRef(ref)) {
            ok = false;
            break;
        }
        // A null reference uses up one of the counted entries without adding a child, so
        // childCount() can be lower than count.
        if (ref.isNull())
            continue;
        GngNode* child = nullptr;
        if (ref.isBack()) {
            GngObject* found = io.lookup(ref.id);
            // The id may name an object of another kind; the cast below is valid only after this
            // check.
            if (!found || !found->isA(GngTypeId::Node)) {
                ok = false;
                break;
            }
            child = static_cast<GngNode*>(found);
            addChild(child);
        } else {
            BtkRefPtr<GngNode> node = createNode(ref.type, io.scene);
            if (!node) {
                // Records carry no length: what follows cannot be skipped or trusted.
                logPrintf(LOG_ERROR, "GngGroup: unknown node type: 0x%08x (refused)\n", ref.type);
                ok = false;
                break;
            }
            addChild(node.get());
            ok = node->read(io);
            // Registered only after its own records are read, so that a reference inside them
            // cannot lead back to the node and form a cycle.
            if (ok)
                io.registerObject(node.get(), ref.id);
            child = node.get();
        }
        walkNodes += io.walkNodes(child);
        if (walkNodes > GngObjectIO::maxWalkNodes) {
            logError() << "GngGroup: back-references make a walk of more than " << GngObjectIO::maxWalkNodes
                       << " nodes (refused)";
            ok = false;
        }
    }
    // The total is stored for a parent, or a later back-reference, to add. Failures inside the
    // loop break instead of returning, so that the depth is lowered again here.
    io.setWalkNodes(this, walkNodes);
    --io.depth;
    return ok;
}

void GngGroup::writeBody(GngObjectIO& io)
{
    // The order and the version test must match readBody exactly.
    if (io.hasMinor(3))
        io.writeU8(useDisplayList ? 1 : 0);
    io.writeU32(uint32_t(children_.size()));
    for (const BtkRefPtr<GngNode>& child : children_)
        io.writeObject(child.get());
}

bool GngGroup::read(GngObjectIO& io)
{
    return GngNode::read(io) && readBody(io);
}

bool GngGroup::write(GngObjectIO& io)
{
    GngNode::write(io);
    writeBody(io);
    return true;
}
