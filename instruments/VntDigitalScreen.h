// The display of a glass instrument: one rectangle in the instrument's model, textured
// with a page rendered off screen. The owner brackets its 2D drawing (pixels, origin at
// the page's bottom left) between beginDraw and endDraw whenever it refreshes the page;
// the render target is made at the first beginDraw.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngFBOTexture2.h"
#include "engine/GngRenderNode.h"

#include <atomic>

class VntDigitalScreen : public GngRenderNode
{
public:
    explicit VntDigitalScreen(GngScene* scene);
    ~VntDigitalScreen() override;

    // Centre in the owner's model frame; width along y, height along z.
    void setScreenGeometry(const float centre[3], float width, float height);
    // Page size (pixels); the texture keeps the size it was made with.
    bool setResolution(int width, int height);
    // True: the page is the GL target until endDraw. False: draw nothing.
    bool beginDraw();
    bool endDraw();

    void computeBound() override;
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    // Whether render-to-texture is wanted (the options' use_fbo); it also needs the
    // frame-buffer extension. Panels of other players are read on their loader threads.
    static std::atomic<bool> fboOption;
    static bool available();

    float clearColor[4] = {0, 0, 0, 0};
    bool initialised() const { return initialised_; }
    GngFBOTexture2* renderTarget() const { return target_.get(); }

private:
    void createTarget();

    BtkRefPtr<GngFBOTexture2> target_;
    float centre_[3] = {0, 0, 0};
    float width_ = 0, height_ = 0;
    int resolution_[2] = {0, 0};
    bool initialised_ = false;
};
