/*
 * Collects texts and filled shapes into two lists and renders them on request. Adding and looking
 * up touch no GL, so a page can be filled and checked without a context, while draw() needs a
 * current state manager. draw() sends the shapes before the texts, so lettering lands on top of
 * filled areas. Nothing here empties the lists, so repeated calls accumulate.
 */
#include "instruments/VntGlassPage.h"

#include "base/BtkLogger.h"
#include "engine/GngFont.h"
#include "engine/GngGLCalls.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

std::string vformat(const char* pattern, va_list args)
{
    // The result holds at most 255 characters; vsnprintf cuts longer output and still terminates
    // it.
    char buffer[256];
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    return buffer;
}

bool same(float a, float b)
{
    // Coordinates match within a thousandth of a pixel, so a position computed in floating point
    // is still found by its nominal value.
    return std::fabs(a - b) < 1e-3f;
}

} // namespace

void VntGlassPage::text(bool large, float x, float y, const std::string& text)
{
    texts.push_back({text, large, x, y});
}

void VntGlassPage::textf(bool large, float x, float y, const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    texts.push_back({vformat(pattern, args), large, x, y});
    va_end(args);
}

std::string VntGlassPage::format(const char* pattern, ...)
{
    va_list args;
    va_start(args, pattern);
    std::string out = vformat(pattern, args);
    va_end(args);
    return out;
}

void VntGlassPage::quad(float x0, float y0, float x1, float y1)
{
    shapes.push_back({{x0, y0, x1, y0, x1, y1, x0, y1}});
}

void VntGlassPage::triangle(float x0, float y0, float x1, float y1, float x2, float y2)
{
    shapes.push_back({{x0, y0, x1, y1, x2, y2}});
}

const VntGlassPage::Text* VntGlassPage::textAt(float x, float y) const
{
    for (const Text& t : texts)
        if (same(t.x, x) && same(t.y, y))
            return &t;
    return nullptr;
}

const VntGlassPage::Text* VntGlassPage::find(const std::string& text) const
{
    for (const Text& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

void VntGlassPage::draw(GngFont* large, GngFont* small) const
{
    GngStateManager* manager = GngStateManager::current();
    const float black[4] = {0, 0, 0, 1};
    GngGLCalls::color4fv(black);
    manager->disable(GL_CULL_FACE);
    manager->disableTexMode(GL_TEXTURE_2D, 0);
    for (const Shape& shape : shapes) {
        // Six floats are three corners, hence a triangle; the eight that quad() stores are four
        // corners.
        GngGLCalls::begin(shape.xy.size() == 6 ? GL_TRIANGLES : GL_QUADS);
        for (size_t i = 0; i + 1 < shape.xy.size(); i += 2)
            GngGLCalls::vertex2f(shape.xy[i], shape.xy[i + 1]);
        GngGLCalls::end();
    }
    for (const Text& t : texts) {
        GngFont* font = t.large ? large : small;
        if (!font)
            continue;
        const bool textured = font->mode() == GngFont::Texture;
        // Texturing is on only around a textured font's own text, so a following text in another
        // font mode starts with it off.
        if (textured)
            manager->enableTexMode(GL_TEXTURE_2D, 0);
        font->drawText(t.x, t.y, t.text.c_str());
        if (textured)
            manager->disableTexMode(GL_TEXTURE_2D, 0);
    }
    // The fonts bind their glyph textures behind the cache's back.
    manager->forgetUnit0Texture();
}

bool VntGlassPage::loadFont(BtkRefPtr<GngFont>& font, const std::string& path, int size, int mode,
                            const char* message)
{
    // A font already held is kept as it is, without comparing its path, size or mode with the
    // arguments.
    if (font)
        return true;
    font = GngFont::getFont(path, size, mode);
    if (font && font->loaded())
        return true;
    logError() << message << path;
    font = nullptr;
    return false;
}
