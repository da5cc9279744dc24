/*
 * Renders a 2D page into a texture and shows it on a rectangle in the instrument's model. The
 * first beginDraw makes the target from the stored resolution, and the node's own state then
 * applies its texture when the rectangle is drawn. beginDraw saves GL state and endDraw restores
 * it, so endDraw belongs only after a beginDraw that returned true.
 */
#include "instruments/VntDigitalScreen.h"

#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"

#include <algorithm>

std::atomic<bool> VntDigitalScreen::fboOption{true};

VntDigitalScreen::VntDigitalScreen(GngScene* scene) : GngRenderNode(scene)
{
    name_ = "(VntDigitalScreen)";
}

VntDigitalScreen::~VntDigitalScreen()
{
    target_ = nullptr;
}

bool VntDigitalScreen::available()
{
    return fboOption && GngGL::hasFramebufferObject();
}

void VntDigitalScreen::setScreenGeometry(const float centre[3], float width, float height)
{
    std::copy(centre, centre + 3, centre_);
    width_ = width;
    height_ = height;
    // The bound is derived from the centre and size just stored, so it has to be worked out again.
    dirtyBound();
}

bool VntDigitalScreen::setResolution(int width, int height)
{
    resolution_[0] = width;
    resolution_[1] = height;
    return true;
}

void VntDigitalScreen::createTarget()
{
    if (!available())
        return;
    logDebug() << "VntDigitalScreen: init FBO";
    GngTextureManager* manager = scene() ? scene()->textureManager() : nullptr;
    BtkRefPtr<GngFBOTexture2> target = new GngFBOTexture2(manager, resolution_[0], resolution_[1], GL_TEXTURE_2D);
    target->setWrapS(GL_CLAMP);
    target->setWrapT(GL_CLAMP);
    target->setMinFilter(GL_LINEAR_MIPMAP_LINEAR);
    target->setMagFilter(GL_LINEAR);
    // A page without a positive size counts as a failure too. initialised_ then stays false, so
    // the next beginDraw tries again.
    if (resolution_[0] <= 0 || resolution_[1] <= 0 || !target->init()) {
        logError() << "initBuffers() failed!";
        return;
    }
    // target_ is assigned only after a successful init, so beginDraw and endDraw can take a null
    // target_ to mean that there is nothing to draw on.
    target_ = target;
    BtkRefPtr<GngState> nodeState = new GngState;
    nodeState->setTextureModeOn(GL_TEXTURE_2D, 0);
    nodeState->setTexture(target_.get(), 0);
    nodeState->disable(GL_LIGHTING);
    nodeState->enable(GL_DEPTH_TEST);
    nodeState->setColor(GngVec4f(1, 1, 1, 1));
    setState(nodeState.get());
    initialised_ = true;
}

bool VntDigitalScreen::beginDraw()
{
    if (!initialised_)
        createTarget();
    if (!available() || !target_)
        return false;
    GngStateManager* manager = GngStateManager::current();
    manager->pushState();
    // These groups include the texture bindings, the matrix mode and the viewport, which are
    // changed below.
    GngGLCalls::pushAttrib(GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    target_->bind();
    GngGLCalls::viewport(0, 0, resolution_[0], resolution_[1]);
    GngGLCalls::clearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT);
    manager->disable(GL_LIGHTING);
    manager->disable(GL_DEPTH_TEST);
    manager->selectUnit(0);
    manager->disableTexMode(GL_TEXTURE_2D, 0);
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::loadIdentity();
    // One unit is one pixel: on a 256 x 256 page the top right corner is (256, 256).
    GngGLCalls::ortho2D(0, resolution_[0], 0, resolution_[1]);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::loadIdentity();
    return true;
}

bool VntDigitalScreen::endDraw()
{
    if (!available() || !target_)
        return false;
    // The steps of beginDraw are undone in reverse order: target, attributes, then managed state.
    target_->release();
    GngGLCalls::popAttrib();
    GngStateManager::current()->popState();
    return true;
}

void VntDigitalScreen::computeBound()
{
    std::copy(centre_, centre_ + 3, bound.centre);
    bound.radius = std::max(width_, height_) / 2.0f;
    boundDirty = false;
}

void VntDigitalScreen::draw(GngCamera*, const GngMatrix&)
{
    const float x = centre_[0], cy = centre_[1], cz = centre_[2];
    const float w = width_ / 2, h = height_ / 2;
    GngGLCalls::begin(GL_QUADS);
    GngGLCalls::texCoord2f(0, 0);
    // The texture's t runs against z: the page's bottom edge (t 0) lies at cz + h and its top edge
    // (t 1) at cz - h.
    GngGLCalls::vertex3f(x, cy - w, cz + h);
    GngGLCalls::texCoord2f(1, 0);
    GngGLCalls::vertex3f(x, cy + w, cz + h);
    GngGLCalls::texCoord2f(1, 1);
    GngGLCalls::vertex3f(x, cy + w, cz - h);
    GngGLCalls::texCoord2f(0, 1);
    GngGLCalls::vertex3f(x, cy - w, cz - h);
    GngGLCalls::end();
}
