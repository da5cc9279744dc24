/*
 * Loads font files through FTGL in one of six modes, then measures and draws UTF-8 text with them.
 * Text passes through libraryText() on its way to FTGL, which swaps out what the font cannot show.
 * In texture mode glyphs are packed into atlas pages in memory, and laying out a text only
 * collects quads; render() draws these at once, while addText() hands them to a shared 2D batch.
 * getFont() shares fonts by file, size and mode through one locked list.
 */
#include "engine/GngFont.h"

#include "base/BtkMutex.h"
#include "base/BtkText.h"
#include "engine/GngDraw2DBatch.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngStateManager.h"

#include <FTGL/ftgl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The lock guards the list alone; using a font taken from it is not covered.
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

// A texture font whose glyphs only add their quads to the font's batch: FTGL still lays the
// text out (UTF-8, kerning, advances, boxes) exactly as for its own texture font, but a text
// is then drawn with one glBegin/glEnd per atlas page instead of one per glyph, or handed
// to a frame's 2D batch that draws the texts of all fonts together. Glyph images wait in
// memory until a draw uploads them, so measuring needs no GL context.
class BatchedTextureFont : public FTTextureFont
{
public:
    explicit BatchedTextureFont(const char* file) : FTTextureFont(file) {}
    bool FaceSize(const unsigned int size, const unsigned int res) override
    {
        // The glyphs are made again at the new size.
        for (auto& page : pages_)
            page->clear();
        return FTTextureFont::FaceSize(size, res);
    }

    // One glyph of the text being laid out, relative to the text's origin with y pointing up, so
    // y0 is above y1. BatchedGlyph::Render() adds these; flush() and addText() use them up.
    struct Quad
    {
        size_t page;
        float x0, y0, x1, y1; // top left, bottom right
        float u0, v0, u1, v1;
    };

    // Places a rendered glyph bitmap; false when it has no pixels.
    bool place(const FT_Bitmap& bitmap, size_t& pageIndex, int& x, int& y)
    {
        const int w = int(bitmap.width), h = int(bitmap.rows);
        if (w <= 0 || h <= 0 || !bitmap.buffer)
            return false;
        for (pageIndex = 0; pageIndex < pages_.size(); ++pageIndex)
            if (pages_[pageIndex]->allocate(w, h, x, y))
                break;
        // The loop ended without a break, so pageIndex already equals the index the new page will
        // get.
        if (pageIndex == pages_.size()) {
            int size = pageSize;
            // A glyph too large for a standard page gets a bigger one of its own size class: 600
            // texels wide plus padding is 604, which doubles 512 to 1024.
            while (size < w + 2 * padding || size < h + 2 * padding)
                size *= 2;
            pages_.push_back(std::make_unique<Page>(size));
            if (!pages_.back()->allocate(w, h, x, y))
                return false;
        }
        Page& page = *pages_[pageIndex];
        for (int row = 0; row < h; ++row) {
            // The pitch is the distance between bitmap rows in bytes and may exceed the width, so
            // rows are copied one at a time.
            const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
            std::copy(source, source + w, page.pixels.begin() + (y + row) * page.size + x);
        }
        page.dirty = true;
        return true;
    }
    float pageExtent(size_t page) const { return float(pages_[page]->size); }
    GngDraw2DBatch::Texture& page(size_t index) { return *pages_[index]; }

    std::vector<Quad> batch;

    // Draws and empties the batch, with the state FTGL's texture font draws in.
    void flush()
    {
        if (batch.empty())
            return;
        // Saves the enables and the blend function. The texture binding is not among these
        // attributes, which is why render() has to report it to the state manager afterwards.
        GngGLCalls::pushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
        GngGLCalls::enable(GL_BLEND);
        GngGLCalls::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GngGLCalls::enable(GL_TEXTURE_2D);
        // No page has this index, so the first quad always binds its page and opens a run.
        size_t bound = SIZE_MAX;
        bool open = false;
        for (const Quad& q : batch) {
            if (q.page != bound) {
                // A texture cannot be bound between glBegin and glEnd, so the run is closed before
                // the page changes. Quads keep their text order, so a text that alternates between
                // pages opens a new run at each change.
                if (open)
                    GngGLCalls::end();
                pages_[q.page]->bind();
                bound = q.page;
                GngGLCalls::begin(GL_QUADS);
                open = true;
            }
            GngGLCalls::texCoord2f(q.u0, q.v0);
            GngGLCalls::vertex2f(q.x0, q.y0);
            GngGLCalls::texCoord2f(q.u0, q.v1);
            GngGLCalls::vertex2f(q.x0, q.y1);
            GngGLCalls::texCoord2f(q.u1, q.v1);
            GngGLCalls::vertex2f(q.x1, q.y1);
            GngGLCalls::texCoord2f(q.u1, q.v0);
            GngGLCalls::vertex2f(q.x1, q.y0);
        }
        if (open)
            GngGLCalls::end();
        GngGLCalls::popAttrib();
        batch.clear();
    }

protected:
    FTGlyph* MakeGlyph(FT_GlyphSlot slot) override;

private:
    static constexpr int pageSize = 512;
    static constexpr int padding = 2; // empty texels around a glyph, for filtering

    // One alpha texture of glyphs, filled in shelves; made and filled in GL when it is
    // first bound after new glyphs came.
    struct Page : GngDraw2DBatch::Texture
    {
        explicit Page(int extent) : size(extent), pixels(size_t(extent) * size_t(extent), 0) {}
        // Once the page has been bound it owns a GL texture, and destroying it then needs the
        // context to be current.
        ~Page() override
        {
            if (texture)
                GngGLCalls::deleteTextures(1, &texture);
        }
        bool allocate(int w, int h, int& x, int& y)
        {
            // With extent 512 and padding 2, a first glyph of 20 x 30 goes to (2, 2) and moves
            // shelfX to 24. Its shelf is 32 high, so the next shelf starts at y = 34. A full shelf
            // is closed here and not returned to, even if there is room left for a narrower glyph.
            if (shelfX + w + padding > size) {
                shelfY += shelfHeight;
                shelfX = padding;
                shelfHeight = 0;
            }
            if (shelfY + h + padding > size || w + 2 * padding > size)
                return false;
            x = shelfX;
            y = shelfY;
            shelfX += w + padding;
            shelfHeight = std::max(shelfHeight, h + padding);
            return true;
        }
        void clear()
        {
            std::fill(pixels.begin(), pixels.end(), 0);
            shelfX = shelfY = padding;
            shelfHeight = 0;
            dirty = true;
        }
        void bind() override
        {
            if (!texture) {
                GngGLCalls::genTextures(1, &texture);
                GngGLCalls::bindTexture(GL_TEXTURE_2D, texture);
                GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                GngGLCalls::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            } else {
                GngGLCalls::bindTexture(GL_TEXTURE_2D, texture);
            }
            if (dirty) {
                // The pixel rows are packed bytes, so unpack settings left by other code would
                // skew the upload. They are set for this call and restored by the pop.
                GngGLCalls::pushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
                GngGLCalls::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
                GngGLCalls::pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                GngGLCalls::pixelStorei(GL_UNPACK_SKIP_ROWS, 0);
                GngGLCalls::pixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
                // Sends the whole page, not just the new glyphs, so several glyphs added between
                // two draws cost one upload.
                GngGLCalls::texImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, size, size, GL_ALPHA, GL_UNSIGNED_BYTE,
                                       pixels.data());
                GngGLCalls::popClientAttrib();
                dirty = false;
            }
        }
        int size;
        std::vector<unsigned char> pixels;
        int shelfX = padding, shelfY = padding, shelfHeight = 0;
        GLuint texture = 0;
        bool dirty = true;
    };

    // Held by pointer so that a page keeps its address when the vector grows; references given out
    // by page() stay valid.
    std::vector<std::unique_ptr<Page>> pages_;
};

// A glyph of the batched font: measured by FTGL from the outline, drawn as one quad of the
// font's atlas placed as FTGL places a texture glyph.
class BatchedGlyph : public FTGlyph
{
public:
    // FreeType gives the advance in 64ths of a pixel, so 640 means 10. It is stored before
    // anything can fail, so a glyph without an image, such as a space, still moves the pen.
    BatchedGlyph(FT_GlyphSlot slot, BatchedTextureFont& font)
        : FTGlyph(slot), font_(font), advance_(slot->advance.x / 64.0f, slot->advance.y / 64.0f)
    {
        // FT_Render_Glyph returns 0 on success. On an error drawn_ stays false and the glyph adds
        // no quad.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) || slot->format != FT_GLYPH_FORMAT_BITMAP))
            return;
        int x = 0, y = 0;
        if (!font.place(slot->bitmap, page_, x, y))
            return;
        width_ = int(slot->bitmap.width);
        height_ = int(slot->bitmap.rows);
        cornerX_ = float(slot->bitmap_left);
        cornerY_ = float(slot->bitmap_top);
        // Asked for after place(), because the glyph may have landed on a page larger than the
        // standard one.
        const float extent = font.pageExtent(page_);
        u0_ = float(x) / extent;
        v0_ = float(y) / extent;
        u1_ = float(x + width_) / extent;
        v1_ = float(y + height_) / extent;
        drawn_ = true;
    }

    const FTPoint& Render(const FTPoint& pen, int) override
    {
        if (drawn_) {
            // Snaps the quad to whole units so that, drawn unscaled, texels line up with pixels: a
            // pen at 10.4 with a left bearing of 1 gives x = 11. The bearing cornerY_ leads to the
            // top edge, so the height is subtracted to reach the bottom.
            const float x = std::floor(pen.Xf() + cornerX_);
            const float y = std::floor(pen.Yf() + cornerY_);
            font_.batch.push_back({page_, x, y, x + float(width_), y - float(height_), u0_, v0_, u1_, v1_});
        }
        return advance_;
    }

private:
    BatchedTextureFont& font_;
    FTPoint advance_;
    bool drawn_ = false;
    size_t page_ = 0;
    int width_ = 0, height_ = 0;
    float cornerX_ = 0, cornerY_ = 0;
    float u0_ = 0, v0_ = 0, u1_ = 0, v1_ = 0;
};

FTGlyph* BatchedTextureFont::MakeGlyph(FT_GlyphSlot slot)
{
    // FTGL takes ownership of the glyph. One whose image could not be made is returned as well,
    // since its advance still counts.
    return new BatchedGlyph(slot, *this);
}

// Whether the font file maps the code point to a glyph of its own (not the missing glyph).
bool faceHasGlyph(const std::string& file, FT_ULong codePoint)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return false;
    FT_Face face = nullptr;
    bool has = false;
    if (!FT_New_Face(library, file.c_str(), 0, &face)) {
        // FreeType calls return 0 on success, and glyph index 0 is the missing glyph. A file that
        // cannot be opened or has no Unicode map counts as not having the glyph.
        has = !FT_Select_Charmap(face, FT_ENCODING_UNICODE) && FT_Get_Char_Index(face, codePoint) != 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return has;
}

const char replacementCharacter[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// The caller owns the result. A file that failed to load still yields an object, whose Error()
// setMode() checks.
FTFont* makeFont(const std::string& file, int mode)
{
    switch (mode) {
    case GngFont::Bitmap: return new FTBitmapFont(file.c_str());
    case GngFont::Pixmap: return new FTPixmapFont(file.c_str());
    case GngFont::Texture: return new BatchedTextureFont(file.c_str());
    case GngFont::Outline: return new FTOutlineFont(file.c_str());
    case GngFont::Polygon: return new FTPolygonFont(file.c_str());
    case GngFont::Extrude: return new FTExtrudeFont(file.c_str());
    default: return nullptr;
    }
}

} // namespace

GngFont::GngFont(const std::string& file, int size, int mode)
{
    // setMode() can only apply size_, which does not hold the requested size yet, so the face size
    // is set here. At 72 dpi one point is one pixel.
    if (setMode(file, mode) && size > 0)
        font_->FaceSize(unsigned(size), 72);
    size_ = size;
}

GngFont::GngFont(int size) : size_(size) {}

GngFont::~GngFont() = default;

bool GngFont::setMode(const std::string& file, int mode)
{
    // The old font is dropped before the new one is tried, so after a failure the object has no
    // font and the drawing and measuring methods do nothing or return zero.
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
    hasReplacementGlyph_ = faceHasGlyph(file, 0xFFFD);
    loaded_ = true;
    fileName_ = file;
    return true;
}

// Returns either text itself or a pointer into cleaned, so the caller must keep both alive and
// unchanged while it uses the result.
const char* GngFont::libraryText(const char* text, std::string& cleaned) const
{
    // Plain ASCII, nearly every text of the HUD and the panels, passes without a copy.
    const char* p = text;
    while (*p && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    if (!*p)
        return text;
    const size_t length = std::strlen(text);
    const bool valid = isValidUtf8(text, length);
    // Valid text goes through uncopied unless it contains U+FFFD and the font has no glyph for it.
    // The search can start at p because the bytes before it are ASCII.
    if (valid && (hasReplacementGlyph_ || !std::strstr(p, replacementCharacter)))
        return text;
    cleaned = valid ? std::string(text, length) : validUtf8(std::string(text, length));
    if (!hasReplacementGlyph_)
        for (size_t at = cleaned.find(replacementCharacter); at != std::string::npos;
             at = cleaned.find(replacementCharacter, at + 1))
            cleaned.replace(at, 3, "?");
    return cleaned.c_str();
}

void GngFont::render(const char* text)
{
    if (!font_ || !loaded_ || !text)
        return;
    std::string cleaned;
    font_->Render(libraryText(text, cleaned), -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
    if (mode_ == Texture) {
        // The cast holds because makeFont() creates a BatchedTextureFont for exactly this mode.
        // The Render() call has only collected quads so far; this draws them.
        static_cast<BatchedTextureFont*>(font_.get())->flush();
        // A texture font binds its glyph textures behind the state cache's back.
        if (GngStateManager::current())
            GngStateManager::current()->forgetUnit0Texture();
    }
}

void GngFont::addText(GngDraw2DBatch& batch, float x, float y, const char* text)
{
    if (!text || !loaded())
        return;
    if (mode_ != Texture || !font_) {
        // Raster and geometric fonts and stand-ins draw themselves, after what is held.
        batch.flush();
        GngDraw2DTarget::immediate().setColor(batch.color());
        drawText(x, y, text);
        return;
    }
    auto* textureFont = static_cast<BatchedTextureFont*>(font_.get());
    std::string cleaned;
    // Lays the text out from the origin, so x and y are added to each quad below. Glyphs are
    // snapped relative to the text, and a fractional x or y carries through to the batch.
    textureFont->Render(libraryText(text, cleaned), -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
    for (const BatchedTextureFont::Quad& q : textureFont->batch)
        batch.texturedQuad(textureFont->page(q.page), x + q.x0, y + q.y0, x + q.x1, y + q.y1, q.u0, q.v0, q.u1, q.v1);
    // Quads left here would be drawn again by the next render() or addText() with this font.
    textureFont->batch.clear();
}

void GngFont::drawText(float x, float y, const char* text)
{
    if (!font_ || !loaded_)
        return;
    // Raster fonts draw at GL's current raster position, which a later change of the matrix does
    // not move; the other modes follow the modelview matrix.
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
    // On failure the four outputs are left untouched, so callers must check the result before
    // reading them.
    if (!font_ || !loaded_ || !text)
        return false;
    std::string cleaned;
    FTBBox box = font_->BBox(libraryText(text, cleaned));
    lowerX = box.Lower().Xf();
    lowerY = box.Lower().Yf();
    upperX = box.Upper().Xf();
    upperY = box.Upper().Yf();
    return true;
}

void GngFont::getTextSize(const char* text, int& width, int& height) const
{
    // The float version writes nothing when the text cannot be measured, so these zeros become the
    // result. Otherwise the fraction is cut off: a width of 41.8 gives 41.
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
    if (!font_ || !loaded_ || !text)
        return 0.0f;
    std::string cleaned;
    // This is how far the pen moves, not the width of the ink: trailing spaces count here, while
    // getTextSize() measures the bounding box.
    return font_->Advance(libraryText(text, cleaned));
}

BtkRefPtr<GngFont> GngFont::getFont(const std::string& file, int size, int mode)
{
    FontCache& fonts = cache();
    // Held while the font loads as well, so two threads asking for the same font get one object;
    // others wait for the load.
    BtkScopedLock guard(fonts.lock);
    for (const BtkRefPtr<GngFont>& font : fonts.fonts)
        if (font->mode_ == mode && font->size_ == size && font->fileName_ == file)
            return font;
    BtkRefPtr<GngFont> made = new GngFont(file, size, mode);
    // A font that failed to load is returned but not kept, so the result is never null and the
    // next request tries the file again.
    if (made->loaded_)
        fonts.fonts.push_back(made);
    return made;
}

void GngFont::clearCache()
{
    FontCache& fonts = cache();
    BtkScopedLock guard(fonts.lock);
    // Drops only the cache's references; a font still held elsewhere lives on, and a later
    // getFont() for it makes a second one.
    fonts.fonts.clear();
}

size_t GngFont::cacheSize()
{
    FontCache& fonts = cache();
    BtkScopedLock guard(fonts.lock);
    return fonts.fonts.size();
}
