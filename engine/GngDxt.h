// The S3TC block codec (DXT1, DXT3, DXT5) on single 4 x 4 blocks. Texel i of a block is
// 4 * row + column; all multi-byte values are little-endian.
#pragma once

#include "engine/GngImageFormat.h"

#include <cstdint>

namespace GngDxt {

// Widens a 5-6-5 word to 8 bits per channel by repeating the top bits (alpha 255).
GngPixel4i widen565(uint16_t color);

// Decodes one block of the given format (GngImage::RGBA_DXT1/3/5) into 16 texels.
void decodeBlock(int format, const uint8_t* block, GngPixel4i texels[16]);

// The same as four rows of RGBA bytes (texel i at rgba + 4 * i).
void decodeBlockRgba(int format, const uint8_t* block, uint8_t rgba[64]);

// The texels one block is made from. Only texels whose inside flag is set take part in
// choosing endpoints and indices; the others get index 0.
struct BlockInput
{
    uint16_t color[16] = {}; // 5-6-5
    uint8_t alpha[16] = {};
    bool inside[16] = {};
};

// Encodes one block of the given format; writes 8 (DXT1) or 16 bytes.
void encodeBlock(int format, const BlockInput& input, uint8_t* block);

} // namespace GngDxt
