// A texture whose pixels are rendered into an off-screen frame buffer (optionally
// multisampled, then resolved into a plain one): object shadows, cloud impostors,
// digital instrument screens, painted registrations. Pinned: the texture manager never
// unloads it. Not stored in model files.
#pragma once

#include "engine/GngTexture.h"

#include <QOpenGLFramebufferObjectFormat>

#include <memory>

class QOpenGLFramebufferObject;

class GngFBOTexture2 : public GngTexture
{
public:
    GngFBOTexture2(GngTextureManager* textureManager, int width, int height, uint32_t target);
    ~GngFBOTexture2() override;

    // initFBO(0).
    bool init();
    // Makes the frame buffer of the texture's size with that many samples (0: none);
    // false without a current context or when GL refuses the frame buffer.
    bool initFBO(int samples);
    // Starts rendering into the texture, remembering the frame buffer bound before.
    bool bind();
    // Ends rendering: resolves the samples, binds the frame buffer of before again and,
    // with a trilinear minification filter, regenerates the mipmaps.
    void release();

    void apply(GngTexUnit& unit) override;
    bool needsApply(const GngTexUnit& unit) const override;
    bool read(GngObjectIO&) override { return false; }
    bool write(GngObjectIO&) override { return false; }

    QOpenGLFramebufferObject* renderTarget() const { return renderTarget_.get(); }
    QOpenGLFramebufferObject* resolveTarget() const { return resolveTarget_.get(); }
    int32_t savedBinding() const { return savedBinding_; }

private:
    // Binds the texture on unit 0 for a moment, restoring the unit and its binding.
    template <class Work>
    void onUnit0(Work work);

    std::unique_ptr<QOpenGLFramebufferObject> renderTarget_;
    std::unique_ptr<QOpenGLFramebufferObject> resolveTarget_;
    QOpenGLFramebufferObjectFormat format_;
    int32_t savedBinding_ = 0;
};
