#include "engine/GngScene.h"

#include "engine/GngCamera.h"
#include "engine/GngRenderItem.h"
#include "engine/GngRenderVisitor.h"

#include <utility>

namespace {
// The texture manager's trim to its budget, bytes freed; 0 for a manager that does not
// trim (yet).
template <class Manager>
auto trimTextures(Manager& manager, int) -> decltype(int(manager.cleanup()))
{
    return int(manager.cleanup());
}
template <class Manager>
int trimTextures(Manager&, long)
{
    return 0;
}
} // namespace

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
    ++frameNumber;
    camera->apply();
    GngStateManager::makeCurrent(stateManager_.get());
    {
        GngRenderVisitor visitor(camera);
        root->accept(visitor);
        visitor.renderBins();
    }
    if (trimTextures(*textureManager_, 0) > 0)
        displayListFrame = frameNumber;
}

void GngScene::clear()
{
    if (root)
        while (root->childCount() > 0) {
            GngNode* child = root->child(0);
            if (!root->removeChild(child))
                break;
        }
    textureManager_.reset();
    if (stateManager_) {
        GngArrayBinding::forget(stateManager_.get());
        stateManager_.reset();
    }
    root = nullptr;
}
