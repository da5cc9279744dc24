/*
 * Resizes an image by one of three routes that apply chooses: picking single source pixels,
 * averaging a box of them, or weighting them with a kernel. The kernel and its support come from
 * setMethod, which the constructor calls, so they are set before apply reads them. The kernel
 * route works in two passes, along the rows into an intermediate image and then along the columns,
 * guided by lists of source pixels and weights. A scaled picture is built in a separate image and
 * handed to the destination last.
 */
#include "engine/GngScaleImage.h"

#include "engine/GngImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

// Falls smoothly from 1 at the centre to 0 at distance 1; a distance of 0.5 gives (1 - 3) * 0.25 +
// 1 = 0.5.
double hermite(double x)
{
    double t = std::fabs(x);
    return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
}

double triangle(double x)
{
    double t = std::fabs(x);
    return t < 1.0 ? 1.0 - t : 0.0;
}

// The two parabolas both give 0.5 at distance 0.5; changing one alone makes the kernel jump there.
double bell(double x)
{
    double t = std::fabs(x);
    if (t < 0.5)
        return 0.75 - t * t;
    if (t < 1.5)
        return 0.5 * (t - 1.5) * (t - 1.5);
    return 0.0;
}

// Reaches only 2/3 at the centre and 1/6 at distance 1, so the picture softens even where a target
// pixel lies exactly on a source pixel.
double bspline(double x)
{
    double t = std::fabs(x);
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 2.0 / 3.0;
    if (t < 2.0)
        return (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
    return 0.0;
}

double sinc(double u)
{
    // The division below would be 0 / 0 at the centre.
    if (u == 0.0)
        return 1.0;
    u *= M_PI;
    return std::sin(u) / u;
}

// Negative between distances 1 and 2, so weighted sums near sharp edges can leave 0 to 255;
// Accumulator::clamped brings them back.
double lanczos3(double x)
{
    double t = std::fabs(x);
    return t < 3.0 ? sinc(t) * sinc(t / 3.0) : 0.0;
}

// Mitchell-Netravali cubic with B = C = 1/3.
double mitchell(double x)
{
    // Both cubics give 1/18 at distance 1. The outer one dips below zero, to about -0.035 at 1.5.
    double t = std::fabs(x);
    if (t < 1.0)
        return (7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0;
    if (t < 2.0)
        return (-(7.0 / 3.0) * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0;
    return 0.0;
}

// One source pixel's share in a target pixel. The index has been through mirror, so it lies inside
// the image.
struct Contributor
{
    int index;
    double weight;
};

// Source index of a kernel tap, mirrored at both edges. Kernels wider than the image
// (a 2-pixel side shrunk with Lanczos) would mirror past the far edge: clamp those.
int mirror(int j, int n)
{
    // With n = 4, -1 reads 1, 4 reads 3 and 5 reads 2. With n = 2, -5 becomes 5 and is then held
    // at 1.
    if (j < 0)
        j = -j;
    else if (j >= n)
        j = 2 * n - j - 1;
    return std::clamp(j, 0, n - 1);
}

// One contributor list per target pixel along one axis.
std::vector<std::vector<Contributor>> contributors(int targetSize, int sourceSize, double support,
                                                   GngScaleImage::Filter filter)
{
    std::vector<std::vector<Contributor>> lists(static_cast<size_t>(targetSize));
    const double s = double(targetSize) / double(sourceSize);
    for (int x = 0; x < targetSize; ++x) {
        const double c = x / s;
        // Shrinking stretches the kernel by 1 / s so that it covers the source pixels between two
        // targets; enlarging keeps its own width.
        const double w = s < 1.0 ? support / s : support;
        auto& list = lists[static_cast<size_t>(x)];
        for (int j = int(std::ceil(c - w)); j <= int(std::floor(c + w)); ++j) {
            // The factor s makes up for the greater number of taps. Triangle from 4 to 2 pixels: s
            // = 0.5, and x = 1 has c = 2 and w = 2, so taps 0 to 4 weigh 0, 0.25, 0.5, 0.25 and 0.
            double weight = s < 1.0 ? filter((c - j) * s) * s : filter(c - j);
            // Near an edge the same index may be listed twice; the accumulator adds both shares.
            list.push_back({mirror(j, sourceSize), weight});
        }
    }
    return lists;
}

int clampTo32(double v)
{
    // True only for NaN, which clamp would let through to a cast with no defined result.
    // Out-of-range values are clamped before the cast for the same reason.
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Sums weighted pixels in 64 bits, so that many clamped 32-bit terms fit. Each product loses its
// fraction before it is added: 255 under weights 0.25, 0.5 and 0.25 gives 63 + 127 + 63 = 253.
struct Accumulator
{
    int64_t r = 0, g = 0, b = 0, a = 0;
    void add(const GngPixel4i& p, double weight)
    {
        r += clampTo32(p.r * weight);
        g += clampTo32(p.g * weight);
        b += clampTo32(p.b * weight);
        a += clampTo32(p.a * weight);
    }
    GngPixel4i clamped() const
    {
        auto byte = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255)); };
        return {byte(r), byte(g), byte(b), byte(a)};
    }
};

// Low byte first whatever the host's byte order, matching how boxPacked writes its result.
uint16_t readWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Box average of packed 16-bit words, field by field without unpacking.
void boxPacked(const GngImage& source, int x0, int x1, int y0, int y1, bool withAlpha, uint8_t* out)
{
    const uint32_t masks[4] = {0xF800, withAlpha ? 0x07C0u : 0x07E0u, withAlpha ? 0x003Eu : 0x001Fu,
                               withAlpha ? 0x0001u : 0u};
    // One sum per field, each left at its bit position, so that a carry cannot spill into the
    // neighbouring field.
    uint64_t sums[4] = {};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            uint32_t word = readWord(source.pixelAddress(x, y));
            for (int f = 0; f < 4; ++f)
                sums[f] += word & masks[f];
        }
    const uint64_t n = uint64_t(x1 - x0 + 1) * uint64_t(y1 - y0 + 1);
    uint32_t result = 0;
    // The mask drops the fraction that division pushes below the field: reds 0x0800 and 0x1000
    // average to 0x0C00, kept as 0x0800. The single alpha bit survives only if every pixel in the
    // box has it.
    for (int f = 0; f < 4; ++f)
        result |= static_cast<uint32_t>(sums[f] / n) & masks[f];
    out[0] = static_cast<uint8_t>(result);
    out[1] = static_cast<uint8_t>(result >> 8);
}

// Box average of 8-bit channels, byte by byte.
void boxBytes(const GngImage& source, int x0, int x1, int y0, int y1, int bytesPerPixel, uint8_t* out)
{
    // bytesPerPixel must not exceed 4, the size of this array.
    uint64_t sums[4] = {};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const uint8_t* p = source.pixelAddress(x, y);
            for (int k = 0; k < bytesPerPixel; ++k)
                sums[k] += p[k];
        }
    const uint64_t n = uint64_t(x1 - x0 + 1) * uint64_t(y1 - y0 + 1);
    for (int k = 0; k < bytesPerPixel; ++k)
        out[k] = static_cast<uint8_t>(sums[k] / n);
}

// Box average through the pixel accessors, for every other format.
GngPixel4i boxPixels(const GngImage& source, int x0, int x1, int y0, int y1)
{
    int64_t sums[4] = {};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            GngPixel4i p;
            source.getPixel(x, y, p);
            sums[0] += p.r;
            sums[1] += p.g;
            sums[2] += p.b;
            sums[3] += p.a;
        }
    const double n = double(x1 - x0 + 1) * double(y1 - y0 + 1);
    return {clampTo32(sums[0] / n), clampTo32(sums[1] / n), clampTo32(sums[2] / n), clampTo32(sums[3] / n)};
}

} // namespace

GngScaleImage::GngScaleImage(int targetWidth, int targetHeight, int method)
    : targetWidth_(targetWidth), targetHeight_(targetHeight)
{
    setMethod(method);
}

void GngScaleImage::setMethod(int method)
{
    struct Kernel
    {
        Filter filter;
        double support;
    };
    // Indexed by method number, so the order must follow the Method enum. Nearest and box use no
    // kernel.
    static const Kernel kernels[] = {{nullptr, 0.0},  {nullptr, 0.0}, {hermite, 1.0},  {triangle, 1.0},
                                     {bell, 1.5},     {bspline, 2.0}, {lanczos3, 3.0}, {mitchell, 2.0}};
    method_ = method;
    if (method < SCALE_NEAREST || method > SCALE_MITCHELL) {
        fputs("GngScaleImage: invalid method requested!\n", stderr);
        return;
    }
    filter_ = kernels[method].filter;
    support_ = kernels[method].support;
}

bool GngScaleImage::apply(const GngImage& source, GngImage& destination)
{
    if (method_ < SCALE_NEAREST || method_ > SCALE_MITCHELL || targetWidth_ <= 0 || targetHeight_ <= 0)
        return false;
    // No scaling method runs at equal size, so a softening kernel leaves such a picture
    // unfiltered.
    if (source.getWidth() == targetWidth_ && source.getHeight() == targetHeight_)
        return source.convert(source.getFormat(), destination);
    // Block formats have no pixel access: they are decompressed before scaling.
    const int format = source.getFormat();
    if (GngImage::isBlockFormat(format) || !source.formatInfo().getPixel || !source.getData() ||
        source.getWidth() <= 0 || source.getHeight() <= 0) {
        fputs("GngScaleImage: source image has no pixels to scale\n", stderr);
        return false;
    }
    // Filled apart from the destination, so a failed allocation or filter pass returns with the
    // destination untouched.
    GngImage result;
    result.copyFormat(source);
    result.setWidth(targetWidth_);
    result.setHeight(targetHeight_);
    if (!result.allocate())
        return false;

    // Source pixels per target pixel: 640 scaled to 256 gives 2.5.
    const double sx = 1.0 / (double(targetWidth_) / source.getWidth());
    const double sy = 1.0 / (double(targetHeight_) / source.getHeight());
    if (method_ == SCALE_NEAREST)
        nearest(source, result, sx, sy);
    else if (method_ == SCALE_BOX && targetWidth_ <= source.getWidth() && targetHeight_ <= source.getHeight())
        box(source, result, sx, sy);
    else if (method_ == SCALE_BOX)
        nearest(source, result, sx, sy);
    else if (!filtered(source, result))
        return false;
    destination.take(result);
    return true;
}

void GngScaleImage::nearest(const GngImage& source, GngImage& destination, double sx, double sy) const
{
    std::cerr << "inv_sx = " << sx << std::endl;
    std::cerr << "inv_sy = " << sy << std::endl;
    const int maxX = source.getWidth() - 1, maxY = source.getHeight() - 1;
    for (int y = 0; y < targetHeight_; ++y) {
        for (int x = 0; x < targetWidth_; ++x) {
            GngPixel4i pixel;
            // The cast rounds down, so 4 pixels scaled to 2 read columns 0 and 2; min holds the
            // index inside the image.
            source.getPixel(std::min(int(x * sx), maxX), std::min(int(y * sy), maxY), pixel);
            destination.setPixel(x, y, pixel);
        }
    }
}

void GngScaleImage::box(const GngImage& source, GngImage& destination, double sx, double sy) const
{
    const int format = source.getFormat();
    const int maxX = source.getWidth() - 1, maxY = source.getHeight() - 1;
    for (int y = 0; y < targetHeight_; ++y) {
        // Both ends are included: a halving averages three rows for all but the last.
        const int y0 = std::min(int(y * sy), maxY), y1 = std::min(int((y + 1) * sy), maxY);
        for (int x = 0; x < targetWidth_; ++x) {
            // With 8 columns scaled to 4, x = 1 averages columns 2 to 4 and x = 3 only 6 and 7,
            // where min cuts x1 from 8. Neighbouring boxes share a column.
            const int x0 = std::min(int(x * sx), maxX), x1 = std::min(int((x + 1) * sx), maxX);
            uint8_t* out = destination.pixelAddress(x, y);
            // The first two groups write straight into the destination's bytes, which works
            // because apply gave it the source's format.
            switch (format) {
            case GngImage::RGB_16:
            case GngImage::RGBA_16:
                boxPacked(source, x0, x1, y0, y1, format == GngImage::RGBA_16, out);
                break;
            case GngImage::RGB_24:
            case GngImage::RGBA_32:
            case GngImage::MONO_8:
                boxBytes(source, x0, x1, y0, y1, GngImage::bytesPerPixel(format), out);
                break;
            default:
                destination.setPixel(x, y, boxPixels(source, x0, x1, y0, y1));
                break;
            }
        }
    }
}

bool GngScaleImage::filtered(const GngImage& source, GngImage& destination) const
{
    const int sourceWidth = source.getWidth(), sourceHeight = source.getHeight();
    // Holds the result of the horizontal pass: target width, but still one row per source row.
    GngImage between;
    between.copyFormat(source);
    between.setMipLevels(1);
    between.setWidth(targetWidth_);
    if (!between.allocate())
        return false;

    const auto columns = contributors(targetWidth_, sourceWidth, support_, filter_);
    for (int y = 0; y < sourceHeight; ++y) {
        for (int x = 0; x < targetWidth_; ++x) {
            Accumulator sum;
            for (const Contributor& c : columns[size_t(x)]) {
                GngPixel4i p;
                source.getPixel(c.index, y, p);
                sum.add(p, c.weight);
            }
            // Overshoot is cut to 0 to 255 here already, so it does not carry into the vertical
            // pass.
            between.setPixel(x, y, sum.clamped());
        }
    }

    // These indices name rows of the intermediate image, hence the source height.
    const auto rows = contributors(targetHeight_, sourceHeight, support_, filter_);
    for (int y = 0; y < targetHeight_; ++y) {
        for (int x = 0; x < targetWidth_; ++x) {
            Accumulator sum;
            for (const Contributor& c : rows[size_t(y)]) {
                GngPixel4i p;
                between.getPixel(x, c.index, p);
                sum.add(p, c.weight);
            }
            destination.setPixel(x, y, sum.clamped());
        }
    }
    return true;
}
