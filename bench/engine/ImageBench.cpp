// DXT1 and DXT5 compression of a 1024 x 1024 RGBA picture (source MB/s and the RMS error
// of the decoded result against the source, per channel value 0..255) and decompression
// (decoded RGBA MB/s).
#include "engine/GngImage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// One synthetic picture, built once, feeds all four benchmarks. Compression is timed first, and
// its last result is then decoded outside the clock to report the error; decompression compresses
// once beforehand and times only the decoding.
constexpr int side = 1024;

// A picture with smooth gradients, fine noise, hard edges and an alpha ramp in one band.
const GngImage& sourcePicture()
{
    static GngImage picture;
    // Pixel data present means an earlier call has already filled the picture.
    if (picture.getData())
        return picture;
    picture.setFormat(GngImage::RGBA_32);
    picture.setWidth(side);
    picture.setHeight(side);
    picture.allocate();
    uint32_t seed = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the noise runs from -8 to 7. The fixed seed makes
            // the picture the same in every run.
            const int noise = int(seed >> 28) - 8;
            uint8_t* p = picture.pixelAddress(x, y);
            // A checkerboard of 64-pixel squares: (0, 0) is raised in green, (64, 0) is not.
            const bool edge = ((x / 64) + (y / 64)) % 2 == 0;
            // Clamping stops the byte from wrapping: at x = 0 with noise -8 the value would
            // otherwise become 248.
            p[0] = uint8_t(std::clamp(x / 4 + noise, 0, 255));
            p[1] = uint8_t(std::clamp(y / 4 + noise + (edge ? 40 : 0), 0, 215));
            p[2] = uint8_t(128 + 100 * std::sin(x * 0.02) * std::cos(y * 0.015));
            // The last quarter of the rows ramps alpha from 0 to 255 across the width; the rest is
            // opaque.
            p[3] = y >= 768 ? uint8_t((x / 4) & 0xFF) : 255;
        }
    }
    return picture;
}

// Compares byte by byte, alpha included, so both images need the same size and format.
double rmsError(const GngImage& a, const GngImage& b)
{
    double sum = 0.0;
    const uint64_t bytes = a.getBytes();
    for (uint64_t i = 0; i < bytes; ++i) {
        const double d = double(a.getData()[i]) - double(b.getData()[i]);
        sum += d * d;
    }
    return std::sqrt(sum / double(bytes));
}

// Leaves out every fourth byte. DXT1 holds at most one bit of alpha, so the alpha ramp would
// otherwise hide its colour error.
double rmsColorError(const GngImage& a, const GngImage& b)
{
    double sum = 0.0;
    const uint64_t pixels = a.getBytes() / 4;
    for (uint64_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(a.getData()[4 * i + c]) - double(b.getData()[4 * i + c]);
            sum += d * d;
        }
    return std::sqrt(sum / double(3 * pixels));
}

void compress(benchmark::State& state, int format)
{
    // Fetched before the loop, so building the picture isn't timed.
    const GngImage& source = sourcePicture();
    GngImage dxt;
    for (auto _ : state) {
        source.compressDxt(dxt, format);
        benchmark::DoNotOptimize(dxt.getData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * source.getBytes());
    GngImage decoded;
    dxt.decompressDxt(decoded, GngImage::RGBA_32);
    state.counters["rms"] = rmsError(source, decoded);
    state.counters["rms_rgb"] = rmsColorError(source, decoded);
}

void decompress(benchmark::State& state, int format)
{
    GngImage dxt;
    sourcePicture().compressDxt(dxt, format);
    GngImage decoded;
    for (auto _ : state) {
        dxt.decompressDxt(decoded, GngImage::RGBA_32);
        benchmark::DoNotOptimize(decoded.getData());
    }
    // Counts decoded bytes, 4194304 per iteration, the same measure as for compression, so the two
    // rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(side) * side * 4);
}

void BM_CompressDxt1(benchmark::State& state) { compress(state, GngImage::RGBA_DXT1); }
void BM_CompressDxt5(benchmark::State& state) { compress(state, GngImage::RGBA_DXT5); }
void BM_DecompressDxt1(benchmark::State& state) { decompress(state, GngImage::RGBA_DXT1); }
void BM_DecompressDxt5(benchmark::State& state) { decompress(state, GngImage::RGBA_DXT5); }

} // namespace

BENCHMARK(BM_CompressDxt1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressDxt5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressDxt1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressDxt5)->Unit(benchmark::kMillisecond);
