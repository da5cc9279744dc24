/*
 * Holds the node tree and both managers, and draws a frame by walking the tree, drawing the bins
 * and then trimming textures.
 */
#include "engine/GngScene.h"

#include "engine/GngCamera.h"
#include "engine/GngRenderItem.h"
#include "engine/GngRenderVisitor.h"

GngScene::GngScene()
    : stateManager_(std::make_unique<GngStateManager>()), textureManager_(std::make_unique<GngTextureManager>())
{
    root = new GngTransform(this);
    root->setName("Root");
}

GngScene::~GngScene()
{
    clear();
}

void GngScene::render(GngCamera* camera)
{
    if (!root || !stateManager_ || !camera)
        return;
    // Advanced before the walk, so that isVisible ignores verdicts cached for the previous frame.
    ++frameNumber;
    camera->apply();
    GngStateManager::makeCurrent(stateManager_.get());
    {
        // Scoped so that its destructor flushes pending state pops before the texture trim.
        GngRenderVisitor visitor(camera);
        root->accept(visitor);
        visitor.renderBins();
    }
    // Display lists may name textures the trim unloaded.
    if (textureManager_->cleanup() > 0)
        displayListFrame = frameNumber;
}

void GngScene::clear()
{
    if (root)
        while (root->childCount() > 0) {
            GngNode* child = root->child(0);
            // A refused removal would otherwise loop forever.
            if (!root->removeChild(child))
                break;
        }
    textureManager_.reset();
    stateManager_.reset();
    root = nullptr;
}
