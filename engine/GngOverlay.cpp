/*
 * Draws bitmaps and text over the scene in window pixels. begin saves the tracked state, GL
 * attributes and both matrices, installs a pixel projection and draws the bitmaps; printf calls
 * belong between it and end, which flushes the batch and pops everything again. The two must be
 * paired, or the GL stacks drift.
 */
#include "engine/GngOverlay.h"

#include "engine/GngGL2DCalls.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"

#include <cstdarg>
#include <cstdio>

void GngOverlayBitmap::draw()
{
    // The pixels are read as width x height RGBA bytes: refuse any image that has fewer.
    if (!image || !image->getData() || image->getFormat() != GngImage::RGBA_32 ||
        uint64_t(image->getBytes()) < uint64_t(image->getWidth()) * uint64_t(image->getHeight()) * 4)
        return;
    GngStateManager* manager = GngStateManager::current();
    if (manager) {
        // Pixels drawn by drawPixels pass through texturing and the depth test like other
        // fragments, so both are switched off first.
        manager->selectUnit(0);
        manager->disableTexMode(GL_TEXTURE_2D, 0);
        manager->disable(GL_DEPTH_TEST);
    }
    // Saves the unpack settings, so that the row length and alignment set here don't spoil later
    // texture uploads.
    GngGLCalls::pushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GngGLCalls::pixelStorei(GL_UNPACK_ROW_LENGTH, image->getWidth());
    GngGLCalls::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The position goes through the current matrices. If it falls outside the view, GL drops the
    // whole bitmap, not just the part beyond the edge.
    GngGLCalls::rasterPos2f(float(x), float(y));
    GngGLCalls::drawPixels(image->getWidth(), image->getHeight(), GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    GngGLCalls::popClientAttrib();
}

GngOverlay::GngOverlay() : state(new GngState())
{
    state->disable(GL_LIGHTING);
    state->disable(GL_LIGHT0);
    state->disable(GL_FOG);
    state->disable(GL_BLEND);
    state->disable(GL_DEPTH_TEST);
    state->setTextureModeOff(GL_TEXTURE_2D, 0);
    state->setColor(GngVec4f(1, 1, 1, 1));
}

GngOverlay::~GngOverlay() = default;

void GngOverlay::setup(int left, int bottom, int w, int h, const std::string& fontFile, int size)
{
    x = left;
    y = bottom;
    width = w;
    height = h;
    hasFont = !fontFile.empty() && setFont(fontFile, size);
}

bool GngOverlay::setFont(const std::string& fontFile, int size)
{
    font = GngFont::getFont(fontFile, size, GngFont::Texture);
    if (!font || !font->loaded()) {
        hasFont = false;
        return false;
    }
    hasFont = true;
    // Reverses what the constructor turned off: glyphs come from a texture on unit 0 and blend
    // over the scene by their alpha.
    state->setTextureModeOn(GL_TEXTURE_2D, 0);
    state->enable(GL_BLEND);
    state->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    return true;
}

void GngOverlay::begin()
{
    GngStateManager* manager = GngStateManager::current();
    if (manager)
        manager->pushState();
    GngGLCalls::pushAttrib(GL_VIEWPORT_BIT | GL_TEXTURE_BIT);
    GngGLCalls::viewport(x, y, width, height);
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    // Matches the viewport, so one unit is one pixel and coordinates count from the window's
    // corner: with x = 100 and width = 200, coordinate 150 lies a quarter of the way across, at
    // window pixel 150.
    GngGLCalls::ortho2D(x, x + width, y, y + height);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    if (manager)
        manager->apply(*state);
    for (GngOverlayBitmap& bitmap : bitmaps)
        bitmap.draw();
}

void GngOverlay::end()
{
    // Flushed first, while the overlay's projection and state still apply to the batched content.
    batch.flush();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    // The attributes pushed in begin don't include the matrix mode, so it is put back by hand.
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popAttrib();
    if (GngStateManager* manager = GngStateManager::current())
        manager->popState();
}

void GngOverlay::printf(float textX, float textY, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!hasFont)
        return;
    GngGLCalls::pushMatrix();
    GngGLCalls::translatef(textX, textY, 0);
    if (font && font->loaded())
        font->render(text);
    GngGLCalls::popMatrix();
}
