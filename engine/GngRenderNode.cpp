/*
 * Gives drawable nodes their type and default name, and routes visitors to visitRenderNode.
 */
#include "engine/GngRenderNode.h"

#include "engine/GngNodeVisitor.h"

GngRenderNode::GngRenderNode(GngScene* scene) : GngNode(scene)
{
    setType(typeId());
    name_ = "(RenderNode)";
}

void GngRenderNode::accept(GngNodeVisitor& visitor)
{
    visitor.visitRenderNode(*this);
}
