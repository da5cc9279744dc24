/*
 * Paints a text into a frame-buffer texture and hangs that texture on the states of the given
 * nodes. The target is either the caller's texture or a new one, and it is settled before any node
 * is touched. GL attributes and the cached state are then saved, the target is bound, cleared and
 * drawn into, and both are restored after its release. Without a current state manager the
 * painting still happens, but the cached switches are left alone.
 */
#include "engine/GngTextTexture.h"

#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngScene.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"

#include <GL/glu.h>

namespace {

// Reading the GL error also clears it, so an error raised by any earlier call is reported under
// the label of the next check.
void logGLError(const char* what)
{
    GLenum error = GngGLCalls::getError();
    if (error != GL_NO_ERROR)
        logError() << what << reinterpret_cast<const char*>(gluErrorString(error));
}

BtkRefPtr<GngFBOTexture2> makeTexture(GngScene* scene, const char* text, int width, int height, int samples)
{
    logDebug() << " - creating FBO texture";
    BtkRefPtr<GngFBOTexture2> made =
        new GngFBOTexture2(scene ? scene->textureManager() : nullptr, width, height, GL_TEXTURE_2D);
    made->setWrapS(GL_CLAMP);
    made->setWrapT(GL_CLAMP);
    made->setMinFilter(GL_LINEAR_MIPMAP_LINEAR);
    made->setMagFilter(GL_LINEAR);
    // Multisampling needs both a request and support for it; otherwise the plain set-up is used,
    // so a positive sample count is no guarantee of a multisampled target.
    bool ready = samples > 0 && GngGL::hasFramebufferMultisample() ? made->initFBO(samples) : made->init();
    logGLError("Init FBO: OpenGL error: ");
    if (!ready) {
        logError() << "Vnt::applyTextTexture(" << text << "): Couldn't set up FBO texture!";
        return nullptr;
    }
    return made;
}

// The text centred in the texture, its box filling it with 20 % spare width and 50 %
// spare height.
void drawText(GngStateManager* manager, const char* text, const GngVec4f& textColour, GngFont* font,
              int samples)
{
    float lowerX = 0, lowerY = 0, upperX = 0, upperY = 0;
    bool usable = font && font->getBoundingBox(text, lowerX, lowerY, upperX, upperY);
    float w = upperX - lowerX, h = upperY - lowerY;
    if (samples > 0 && GngGL::hasFramebufferMultisample() && manager)
        manager->enable(GL_MULTISAMPLE);
    // The area is what the projection spreads over the viewport. A box of 100 x 20 gives 120 x 30,
    // and the text then starts at x0 = 60 - 50 = 10 and y0 = 15 - 10 = 5. Sizes are cut to whole
    // numbers first, so a box narrower or lower than 1 gives an empty area and nothing is drawn,
    // which leaves the plain background.
    int areaWidth = int(int(w) * 1.2), areaHeight = int(int(h) * 1.5);
    if (!usable || areaWidth <= 0 || areaHeight <= 0)
        return;
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::loadIdentity();
    GngGLCalls::ortho2D(0, areaWidth, 0, areaHeight);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::loadIdentity();
    // Through the cache, so that its record of the colour stays true.
    if (manager)
        manager->setColor(textColour);
    else
        GngGLCalls::color4fv(textColour.data());
    int x0 = areaWidth / 2 - int(w) / 2, y0 = areaHeight / 2 - int(h) / 2;
    // Bitmap and pixmap glyphs are placed by the raster position, while the other modes are moved
    // by the modelview matrix.
    if (font->mode() == GngFont::Bitmap || font->mode() == GngFont::Pixmap) {
        GLfloat saved[4] = {0, 0, 0, 0};
        GngGLCalls::getFloatv(GL_CURRENT_RASTER_POSITION, saved);
        GngGLCalls::rasterPos2f(float(x0), float(y0));
        font->render(text);
        GngGLCalls::rasterPos2f(saved[0], saved[1]);
    } else {
        GngGLCalls::pushMatrix();
        GngGLCalls::translatef(float(x0), float(y0), 0);
        font->render(text);
        GngGLCalls::popMatrix();
    }
}

} // namespace

namespace Vnt {

BtkRefPtr<GngFBOTexture2> applyTextTexture(GngScene* scene, const GngNodeList& nodes, GngTexture* texture,
                                           const char* text, int width, int height, const GngVec4f& textColour,
                                           const GngVec4f& backgroundColour, GngFont* font, int samples)
{
    if (!text)
        text = "";
    logDebug() << "applyTextTexture(" << text << ")";
    logDebug() << " - using FBO";
    BtkRefPtr<GngFBOTexture2> target;
    if (texture) {
        // The caller may pass any kind of texture, but only one with a frame buffer can be drawn
        // into; the cast yields null for the rest.
        target = dynamic_cast<GngFBOTexture2*>(texture);
        if (!target) {
            logError() << "Vnt::applyTextTexture(" << text << "): Given texture is not an FBO texture!";
            return nullptr;
        }
    } else if (!(target = makeTexture(scene, text, width, height, samples))) {
        return nullptr;
    }
    // Reached only with a valid target, so a null return leaves the nodes unchanged. Null nodes
    // and nodes without a state are skipped.
    for (const BtkRefPtr<GngNode>& node : nodes)
        if (node && node->state()) {
            node->state()->setTexture(target.get(), 0);
            node->state()->setTextureModeOn(GL_TEXTURE_2D, 0);
        }

    GngStateManager* manager = GngStateManager::current();
    // Covers the viewport and the current matrix mode, both of which the painting changes.
    GngGLCalls::pushAttrib(GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
    if (manager)
        manager->pushState();
    logDebug() << "  - enable FBO buffers";
    // Has to come before the clear, which would otherwise wipe the frame buffer bound until now.
    target->bind();
    logGLError("FBO enableBuffers: OpenGL error: ");
    if (manager) {
        // Keeps lights, stored depths and a texture left on unit 0 from altering the text;
        // popState takes these changes back.
        manager->disable(GL_LIGHTING);
        manager->disable(GL_DEPTH_TEST);
        manager->selectUnit(0);
        manager->disableTexMode(GL_TEXTURE_2D, 0);
    }
    // Takes the arguments even for a given texture, so they must match its size if the text is to
    // fill it.
    GngGLCalls::viewport(0, 0, width, height);
    GngGLCalls::clearColor(backgroundColour[0], backgroundColour[1], backgroundColour[2], backgroundColour[3]);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT);
    drawText(manager, text, textColour, font, samples);
    logDebug() << " - disable FBO buffers";
    target->release();
    GngGLCalls::popAttrib();
    if (manager)
        manager->popState();
    logGLError("FBO enableBuffers: OpenGL error: ");
    logDebug() << " - done";
    return target;
}

} // namespace Vnt
