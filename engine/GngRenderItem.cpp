#include "engine/GngRenderItem.h"

#include "engine/GngRenderNode.h"


void GngRenderItem::draw(GngCamera* camera)
{
    if (!node || !manager)
        return;
    GngStateManager::makeCurrent(manager);
    manager->pushState();
    if (state)
        manager->apply(*state);
    manager->setVertexArray(arrays.vertices.get());
    manager->setNormalArray(arrays.normals.get());
    manager->setColorArray(arrays.colours.get());
    manager->setTexCoordArrays(arrays.texCoords);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadMatrixf(modelview.data());
    if (node->pushState)
        manager->pushState();
    if (node->state())
        manager->apply(*node->state());
    node->draw(camera, modelview);
    if (node->pushState)
        manager->popState();
    GngGLCalls::popMatrix();
    manager->popState();
}
