// The panel file reader over hostile files, against the demo instrument models; a panel
// that read is then sampled, updated, docked and undocked so that what it built is used.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngScene.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntInstrumentPanel.h"
#include "navdata/VntOptions.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// One temporary file serves the whole process: mkstemp makes it on the first call, and later calls
// truncate and refill it under the same path.
std::string writeInput(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/vt-fuzz-panel-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path = pattern;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
    (void)quiet;
    Btk::dataDir = VT_FUZZ_DATA_DIR;
    const std::string path = writeInput(data, size);

    GngScene scene;
    VntOptions options;
    VntFlightContext flight;
    flight.options = &options;
    VntAircraft aircraft("fuzz");
    aircraft.indicatedAirspeed = 30.0;
    aircraft.trueAirspeed = 31.0;
    aircraft.altitude = 1234.0;
    aircraft.totalForce = BtkVec3d(10.0, 200.0, -4000.0);
    // Both roles point to the same local aircraft, so code that follows the viewed aircraft and
    // code that follows the player's see the same values.
    flight.viewAircraft = flight.playerAircraft = &aircraft;
    // Declared after the scene, the flight and the aircraft, which it is given by address, so this
    // reference is dropped before they are destroyed.
    BtkRefPtr<VntInstrumentPanel> panel = new VntInstrumentPanel(&scene);
    // No result is checked here, so the frames and clicks below run whatever the file held.
    panel->initialize(path, &flight, nullptr);
    panel->lastWidth = 5.0;
    panel->lastHeight = 3.0;
    // Three steps of 0.02 s let later updates work on state that the first one left behind.
    for (int frame = 0; frame < 3; ++frame) {
        panel->update(0.02, &aircraft);
        panel->updateFrame(0.02, &flight);
    }
    // The second round sends the same double click to each instrument again, so that a change made
    // by the first is met in its new state.
    for (int round = 0; round < 2; ++round)
        for (const BtkRefPtr<VntInstrument>& instrument : panel->instruments())
            instrument->mouseDoubleClick(0, 0, 1, nullptr);
    return 0;
}
