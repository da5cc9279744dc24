// Base of every drawable leaf: the draw operation the render traversal calls with the
// node's state applied, and the flags it reads (wire frame, normals display,
// transparency, bin mask).
#pragma once

#include "engine/GngNode.h"

class GngRenderNode : public GngNode
{
public:
    static constexpr uint32_t typeId() { return GngTypeId::RenderNode; }

    explicit GngRenderNode(GngScene* scene);

    void accept(GngNodeVisitor& visitor) override;
    void setWireframe(bool on) override { wireframe = on; }
    // Draws with GL's modelview already set to modelview and the node's state applied.
    virtual void draw(GngCamera* camera, const GngMatrix& modelview) = 0;

    bool wireframe = false;
    bool showNormals = false;
    // Drawn after the opaque geometry of the pass, in the order met.
    bool transparent = false;
    double normalLength = 1.0;
    // Bit i queues the node into bin i of the render traversal instead of drawing it.
    uint32_t binMask = 0;
};
