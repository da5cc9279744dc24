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
        manager->selectUnit(0);
        manager->disableTexMode(GL_TEXTURE_2D, 0);
        manager->disable(GL_DEPTH_TEST);
    }
    GngGL2D::pushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GngGL2D::pixelStorei(GL_UNPACK_ROW_LENGTH, image->getWidth());
    GngGL2D::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GngGL2D::rasterPos2f(float(x), float(y));
    GngGL2D::drawPixels(image->getWidth(), image->getHeight(), GL_RGBA, GL_UNSIGNED_BYTE, image->getData());
    GngGL2D::popClientAttrib();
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
    GngGL2D::pushAttrib(GL_VIEWPORT_BIT | GL_TEXTURE_BIT);
    GngGL2D::viewport(x, y, width, height);
    GngGL2D::matrixMode(GL_PROJECTION);
    GngGL2D::pushMatrix();
    GngGL2D::loadIdentity();
    GngGL2D::ortho2D(x, x + width, y, y + height);
    GngGL2D::matrixMode(GL_MODELVIEW);
    GngGL2D::pushMatrix();
    GngGL2D::loadIdentity();
    if (manager)
        manager->apply(*state);
    for (GngOverlayBitmap& bitmap : bitmaps)
        bitmap.draw();
}

void GngOverlay::end()
{
    GngGL2D::matrixMode(GL_MODELVIEW);
    GngGL2D::popMatrix();
    GngGL2D::matrixMode(GL_PROJECTION);
    GngGL2D::popMatrix();
    GngGL2D::matrixMode(GL_MODELVIEW);
    GngGL2D::popAttrib();
    if (GngStateManager* manager = GngStateManager::current())
        manager->popState();
}

void GngOverlay::printf(float textX, float textY, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!hasFont)
        return;
    GngGL2D::pushMatrix();
    GngGL2D::translatef(textX, textY, 0);
    if (font && font->loaded())
        font->render(text);
    GngGL2D::popMatrix();
}
