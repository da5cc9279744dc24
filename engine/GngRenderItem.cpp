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
    if (arrays)
        manager->pushArrays(arrays->arrays);
    GngGLCalls::pushMatrix();
    const bool asKnown = drawUnderState(camera);
    GngGLCalls::popMatrix();
    if (arrays)
        manager->popArrays();
    asKnown ? manager->popStateLazily() : manager->popState();
}

bool GngRenderItem::drawUnderState(GngCamera* camera)
{
    GngGLCalls::loadMatrixf(modelview.data());
    if (node->pushState)
        manager->pushState();
    if (node->state())
        manager->apply(*node->state());
    manager->flushPops();
    // Index renders bring the arrays up to date themselves; any other drawable finds GL
    // holding the recorded arrays and no buffer bound, as in the walk.
    const bool plain = node->isA(GngTypeId::IndexRender);
    if (!plain) {
        manager->flushArrays();
        manager->releaseBuffers();
    }
    node->draw(camera, modelview);
    // After a draw that left GL as the cache knows it (see GngRenderVisitor::drawLeaf),
    // the next item with the same state sends nothing again.
    const bool asKnown = plain && !manager->colourArrayOn();
    if (node->pushState)
        asKnown ? manager->popStateLazily() : manager->popState();
    return asKnown;
}
