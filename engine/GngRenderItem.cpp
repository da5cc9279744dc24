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
    manager->flushPops();
    node->draw(camera, modelview);
    // After a draw that left GL as the cache knows it (see GngRenderVisitor::drawLeaf),
    // the next item with the same state sends nothing again.
    const bool asKnown = node->isA(GngTypeId::IndexRender) && !manager->colourArrayOn();
    auto pop = [&] { asKnown ? manager->popStateLazily() : manager->popState(); };
    if (node->pushState)
        pop();
    GngGLCalls::popMatrix();
    pop();
}
