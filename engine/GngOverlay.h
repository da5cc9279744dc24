// A 2D layer over the 3D view: its own rectangle, orthographic projection (pixels, y up)
// and render state, a texture font for printf-style text, a list of RGBA bitmaps drawn at
// the start of every begin, and a batch of shapes and texts drawn at every end. The HUD
// and the loading screen own one each.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngDraw2DBatch.h"
#include "engine/GngFont.h"
#include "engine/GngImage.h"
#include "engine/GngState.h"

#include <string>
#include <vector>

// An RGBA picture at a place in overlay coordinates (its lower-left corner).
struct GngOverlayBitmap
{
    BtkRefPtr<GngImage> image;
    int x = 0;
    int y = 0;

    // Draws the pixels at the raster position; nothing without an 8-bit RGBA image.
    void draw();
};

class GngOverlay
{
public:
    GngOverlay();
    ~GngOverlay();
    GngOverlay(const GngOverlay&) = delete;
    GngOverlay& operator=(const GngOverlay&) = delete;

    // The rectangle and, when a font file is given, the font.
    void setup(int x, int y, int width, int height, const std::string& fontFile, int size);
    // The cached texture font of the file and size; turns on texturing and blending for it.
    bool setFont(const std::string& fontFile, int size);

    // Enters 2D drawing (state pushed, viewport, projection, overlay state, bitmaps)...
    void begin();
    // ...and leaves it, drawing the batch first, restoring all of that.
    void end();
    // Where users draw their shapes and texts: the batch, or straight to GL when batching
    // is off (to compare the two).
    GngDraw2DTarget& target()
    {
        return batching ? static_cast<GngDraw2DTarget&>(batch) : GngDraw2DTarget::immediate();
    }
    // Formatted text with its baseline starting at (x, y); at most 255 characters.
    void printf(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));

    int width = 640;
    int height = 480;
    int y = 0;
    int x = 0;
    bool hasFont = false;
    BtkRefPtr<GngFont> font;
    BtkRefPtr<GngState> state;
    std::vector<GngOverlayBitmap> bitmaps;
    GngDraw2DBatch batch;
    bool batching = true;
};
