/*
 * Translates single pixels between their stored bytes and channel values, for the formats listed
 * in GngImage. A table indexed by format number holds bits per pixel, channel count and four
 * function pointers: get and set with integer channels, and get and set with double channels.
 * init() fills it through put(), putMono() and putDxt(), triggered by a static object at program
 * start; callers fetch an entry with info() and call through it. The accessors receive a bare byte
 * address, so staying inside the image is the caller's duty, and they return false where a format
 * has no such access.
 */
#include "engine/GngImageFormat.h"

#include "engine/GngImage.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Indexed by the GngImage::Format value. init() writes no entry for UNDEF, so slot 0 keeps its
// initial state.
GngPixelFormatInfo table[GngPixelFormats::count];
const GngPixelFormatInfo emptyInfo;

// Multi-byte values are stored little-endian and may sit at any byte address.
uint16_t readWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void writeWord(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
template <class T>
T readValue(const uint8_t* p)
{
    // Copying through memcpy avoids the misaligned access and aliasing trouble that a pointer cast
    // would bring, for instance with 12-byte pixels or odd addresses.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
void writeValue(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Repeats the top bits in the freed low bits so that the full range is reached: 31 gives 248 + 7 =
// 255, 16 gives 128 + 4 = 132 and 0 stays 0.
int widen5(uint32_t v) { return static_cast<int>(v * 8 + v / 4); }
// The same for six bits: 63 gives 252 + 3 = 255, and 32 gives 128 + 2 = 130.
int widen6(uint32_t v) { return static_cast<int>(v * 4 + v / 16); }
// Wraps instead of clamping: 300 becomes 44 and -1 becomes 255. This keeps a channel from spilling
// into its neighbours when words are packed.
uint32_t lowByte(int32_t v) { return static_cast<uint32_t>(v) & 0xFF; }

// Truncation toward zero that stays defined for values outside the target range.
template <class T>
T truncate(double v)
{
    // Only NaN differs from itself; it becomes 0, since it would pass both range tests below and
    // reach an undefined cast.
    if (!(v == v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // The test needs >= because the largest int64_t rounds up to 2^63 as a double, which no longer
    // fits. For int32_t, 3e9 gives 2147483647 and -2.7 gives -2.
    if (v >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}
// The low bits of the truncated value, as a byte or word takes them.
template <class T>
T storeTruncated(double v)
{
    // Goes through int64_t because casting an out-of-range double straight to a small type is
    // undefined. As a byte, 300.7 becomes 300 and then 44, and -1.0 becomes 255.
    return static_cast<T>(static_cast<uint64_t>(truncate<int64_t>(v)));
}

// RGB_16: red bits 11-15, green 5-10, blue 0-4.
bool getRgb16(const uint8_t* p, GngPixel4i& px)
{
    uint32_t w = readWord(p);
    px.r = widen5(w >> 11);
    px.g = widen6((w >> 5) & 0x3F);
    px.b = widen5(w & 0x1F);
    return true;
}
bool setRgb16(uint8_t* p, const GngPixel4i& px)
{
    // Dividing drops the low bits, and the factors shift each field into place. (200, 100, 50)
    // packs as 25 * 2048 + 25 * 32 + 6 = 52006 and reads back as (206, 101, 49).
    writeWord(p, (lowByte(px.r) / 8) * 2048 + (lowByte(px.g) / 4) * 32 + lowByte(px.b) / 8);
    return true;
}
// RGBA_16: red bits 11-15, green 6-10, blue 1-5, alpha bit 0.
bool getRgba16(const uint8_t* p, GngPixel4i& px)
{
    uint32_t w = readWord(p);
    px.r = widen5(w >> 11);
    px.g = widen5((w >> 6) & 0x1F);
    px.b = widen5((w >> 1) & 0x1F);
    px.a = (w & 1) ? 255 : 0;
    return true;
}
bool setRgba16(uint8_t* p, const GngPixel4i& px)
{
    // Alpha keeps one bit, decided on the whole value and not its low byte: 127 reads back as 0,
    // 128 as 255.
    writeWord(p, (lowByte(px.r) / 8) * 2048 + (lowByte(px.g) / 8) * 64 + (lowByte(px.b) / 8) * 2 +
                     (px.a >= 128 ? 1 : 0));
    return true;
}
bool packed4d(const uint8_t*, GngPixel4d&)
{
    fputs("getPixel not implemented for RGB16_4d!\n", stderr);
    return false;
}
bool packedSet4d(uint8_t*, const GngPixel4d&)
{
    fputs("getPixel not implemented for RGB16_4d!\n", stderr);
    return false;
}

bool getRgb24(const uint8_t* p, GngPixel4i& px)
{
    px.r = p[0];
    px.g = p[1];
    px.b = p[2];
    // Nothing is stored for alpha, so the pixel is reported as opaque.
    px.a = 255;
    return true;
}
bool setRgb24(uint8_t* p, const GngPixel4i& px)
{
    p[0] = static_cast<uint8_t>(px.r);
    p[1] = static_cast<uint8_t>(px.g);
    p[2] = static_cast<uint8_t>(px.b);
    return true;
}
bool getRgb24d(const uint8_t* p, GngPixel4d& px)
{
    px.r = p[0];
    px.g = p[1];
    px.b = p[2];
    px.a = 255.0;
    return true;
}
bool setRgb24d(uint8_t* p, const GngPixel4d& px)
{
    p[0] = storeTruncated<uint8_t>(px.r);
    p[1] = storeTruncated<uint8_t>(px.g);
    p[2] = storeTruncated<uint8_t>(px.b);
    return true;
}

bool getRgba32(const uint8_t* p, GngPixel4i& px)
{
    px.r = p[0];
    px.g = p[1];
    px.b = p[2];
    px.a = p[3];
    return true;
}
bool setRgba32(uint8_t* p, const GngPixel4i& px)
{
    setRgb24(p, px);
    p[3] = static_cast<uint8_t>(px.a);
    return true;
}
bool getRgba32d(const uint8_t* p, GngPixel4d& px)
{
    // Sets alpha to 255 first, which the stored fourth byte then replaces; the order of these two
    // steps matters.
    getRgb24d(p, px);
    px.a = p[3];
    return true;
}
bool setRgba32d(uint8_t* p, const GngPixel4d& px)
{
    setRgb24d(p, px);
    p[3] = storeTruncated<uint8_t>(px.a);
    return true;
}

// Single-channel formats: T is the stored type; reading copies it into red, green, blue.
template <class T>
bool getMono(const uint8_t* p, GngPixel4i& px)
{
    // A MONO_32 value above 2147483647 comes out negative here, 4294967295 as -1, and setMono()
    // turns it back into the same bits. getMono4d() delivers it as a positive number.
    px.r = px.g = px.b = static_cast<int32_t>(readValue<T>(p));
    px.a = 255;
    return true;
}
template <class T>
bool setMono(uint8_t* p, const GngPixel4i& px)
{
    // Red alone is stored, with no weighting of the three colours; green, blue and alpha are
    // dropped.
    writeValue<T>(p, static_cast<T>(px.r));
    return true;
}
template <class T>
bool getMono4d(const uint8_t* p, GngPixel4d& px)
{
    px.r = px.g = px.b = static_cast<double>(readValue<T>(p));
    px.a = 255.0;
    return true;
}
template <class T>
bool setMono4d(uint8_t* p, const GngPixel4d& px)
{
    writeValue<T>(p, storeTruncated<T>(px.r));
    return true;
}

bool getMonoA16(const uint8_t* p, GngPixel4i& px)
{
    // Luminance fills the three colours and the second byte is alpha. Writing takes luminance from
    // red alone.
    px.r = px.g = px.b = p[0];
    px.a = p[1];
    return true;
}
bool setMonoA16(uint8_t* p, const GngPixel4i& px)
{
    p[0] = static_cast<uint8_t>(px.r);
    p[1] = static_cast<uint8_t>(px.a);
    return true;
}
bool getMonoA16d(const uint8_t* p, GngPixel4d& px)
{
    px.r = px.g = px.b = p[0];
    px.a = p[1];
    return true;
}
bool setMonoA16d(uint8_t* p, const GngPixel4d& px)
{
    p[0] = storeTruncated<uint8_t>(px.r);
    p[1] = storeTruncated<uint8_t>(px.a);
    return true;
}

bool getFloat32(const uint8_t* p, GngPixel4i& px)
{
    // Fractions are lost in the integer view: 0.75 reads as 0. getFloat32d() keeps them.
    px.r = px.g = px.b = truncate<int32_t>(readValue<float>(p));
    px.a = 255;
    return true;
}
bool setFloat32(uint8_t* p, const GngPixel4i& px)
{
    // A float holds integers exactly up to 2^24; beyond that, values are rounded, so 16777217 is
    // stored as 16777216.
    writeValue<float>(p, static_cast<float>(px.r));
    return true;
}
bool getFloat32d(const uint8_t* p, GngPixel4d& px)
{
    px.r = px.g = px.b = readValue<float>(p);
    px.a = 255.0;
    return true;
}
bool setFloat32d(uint8_t* p, const GngPixel4d& px)
{
    writeValue<float>(p, static_cast<float>(px.r));
    return true;
}

bool getFloat96(const uint8_t* p, GngPixel4i& px)
{
    // Three floats of 4 bytes each sit at offsets 0, 4 and 8, which makes up the 96 bits given to
    // put().
    px.r = truncate<int32_t>(readValue<float>(p));
    px.g = truncate<int32_t>(readValue<float>(p + 4));
    px.b = truncate<int32_t>(readValue<float>(p + 8));
    px.a = 255;
    return true;
}
bool setFloat96(uint8_t* p, const GngPixel4i& px)
{
    writeValue<float>(p, static_cast<float>(px.r));
    writeValue<float>(p + 4, static_cast<float>(px.g));
    writeValue<float>(p + 8, static_cast<float>(px.b));
    return true;
}
bool getFloat96d(const uint8_t* p, GngPixel4d& px)
{
    px.r = readValue<float>(p);
    px.g = readValue<float>(p + 4);
    px.b = readValue<float>(p + 8);
    px.a = 255.0;
    return true;
}
bool setFloat96d(uint8_t* p, const GngPixel4d& px)
{
    writeValue<float>(p, static_cast<float>(px.r));
    writeValue<float>(p + 4, static_cast<float>(px.g));
    writeValue<float>(p + 8, static_cast<float>(px.b));
    return true;
}

// Block formats have no per-pixel access; each access says so.
template <int N>
bool dxtGet(const uint8_t*, GngPixel4i&)
{
    // N serves only as the number in the message, giving each DXT format its own function.
    fprintf(stderr, "getPixel not implemented for DXT%d!\n", N);
    return false;
}
template <int N>
bool dxtSet(uint8_t*, const GngPixel4i&)
{
    fprintf(stderr, "setPixel not implemented for DXT%d!\n", N);
    return false;
}
template <int N>
bool dxtGet4d(const uint8_t*, GngPixel4d&)
{
    fprintf(stderr, "getPixel not implemented for DXT%d!\n", N);
    return false;
}
template <int N>
bool dxtSet4d(uint8_t*, const GngPixel4d&)
{
    fprintf(stderr, "setPixel not implemented for DXT%d!\n", N);
    return false;
}

void put(int format, int bits, int channels, decltype(GngPixelFormatInfo::getPixel) get,
         decltype(GngPixelFormatInfo::setPixel) set, decltype(GngPixelFormatInfo::getPixel4d) get4d,
         decltype(GngPixelFormatInfo::setPixel4d) set4d)
{
    // The index is not checked, so format must lie between 0 and count - 1. A new format also
    // needs room in GngPixelFormats::count.
    table[format] = GngPixelFormatInfo{bits, channels, get, set, get4d, set4d};
}

template <class T>
void putMono(int format, int bits)
{
    put(format, bits, 1, getMono<T>, setMono<T>, getMono4d<T>, setMono4d<T>);
}

template <int N>
void putDxt(int format, int bits)
{
    put(format, bits, 4, dxtGet<N>, dxtSet<N>, dxtGet4d<N>, dxtSet4d<N>);
}

} // namespace

namespace GngPixelFormats {

void init()
{
    // RGB_16 is the first entry written below, so its bit count tells whether the table has been
    // filled; later calls change nothing.
    if (table[GngImage::RGB_16].bits != 0)
        return;
    put(GngImage::RGB_16, 16, 3, getRgb16, setRgb16, packed4d, packedSet4d);
    put(GngImage::RGB_24, 24, 3, getRgb24, setRgb24, getRgb24d, setRgb24d);
    put(GngImage::RGBA_32, 32, 4, getRgba32, setRgba32, getRgba32d, setRgba32d);
    put(GngImage::RGBA_16, 16, 4, getRgba16, setRgba16, packed4d, packedSet4d);
    putMono<uint8_t>(GngImage::MONO_8, 8);
    putMono<int8_t>(GngImage::MONO_8s, 8);
    putMono<uint16_t>(GngImage::MONO_16, 16);
    putMono<int16_t>(GngImage::MONO_16s, 16);
    putMono<uint32_t>(GngImage::MONO_32, 32);
    putMono<int32_t>(GngImage::MONO_32s, 32);
    // Bits are an average over the block: 8 bytes for 16 pixels make 4 bits each, and the 16-byte
    // blocks of DXT3 and DXT5 make 8.
    putDxt<1>(GngImage::RGBA_DXT1, 4);
    putDxt<3>(GngImage::RGBA_DXT3, 8);
    putDxt<5>(GngImage::RGBA_DXT5, 8);
    put(GngImage::MONOA_16, 16, 2, getMonoA16, setMonoA16, getMonoA16d, setMonoA16d);
    put(GngImage::MONO_FLOAT_32, 32, 1, getFloat32, setFloat32, getFloat32d, setFloat32d);
    put(GngImage::RGB_FLOAT_96, 96, 3, getFloat96, setFloat96, getFloat96d, setFloat96d);
}

const GngPixelFormatInfo& info(int format)
{
    // A format number outside the table gets the shared empty entry, so the returned reference is
    // valid for any int.
    if (format < 0 || format >= count)
        return emptyInfo;
    return table[format];
}

} // namespace GngPixelFormats

namespace {
// Filled at program start, before any thread runs.
struct TableInit
{
    // The object is defined below table and emptyInfo, and objects of one source file are
    // initialised in order of definition, so both exist before init() runs.
    TableInit() { GngPixelFormats::init(); }
} tableInit;
} // namespace
