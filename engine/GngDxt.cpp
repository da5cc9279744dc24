/*
 * Packs sixteen 5-6-5 texels with alpha into an 8- or 16-byte block and unpacks such blocks again.
 * Both directions build their palettes with colorPalette() and alphaPalette(), so the encoder
 * measures its error against exactly the values the decoder will produce. For colour, encoding
 * takes the two texels farthest apart as endpoints, orders them where the order selects a palette
 * mode, and gives each texel taking part the index of its nearest entry. Indices are packed with
 * texel 0 in the lowest bits. Nothing is kept between calls.
 */
#include "engine/GngDxt.h"

#include "engine/GngImage.h"

#include <cstdlib>

namespace {

uint16_t readWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t readLong(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void writeWord(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void writeLong(uint8_t* p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<uint8_t>(v >> (8 * k));
}

// The four colours of a colour block. Three-colour mode (DXT1 with c0 <= c1) has a
// transparent fourth entry.
void colorPalette(uint16_t c0, uint16_t c1, bool fourColors, GngPixel4i palette[4])
{
    GngPixel4i a = GngDxt::widen565(c0);
    GngPixel4i b = GngDxt::widen565(c1);
    palette[0] = a;
    palette[1] = b;
    if (fourColors) {
        // Adding 1 before dividing by 3 rounds to the nearest integer: channels 255 and 0 give
        // (510 + 1) / 3 = 170 here and (255 + 1) / 3 = 85 in the next entry.
        palette[2] = {(2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255};
        palette[3] = {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255};
    } else {
        palette[2] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255};
        palette[3] = {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 0};
    }
}

// The eight alphas of a DXT5 block; with a0 <= a1 six of them and the fixed 0 and 255.
void alphaPalette(int a0, int a1, int palette[8])
{
    palette[0] = a0;
    palette[1] = a1;
    // The order of the endpoints is the mode switch. In the first mode 255 and 0 give entry 2 as
    // (6 * 255 + 3) / 7 = 219 and entry 7 as (255 + 3) / 7 = 36; the added 3, or 2 below, rounds
    // to the nearest integer.
    if (a0 > a1) {
        for (int k = 2; k < 8; ++k)
            palette[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    } else {
        for (int k = 2; k < 6; ++k)
            palette[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

void decodeColors(const uint8_t* block, bool dxt1, GngPixel4i texels[16])
{
    uint16_t c0 = readWord(block);
    uint16_t c1 = readWord(block + 2);
    uint32_t indices = readLong(block + 4);
    GngPixel4i palette[4];
    // Only DXT1 reads a mode from the order of the endpoints; the colour half of the other formats
    // has four opaque colours whatever the order.
    colorPalette(c0, c1, !dxt1 || c0 > c1, palette);
    for (int i = 0; i < 16; ++i)
        texels[i] = palette[(indices >> (2 * i)) & 3];
}

int distance2(const GngPixel4i& p, const GngPixel4i& q)
{
    int dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b;
    return dr * dr + dg * dg + db * db;
}

// The pair of texels farthest apart in RGB; the first pair wins ties.
void findEndpoints(const GngDxt::BlockInput& in, uint16_t& e0, uint16_t& e1)
{
    GngPixel4i wide[16];
    int first = -1;
    for (int i = 0; i < 16; ++i) {
        wide[i] = GngDxt::widen565(in.color[i]);
        if (in.inside[i] && first < 0)
            first = i;
    }
    // A block of one texel (a 1 x 1 level) has no pair: both endpoints are its colour.
    e0 = e1 = first >= 0 ? in.color[first] : 0;
    int best = -1;
    for (int i = 0; i < 16; ++i) {
        if (!in.inside[i])
            continue;
        // Starting after i measures each unordered pair once, at most 120 pairs for a full block.
        for (int j = i + 1; j < 16; ++j) {
            if (!in.inside[j])
                continue;
            int d = distance2(wide[i], wide[j]);
            if (d > best) {
                best = d;
                e0 = in.color[i];
                e1 = in.color[j];
            }
        }
    }
}

// Writes c0, c1 and the index word; transparent texels (three-colour mode only) take 3.
void encodeColors(const GngDxt::BlockInput& in, uint16_t c0, uint16_t c1, bool transparentMode,
                  uint8_t* block)
{
    // The caller must pass endpoints whose order fits transparentMode, c0 <= c1 when it is set,
    // because a DXT1 decoder derives the mode from that order alone.
    GngPixel4i palette[4];
    colorPalette(c0, c1, !transparentMode, palette);
    // Leaves entry 3 out of the search in three-colour mode, so an opaque texel cannot land on the
    // transparent entry because its RGB happens to be close.
    int entries = transparentMode ? 3 : 4;
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        if (!in.inside[i])
            continue;
        uint32_t index = 0;
        if (transparentMode && in.alpha[i] < 128) {
            index = 3;
        } else {
            GngPixel4i texel = GngDxt::widen565(in.color[i]);
            int best = distance2(texel, palette[0]);
            for (int k = 1; k < entries; ++k) {
                int d = distance2(texel, palette[k]);
                // Ties keep the lowest index. encodeDxt1() relies on this for an opaque block of
                // one colour: its equal endpoints decode in three-colour mode, where index 3 would
                // be transparent, but each texel finds distance 0 at entry 0 and stays there.
                if (d < best) {
                    best = d;
                    index = static_cast<uint32_t>(k);
                }
            }
        }
        indices |= index << (2 * i);
    }
    writeWord(block, c0);
    writeWord(block + 2, c1);
    writeLong(block + 4, indices);
}

void encodeDxt1(const GngDxt::BlockInput& in, uint8_t* block)
{
    uint16_t e0, e1;
    findEndpoints(in, e0, e1);
    bool transparent = false;
    for (int i = 0; i < 16; ++i)
        transparent = transparent || (in.inside[i] && in.alpha[i] < 128);
    // The order written is what tells the decoder the mode: low first gives c0 <= c1 and a
    // transparent entry, high first gives four opaque colours.
    uint16_t low = e0 < e1 ? e0 : e1;
    uint16_t high = e0 < e1 ? e1 : e0;
    if (transparent)
        encodeColors(in, low, high, true, block);
    else
        encodeColors(in, high, low, false, block);
}

void encodeDxt3Alpha(const GngDxt::BlockInput& in, uint8_t* block)
{
    for (int k = 0; k < 8; ++k) {
        // Keeps the top four bits, the even texel in the low half of the byte. Alpha 200 becomes
        // 12, which decodes as 12 * 17 = 204.
        int lowHalf = in.inside[2 * k] ? in.alpha[2 * k] >> 4 : 0;
        int highHalf = in.inside[2 * k + 1] ? in.alpha[2 * k + 1] >> 4 : 0;
        block[k] = static_cast<uint8_t>(lowHalf | (highHalf << 4));
    }
}

void encodeDxt5Alpha(const GngDxt::BlockInput& in, uint8_t* block)
{
    // The search starts from the opposite extremes, so a0 ends as the largest and a1 as the
    // smallest alpha. Whenever they differ a0 > a1 holds, which selects the palette of eight
    // interpolated values. When they are equal, index 0 already matches exactly.
    int a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i) {
        if (!in.inside[i])
            continue;
        a0 = in.alpha[i] > a0 ? in.alpha[i] : a0;
        a1 = in.alpha[i] < a1 ? in.alpha[i] : a1;
    }
    if (a1 > a0) // no texel inside
        a1 = a0;
    int palette[8];
    alphaPalette(a0, a1, palette);
    // Sixteen indices of three bits need 48 bits, and texel 15 is shifted by 45, so a 32-bit word
    // would lose the upper ones.
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        if (!in.inside[i])
            continue;
        uint64_t index = 0;
        int best = std::abs(in.alpha[i] - palette[0]);
        for (int k = 1; k < 8; ++k) {
            int d = std::abs(in.alpha[i] - palette[k]);
            if (d < best) {
                best = d;
                index = static_cast<uint64_t>(k);
            }
        }
        indices |= index << (3 * i);
    }
    block[0] = static_cast<uint8_t>(a0);
    block[1] = static_cast<uint8_t>(a1);
    for (int k = 0; k < 6; ++k)
        block[2 + k] = static_cast<uint8_t>(indices >> (8 * k));
}

} // namespace

namespace GngDxt {

GngPixel4i widen565(uint16_t color)
{
    int r = color >> 11, g = (color >> 5) & 0x3F, b = color & 0x1F;
    return {r * 8 + r / 4, g * 4 + g / 16, b * 8 + b / 4, 255};
}

void decodeBlock(int format, const uint8_t* block, GngPixel4i texels[16])
{
    if (format == GngImage::RGBA_DXT1) {
        decodeColors(block, true, texels);
        return;
    }
    // The 16-byte formats hold alpha in the first eight bytes and colour in the last eight. The
    // colours come first here because they also write alpha 255, which the code below replaces.
    decodeColors(block + 8, false, texels);
    if (format == GngImage::RGBA_DXT3) {
        // Multiplying by 17 spreads 0..15 evenly over 0..255. A first byte of 0xA3 gives texel 0
        // the alpha 3 * 17 = 51 and texel 1 the alpha 10 * 17 = 170.
        for (int i = 0; i < 16; ++i)
            texels[i].a = ((block[i / 2] >> (4 * (i & 1))) & 0xF) * 17;
        return;
    }
    int palette[8];
    alphaPalette(block[0], block[1], palette);
    uint64_t indices = 0;
    for (int k = 0; k < 6; ++k)
        indices |= uint64_t(block[2 + k]) << (8 * k);
    for (int i = 0; i < 16; ++i)
        texels[i].a = palette[(indices >> (3 * i)) & 7];
}

void decodeBlockRgba(int format, const uint8_t* block, uint8_t rgba[64])
{
    const bool dxt1 = format == GngImage::RGBA_DXT1;
    const uint8_t* colors = dxt1 ? block : block + 8;
    const uint16_t c0 = readWord(colors), c1 = readWord(colors + 2);
    GngPixel4i palette[4];
    colorPalette(c0, c1, !dxt1 || c0 > c1, palette);
    // The palette is narrowed to bytes once, so each texel is a plain copy of four bytes. Its
    // entries are averages of values in 0..255, so the casts lose nothing.
    uint8_t bytes[4][4];
    for (int k = 0; k < 4; ++k) {
        bytes[k][0] = uint8_t(palette[k].r);
        bytes[k][1] = uint8_t(palette[k].g);
        bytes[k][2] = uint8_t(palette[k].b);
        bytes[k][3] = uint8_t(palette[k].a);
    }
    const uint32_t indices = readLong(colors + 4);
    for (int i = 0; i < 16; ++i) {
        const uint8_t* c = bytes[(indices >> (2 * i)) & 3];
        uint8_t* out = rgba + 4 * i;
        out[0] = c[0], out[1] = c[1], out[2] = c[2], out[3] = c[3];
    }
    if (dxt1)
        return;
    if (format == GngImage::RGBA_DXT3) {
        for (int i = 0; i < 16; ++i)
            rgba[4 * i + 3] = uint8_t(((block[i / 2] >> (4 * (i & 1))) & 0xF) * 17);
        return;
    }
    int palette8[8];
    alphaPalette(block[0], block[1], palette8);
    uint64_t alphaIndices = 0;
    for (int k = 0; k < 6; ++k)
        alphaIndices |= uint64_t(block[2 + k]) << (8 * k);
    for (int i = 0; i < 16; ++i)
        rgba[4 * i + 3] = uint8_t(palette8[(alphaIndices >> (3 * i)) & 7]);
}

void encodeBlock(int format, const BlockInput& input, uint8_t* block)
{
    if (format == GngImage::RGBA_DXT1) {
        encodeDxt1(input, block);
        return;
    }
    if (format == GngImage::RGBA_DXT3)
        encodeDxt3Alpha(input, block);
    else
        encodeDxt5Alpha(input, block);
    // The endpoints need no sorting here: decodeBlock() reads the colour half of these formats
    // with four colours in either order.
    uint16_t e0, e1;
    findEndpoints(input, e0, e1);
    encodeColors(input, e0, e1, false, block + 8);
}

} // namespace GngDxt
