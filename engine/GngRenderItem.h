// A render node recorded by the render traversal for drawing later (transparent nodes
// and bins): the node, the modelview, the state manager with a copy of its state, and
// the arrays it had bound. Also the record of which arrays a manager has bound, which
// the drawing code keeps beside the manager through GngArrayBinding.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngMatrix.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"

class GngCamera;
class GngRenderNode;

struct GngBoundArrays
{
    BtkRefPtr<GngVertexArray> vertices;
    BtkRefPtr<GngNormalArray> normals;
    BtkRefPtr<GngColorArray> colours;
    GngTexCoordArrayList texCoords{1};
};

// Binds arrays on a manager and remembers what it bound, since the manager does not
// hand its bound arrays out. The render traversal, its items, the drawable nodes and
// the shadow visitor bind through these, so the record follows the manager as long as
// other code that binds arrays restores them afterwards.
namespace GngArrayBinding {
const GngBoundArrays& bound(const GngStateManager* manager);
void setVertexArray(GngStateManager& manager, GngVertexArray* array);
void setNormalArray(GngStateManager& manager, GngNormalArray* array);
void setColorArray(GngStateManager& manager, GngColorArray* array);
void setTexCoordArrays(GngStateManager& manager, const GngTexCoordArrayList& arrays);
void resetTexCoordArrays(GngStateManager& manager);
void push(GngStateManager& manager);
void pop(GngStateManager& manager);
// Drops the record of a manager that goes away.
void forget(const GngStateManager* manager);
} // namespace GngArrayBinding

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
    GngState state;
    GngBoundArrays arrays;
};
