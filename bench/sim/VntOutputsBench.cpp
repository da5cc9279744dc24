// The GPS sentence set formatted, and one web image written (it blocks the frame).
#include "sim/VntNMEA.h"
#include "sim/VntScreenImages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>


namespace {

// Times two outputs independently: the GPS sentences built from a filled VntNmeaInput, and a
// synthetic picture written to a file in the temporary directory. Neither benchmark shares state
// with the other.
void BM_NmeaGpsSet(benchmark::State& state)
{
    VntNmeaInput in;
    in.timeOfDay = 37815;
    in.latitude = 47.5;
    in.longitude = -8.25;
    in.groundSpeed = 30;
    in.groundTrack = 45;
    in.altitude = 1234;
    in.windNorth = -3;
    in.windEast = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(VntNMEA::gpsSentences(in));
        // Moves the input on by one each pass, so that no two successive calls format the same
        // time.
        in.timeOfDay += 1;
    }
}
BENCHMARK(BM_NmeaGpsSet)->Unit(benchmark::kMicrosecond);

void BM_WebImageWrite(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    // Local, so that it is gone before the next size constructs its own; argc and argv are
    // declared first because the application keeps referring to them.
    QCoreApplication app(argc, argv);
    // a frame with some detail, as the encoder sees a view
    QImage image(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), QImage::Format_RGB32);
    // The masks wrap each channel to 0..255: at x = 37 red is 259 & 255 = 3.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255));
    const QString path = QDir::tempPath() + "/vt-bench-web3d.jpg";
    for (auto _ : state)
        benchmark::DoNotOptimize(VntScreenImages::writeWebImage(image, path, 85));
    QFile::remove(path);
}
BENCHMARK(BM_WebImageWrite)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace
