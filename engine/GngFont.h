// A TrueType font drawn through FTGL in one of six modes (1 bitmap, 2 pixmap, 3 texture,
// 4 outline, 5 polygon, 6 extruded), with its text measures. Fonts are shared through a
// process-wide cache keyed by file, size and mode; a font that did not load is handed
// out but not cached, and draws and measures nothing. Drawing and measuring are virtual so
// that a font of fixed metrics can stand in for tests.
//
// Every text reaches the font library through this class, which hands it only valid UTF-8:
// FTGL decodes the bytes unchecked and crashes on a sequence that is not UTF-8, and text
// from peers and files is bytes. Each byte that starts no valid sequence is drawn and
// measured as U+FFFD, or as "?" in a face without a glyph for it.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"

#include <memory>
#include <string>

class FTFont;
class GngDraw2DBatch;

class GngFont : public BtkObject
{
public:
    enum Mode { Bitmap = 1, Pixmap = 2, Texture = 3, Outline = 4, Polygon = 5, Extrude = 6 };

    // Loads the file in the mode and sets the face size (points at 72 dpi: pixels).
    GngFont(const std::string& file, int size, int mode);
    ~GngFont() override;
    GngFont(const GngFont&) = delete;
    GngFont& operator=(const GngFont&) = delete;

    // Replaces the FTGL font by one of the mode; false (no font) for a bad mode or file.
    bool setMode(const std::string& file, int mode);

    // The text with the left end of its baseline at (x, y), in the current GL colour.
    virtual void drawText(float x, float y, const char* text);
    // The whole text at the current origin (raster position for modes 1 and 2).
    void render(const char* text);
    // The text as drawText would draw it, in the batch's colour: a texture font adds its
    // glyphs to the batch, any other font draws at once after the batch is flushed.
    void addText(GngDraw2DBatch& batch, float x, float y, const char* text);

    // Width and height of the text's bounding box: truncated (0, 0 without a font), or as
    // floats (left as they were without a font).
    void getTextSize(const char* text, int& width, int& height) const;
    void getTextSize(const char* text, float& width, float& height) const;
    // The bounding box's corners (x, y); false without a font.
    virtual bool getBoundingBox(const char* text, float& lowerX, float& lowerY, float& upperX, float& upperY) const;
    // Above and below (negative) the baseline, pixels; 0 without a font.
    virtual float ascender() const;
    virtual float descender() const;
    // How far the pen moves over the text, pixels; 0 without a font.
    virtual float advance(const char* text) const;

    virtual bool loaded() const { return loaded_; }
    int mode() const { return mode_; }
    int size() const { return size_; }
    const std::string& fileName() const { return fileName_; }
    FTFont* ftFont() const { return font_.get(); }
    // The face has a glyph for U+FFFD (else "?" stands for it).
    bool hasReplacementGlyph() const { return hasReplacementGlyph_; }

    // The shared font of the cache for (file, size, mode), made on first request.
    static BtkRefPtr<GngFont> getFont(const std::string& file, int size, int mode);
    // Releases every cached font; once, at application shutdown.
    static void clearCache();
    // Fonts in the cache now.
    static size_t cacheSize();

protected:
    // A font without a face, for stand-ins that measure and draw by themselves.
    explicit GngFont(int size);

private:
    // The text as the font library may take it: the text itself when it is valid and needs
    // no "?", else its cleaned copy in `cleaned`.
    const char* libraryText(const char* text, std::string& cleaned) const;

    std::unique_ptr<FTFont> font_;
    int mode_ = 0;
    std::string fileName_;
    int size_ = 0;
    bool loaded_ = false;
    bool hasReplacementGlyph_ = false;
};
