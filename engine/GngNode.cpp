/*
 * Gives nodes their default behaviour: the virtual finds test this node alone, while stale bounds
 * spread upward at once and are recomputed only when getBound is asked. The record is name, flags,
 * then state reference, and read and write must keep that order in step.
 */
#include "engine/GngNode.h"

#include "engine/GngGroup.h"
#include "engine/GngNodeVisitor.h"
#include "engine/GngObjectIO.h"
#include "engine/GngState.h"

GngNode::GngNode(GngScene* scene) : scene_(scene)
{
    setType(GngTypeId::Node);
}

GngNode::~GngNode() = default;

void GngNode::accept(GngNodeVisitor& visitor)
{
    visitor.visitNode(*this);
}

bool GngNode::cullTest(GngCamera*, const GngMatrix&)
{
    return true;
}

int GngNode::findByType(uint32_t mask, GngNodeList& out)
{
    if (!isA(mask))
        return 0;
    out.push_back(this);
    return 1;
}

GngNode* GngNode::findByName(const std::string& name)
{
    return name_ == name ? this : nullptr;
}

int GngNode::findByNamePart(const std::string& text, GngNodeList& out)
{
    if (name_.find(text) == std::string::npos)
        return 0;
    out.push_back(this);
    return 1;
}

int GngNode::findAllByName(const std::string& name, GngNodeList& out)
{
    int count = 0;
    if (name_ == name) {
        out.push_back(this);
        ++count;
    }
    // This find isn't virtual, so it descends here, trusting the type bits for the cast. A node
    // reachable by two paths is appended and counted twice.
    if (isA(GngTypeId::Group))
        for (const BtkRefPtr<GngNode>& child : static_cast<GngGroup*>(this)->children())
            count += child->findAllByName(name, out);
    return count;
}

void GngNode::setWireframe(bool) {}

void GngNode::setState(GngState* state)
{
    state_ = state;
}

void GngNode::dirtyBound()
{
    boundDirty = true;
    for (GngNode* parent : parents_)
        parent->dirtyBound();
}

const GngBoundingSphere& GngNode::getBound()
{
    // Nothing here clears boundDirty; a computeBound that leaves it set is run again on the next
    // call.
    if (boundDirty)
        computeBound();
    return bound;
}

bool GngNode::read(GngObjectIO& io)
{
    uint16_t flags = 0;
    GngObjectRef ref;
    io.readString(name_);
    if (!io.readU16(flags) || !io.readRef(ref))
        return false;
    if (flags & 1)
        pushState = true;
    if (ref.isBack()) {
        // The id comes from the file and may belong to a texture or an array, so the type is
        // checked before the cast; a mismatch or unknown id leaves the node without a state.
        GngObject* found = io.lookup(ref.id);
        setState(found && found->isA(GngTypeId::State) ? static_cast<GngState*>(found) : nullptr);
    } else if (ref.type == GngTypeId::State) {
        BtkRefPtr<GngState> newState = new GngState();
        setState(newState.get());
        if (!newState->read(io, io.textureManager, io.textureDirectory))
            return false;
        // Entered only once its record is complete, so a reference from inside that record can't
        // reach the half-read state.
        io.registerObject(newState.get(), ref.id);
    }
    return true;
}

bool GngNode::write(GngObjectIO& io)
{
    io.writeString(name_);
    io.writeU16(pushState ? 1 : 0);
    io.writeObject(state_.get());
    return true;
}
