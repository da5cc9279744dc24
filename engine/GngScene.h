// The holder of one 3D view: the root of its node tree, the GL state cache of the view's
// context, its texture manager and the frame number that culling caches and display
// lists are keyed on.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngStateManager.h"
#include "engine/GngTextureManager.h"
#include "engine/GngTransform.h"
#include "engine/GngVec4f.h"

#include <memory>

class GngCamera;

class GngScene
{
public:
    GngScene();
    ~GngScene();
    GngScene(const GngScene&) = delete;
    GngScene& operator=(const GngScene&) = delete;

    // One frame for one camera: next frame number, camera applied, the scene's state
    // manager made current, the tree walked and the deferred items drawn, textures
    // trimmed (which makes display lists stale when it freed anything).
    void render(GngCamera* camera);
    // Tears the scene down: root emptied, texture manager and state manager destroyed,
    // root released. A cleared scene renders nothing.
    void clear();

    // Null after clear.
    GngStateManager* stateManager() const { return stateManager_.get(); }
    GngTextureManager* textureManager() const { return textureManager_.get(); }

    BtkRefPtr<GngTransform> root;
    // -1 until the first frame, which is 0.
    int32_t frameNumber = -1;
    // Display lists compiled before this frame are stale.
    int32_t displayListFrame = 0;
    // Colour of the wire-frame overlay of index renders.
    GngVec4f wireframeColour{0, 1, 0, 1};

private:
    std::unique_ptr<GngStateManager> stateManager_;
    std::unique_ptr<GngTextureManager> textureManager_;
};
