// The table of pixel formats: bits and channels of each format and the functions that read
// and write one pixel at a byte address. Filled once at program start, read-only afterwards.
#pragma once

#include <cstdint>

// One pixel as four integer channels red, green, blue, alpha.
struct GngPixel4i
{
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t a = 255;
};

// One pixel as four double channels, for formats whose values do not fit 8 bits.
struct GngPixel4d
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 255.0;
};

struct GngPixelFormatInfo
{
    int bits = 0;     // per pixel; 4 or 8 for the DXT block formats
    int channels = 0; // also the byte stride of the 8-bit noise images
    bool (*getPixel)(const uint8_t* address, GngPixel4i& pixel) = nullptr;
    bool (*setPixel)(uint8_t* address, const GngPixel4i& pixel) = nullptr;
    bool (*getPixel4d)(const uint8_t* address, GngPixel4d& pixel) = nullptr;
    bool (*setPixel4d)(uint8_t* address, const GngPixel4d& pixel) = nullptr;
};

namespace GngPixelFormats {
constexpr int count = 17;

// Fills the table unless it is filled already; call before any thread starts.
void init();

// The record of a format value; formats outside 0..16 get the empty record of UNDEF.
const GngPixelFormatInfo& info(int format);
} // namespace GngPixelFormats
