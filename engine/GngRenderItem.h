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
    // arrays, the item's modelview, the node's own state on top, draw, undo.
    void draw(GngCamera* camera);

    BtkRefPtr<GngRenderNode> node;
    GngMatrix modelview;
    GngStateManager* manager = nullptr;
    BtkRefPtr<const GngState> state;
    GngBoundArrays arrays;
};
