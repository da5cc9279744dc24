#include "engine/GngFont.h"

#include "base/BtkMutex.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngStateManager.h"

#include <FTGL/ftgl.h>

#include <cstdio>
#include <vector>

namespace {

struct FontCache
{
    BtkMutex lock;
    std::vector<BtkRefPtr<GngFont>> fonts;
};

// Never destroyed: fonts left in it at exit would free GL textures after the context is
// gone. Applications empty it with clearCache while they still have one.
FontCache& cache()
{
    static FontCache* fonts = new FontCache();
    return *fonts;
}

FTFont* makeFont(const std::string& file, int mode)
{
    switch (mode) {
    case GngFont::Bitmap: return new FTBitmapFont(file.c_str());
    case GngFont::Pixmap: return new FTPixmapFont(file.c_str());
    case GngFont::Texture: return new FTTextureFont(file.c_str());
    case GngFont::Outline: return new FTOutlineFont(file.c_str());
    case GngFont::Polygon: return new FTPolygonFont(file.c_str());
    case GngFont::Extrude: return new FTExtrudeFont(file.c_str());
    default: return nullptr;
    }
}

} // namespace

GngFont::GngFont(const std::string& file, int size, int mode)
{
    if (setMode(file, mode) && size > 0)
        font_->FaceSize(unsigned(size), 72);
    size_ = size;
}

GngFont::GngFont(int size) : size_(size) {}

GngFont::~GngFont() = default;

bool GngFont::setMode(const std::string& file, int mode)
{
    font_.reset();
    loaded_ = false;
    if (mode < Bitmap || mode > Extrude) {
        std::fprintf(stderr, "GngFont: Invalid font mode requested!\n");
        return false;
    }
    std::unique_ptr<FTFont> made(makeFont(file, mode));
    if (!made || made->Error())
        return false;
    font_ = std::move(made);
    mode_ = mode;
    if (size_ > 0)
        font_->FaceSize(unsigned(size_), 72);
    font_->CharMap(ft_encoding_unicode);
    loaded_ = true;
    fileName_ = file;
    return true;
}

void GngFont::render(const char* text)
{
    if (!font_ || !loaded_ || !text)
        return;
    font_->Render(text, -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
    // A texture font binds its glyph textures behind the state cache's back.
    if (mode_ == Texture && GngStateManager::current())
        GngStateManager::current()->forgetUnit0Texture();
}

void GngFont::drawText(float x, float y, const char* text)
{
    if (!font_ || !loaded_)
        return;
    if (mode_ == Bitmap || mode_ == Pixmap) {
        GLfloat saved[4] = {0, 0, 0, 0};
        GngGLCalls::getFloatv(GL_CURRENT_RASTER_POSITION, saved);
        GngGLCalls::rasterPos2f(x, y);
        render(text);
        GngGLCalls::rasterPos2f(saved[0], saved[1]);
    } else {
        GngGLCalls::pushMatrix();
        GngGLCalls::translatef(x, y, 0);
        render(text);
        GngGLCalls::popMatrix();
    }
}

bool GngFont::getBoundingBox(const char* text, float& lowerX, float& lowerY, float& upperX, float& upperY) const
{
    if (!font_ || !loaded_ || !text)
        return false;
    FTBBox box = font_->BBox(text);
    lowerX = box.Lower().Xf();
    lowerY = box.Lower().Yf();
    upperX = box.Upper().Xf();
    upperY = box.Upper().Yf();
    return true;
}

void GngFont::getTextSize(const char* text, int& width, int& height) const
{
    float w = 0, h = 0;
    getTextSize(text, w, h);
    width = int(w);
    height = int(h);
}

void GngFont::getTextSize(const char* text, float& width, float& height) const
{
    float lowerX, lowerY, upperX, upperY;
    if (!getBoundingBox(text, lowerX, lowerY, upperX, upperY))
        return;
    width = upperX - lowerX;
    height = upperY - lowerY;
}

float GngFont::ascender() const
{
    return font_ && loaded_ ? font_->Ascender() : 0.0f;
}

float GngFont::descender() const
{
    return font_ && loaded_ ? font_->Descender() : 0.0f;
}

float GngFont::advance(const char* text) const
{
    return font_ && loaded_ && text ? font_->Advance(text) : 0.0f;
}

BtkRefPtr<GngFont> GngFont::getFont(const std::string& file, int size, int mode)
{
    FontCache& fonts = cache();
    BtkScopedLock guard(fonts.lock);
    for (const BtkRefPtr<GngFont>& font : fonts.fonts)
        if (font->mode_ == mode && font->size_ == size && font->fileName_ == file)
            return font;
    BtkRefPtr<GngFont> made = new GngFont(file, size, mode);
    if (made->loaded_)
        fonts.fonts.push_back(made);
    return made;
}

void GngFont::clearCache()
{
    FontCache& fonts = cache();
    BtkScopedLock guard(fonts.lock);
    fonts.fonts.clear();
}

size_t GngFont::cacheSize()
{
    FontCache& fonts = cache();
    BtkScopedLock guard(fonts.lock);
    return fonts.fonts.size();
}
