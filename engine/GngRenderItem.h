// A render node recorded by the render traversal for drawing later (transparent nodes
// and bins): the node, the modelview, the state manager with the state it had in effect
// (a snapshot shared by every item recorded under the same state), and the arrays it had
// bound.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngMatrix.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"

class GngCamera;
class GngRenderNode;

class GngRenderItem
{
public:
    GngRenderItem() = default;

    // Current manager back to the recorded one (it stays current), recorded state and
    // arrays, the item's modelview, the node's own state on top, draw, undo; GL's
    // modelview is given back.
    void draw(GngCamera* camera);
    // The part of draw under the recorded state and arrays, which the caller has applied
    // and pushed on levels of their own (items in a row with one snapshot share them, as
    // the walk's leaves share their parents'): the modelview loaded and left in GL, the
    // node's state on top, draw, undo. True when the draw left GL as the cache knows it, so
    // that what encloses it may be undone lazily.
    bool drawUnderState(GngCamera* camera);

    BtkRefPtr<GngRenderNode> node;
    GngMatrix modelview;
    GngStateManager* manager = nullptr;
    BtkRefPtr<const GngState> state;
    BtkRefPtr<const GngArraysSnapshot> arrays;
};
