/*
 * Renders into a Qt frame buffer object and offers the resulting colour texture under glName like
 * any other texture. initFBO() has to succeed first; after that each rendering pass is a bind(),
 * the drawing, and a release(). With samples there are two buffers, and glName names the resolve
 * target, so new pixels reach the texture only in release(). savedBinding_ carries the frame
 * buffer to return to from bind() to release().
 */
#include "engine/GngFBOTexture2.h"

#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngTexUnit.h"

#include <GL/glext.h>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

namespace {

GLint currentFramebuffer()
{
    GLint binding = 0;
    GngGLCalls::getIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    return binding;
}

} // namespace

GngFBOTexture2::GngFBOTexture2(GngTextureManager* textureManager, int textureWidth, int textureHeight,
                               uint32_t textureTarget)
    : GngTexture(textureManager)
{
    width = textureWidth;
    height = textureHeight;
    target = textureTarget;
    pinned = true;
    format_.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    logDebug() << "GngFBOTexture2(" << width << ", " << height << ")";
}

GngFBOTexture2::~GngFBOTexture2()
{
    logDebug() << "~GngFBOTexture2()";
    resolveTarget_.reset();
    renderTarget_.reset();
    glName = 0; // the texture belonged to the frame buffer
}

template <class Work>
void GngFBOTexture2::onUnit0(Work work)
{
    // GL_TEXTURE_BINDING_2D reports the binding of the active unit, so unit 0 has to be made
    // active before its old texture is read. The restore runs in reverse for the same reason:
    // first the binding of unit 0, then the unit.
    GLint activeUnit = GL_TEXTURE0, bound = 0;
    GngGLCalls::getIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    GngGLCalls::activeTexture(GL_TEXTURE0);
    GngGLCalls::getIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GngGLCalls::bindTexture(GL_TEXTURE_2D, glName);
    work();
    GngGLCalls::bindTexture(GL_TEXTURE_2D, GLuint(bound));
    GngGLCalls::activeTexture(GLenum(activeUnit));
}

bool GngFBOTexture2::init()
{
    return initFBO(0);
}

bool GngFBOTexture2::initFBO(int samples)
{
    logDebug() << "Init FBO: " << width << "x" << height << ", " << samples << " samples";
    savedBinding_ = currentFramebuffer();
    format_.setSamples(samples);
    if (!QOpenGLContext::currentContext()) {
        logError() << "initFBO failed: No current OpenGL context";
        return false;
    }
    // On a repeated call without samples a resolve target left from before would still make
    // release() blit into it, so it goes first.
    resolveTarget_.reset();
    renderTarget_ = std::make_unique<QOpenGLFramebufferObject>(width, height, format_);
    glName = renderTarget_->texture();
    if (format_.samples() > 0) {
        // A multisampled target has no texture of its own: resolve into a plain one.
        QOpenGLFramebufferObjectFormat plain;
        // The plain target shares the colour format but gets no depth or stencil attachment, since
        // release() copies only the colour.
        plain.setInternalTextureFormat(format_.internalTextureFormat());
        plain.setMipmap(minFilter == GL_LINEAR_MIPMAP_LINEAR);
        resolveTarget_ = std::make_unique<QOpenGLFramebufferObject>(width, height, plain);
        glName = resolveTarget_->texture();
    }
    bool valid = renderTarget_->isValid() && (!resolveTarget_ || resolveTarget_->isValid());
    if (valid)
        onUnit0([this] { applyParameters(); });
    // Returns to the frame buffer found on entry, whether or not the new one is usable.
    GngGLCalls::bindFramebuffer(GL_FRAMEBUFFER, GLuint(savedBinding_));
    if (!valid) {
        // Reporting success here would leave callers drawing into nothing.
        logError() << "initFBO failed: the frame buffer is not complete";
        resolveTarget_.reset();
        renderTarget_.reset();
        glName = 0;
    }
    return valid;
}

bool GngFBOTexture2::bind()
{
    // There is one slot, so bind() and release() must alternate: a second bind() before release()
    // would record this texture's own frame buffer as the one to go back to.
    savedBinding_ = currentFramebuffer();
    return renderTarget_ && renderTarget_->bind();
}

void GngFBOTexture2::release()
{
    if (!renderTarget_)
        return;
    // The steps depend on each other: the blit fills the texture that glName names, and the
    // mipmaps are built from that level, so they must come after it. The blit changes frame buffer
    // bindings, so the saved one is bound after it.
    renderTarget_->release();
    if (resolveTarget_)
        QOpenGLFramebufferObject::blitFramebuffer(resolveTarget_.get(), renderTarget_.get(), GL_COLOR_BUFFER_BIT,
                                                  GL_NEAREST);
    GngGLCalls::bindFramebuffer(GL_FRAMEBUFFER, GLuint(savedBinding_));
    if (minFilter == GL_LINEAR_MIPMAP_LINEAR)
        onUnit0([] { GngGLCalls::generateMipmap(GL_TEXTURE_2D); });
    // Mesa's software rasteriser can keep a render target it has finished marked as being
    // drawn into, and then flushes and waits for the whole frame so far at every later draw
    // that samples the texture, frame after frame. Waiting for the rendering here avoids it.
    if (GngGL::isSoftwareRenderer())
        GngGLCalls::finish();
}

void GngFBOTexture2::apply(GngTexUnit& unit)
{
    // Without a frame buffer the unit gets texture 0, so drawing does not sample whatever was
    // bound there before.
    if (glName != 0) {
        if (unit.texture.get() != this)
            GngGLCalls::bindTexture(target, glName);
        if (parametersChanged)
            applyParameters();
    } else {
        GngGLCalls::bindTexture(target, 0);
    }
    unit.texture = this;
    touch();
}

bool GngFBOTexture2::needsApply(const GngTexUnit& unit) const
{
    // The same two tests that apply() makes: another texture on the unit, or parameters still to
    // be sent to GL.
    return unit.texture.get() != this || parametersChanged;
}
