// The files of one terrain area as a scenery brings them: the grid (".grd"), the TIN tile
// index and records (".idx", ".tin") and the texture list (".tex"). The input holds all four:
//
//   u16 grid bytes, u16 index bytes, u16 tile bytes (little-endian), then the grid, the
//   index and the tiles, and the rest is the texture list.
//
// A grid that loads is then asked for its height and its finest tiles at its centre, so
// that the tile records are read too.
#include "fuzz/FuzzUserFolder.h"
#include "base/BtkLogger.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"

#include <algorithm>
#include <cstdint>

namespace {

size_t lengthAt(const uint8_t* data, size_t at)
{
    return size_t(data[at]) | size_t(data[at + 1]) << 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        GgTerrain::clock = [] { return uint32_t(1000000); };
        return true;
    }();
    (void)quiet;
    if (size < 6)
        return 0;
    size_t lengths[3];
    for (int i = 0; i < 3; ++i)
        lengths[i] = lengthAt(data, size_t(2 * i));
    data += 6;
    size -= 6;
    const char* names[] = {"area.grd", "area.idx", "area.tin"};
    for (int i = 0; i < 3; ++i) {
        const size_t n = std::min(lengths[i], size);
        writeFuzzFile(names[i], data, n);
        data += n;
        size -= n;
    }
    writeFuzzFile("area.tex", data, size);

    BtkRefPtr<GgDataReaderThread> thread = new GgDataReaderThread();
    BtkRefPtr<GgTerrain> area = new GgTerrain();
    if (!area->init(fuzzFolder().file("area"), thread.get()))
        return 0;
    const double lat = (area->lat0 + area->lat1) / 2, lon = (area->lon0 + area->lon1) / 2;
    (void)area->getElevation(lat, lon, 0.0f);
    if (area->hasTin)
        (void)area->loadFullDetail(lat, lon, 1);
    return 0;
}
