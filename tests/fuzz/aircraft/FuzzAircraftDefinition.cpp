// The aircraft definition reader over hostile files: the input is the aircraft.cfg of a
// folder that holds the demo glider's other files, so the keys it names can build real
// parts. An accepted definition is then stepped, so that whatever it set up is used.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "fuzz/FuzzLevelGround.h"
#include "engine/GngScene.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A folder with the demo glider's files but its own definition, made once per process and
// removed at its end.
struct AircraftFolder
{
    AircraftFolder()
        : path((std::filesystem::temp_directory_path() / ("vt-fuzz-aircraft-" + std::to_string(::getpid()))).string())
    {
        std::filesystem::create_directories(path);
        std::filesystem::copy(std::string(VT_FUZZ_SOURCE_DIR) + "/data/aircraft/vt-trainer", path,
                              std::filesystem::copy_options::overwrite_existing);
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        Btk::userDir = path;
    }
    ~AircraftFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& aircraftFolder()
{
    static const AircraftFolder folder;
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = aircraftFolder();
    if (std::FILE* file = std::fopen((folder + "/aircraft.cfg").c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    GngScene scene;
    FuzzLevelGround ground;
    VntFlightContext flight;
    flight.scene = &scene;
    flight.terrain = &ground;
    VntAircraft aircraft("vt-trainer");
    if (aircraft.initialize(&scene, folder, "aircraft.cfg", &flight)) {
        aircraft.setPosition(0.0, 0.0, 30.0);
        aircraft.setAirspeed(25.0);
        aircraft.getTerrainElevation(&ground);
        for (int i = 0; i < 20; ++i)
            aircraft.update(0.02, &flight);
        aircraft.updateVisual(0.02, &flight);
    }
    return 0;
}
