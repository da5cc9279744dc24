// The mass, gear and configuration readers over hostile files; an accepted file is then
// stepped once so that whatever it set up is used.
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntLandingGear.h"
#include "fuzz/FuzzLevelGround.h"

#include "base/BtkLogger.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Fills in the overrides the base class needs to be created here: a constant load factor, and
// impact and damage reports that do nothing.
class FuzzAircraft : public VntAircraftBase
{
public:
    BtkVec3d getLoadFactor() const override { return {0, 0, -1}; }
    void impact() override {}
    void structuralDamage(const std::string&, const std::string&) override {}
};

// Creates the temporary file on the first call and reuses its name afterwards. Mode "wb" empties
// it each time, so a short input keeps no tail of a longer one, and a size of zero leaves an empty
// file.
std::string writeInput(const uint8_t* data, size_t size)
{
    static std::string path;
    if (path.empty()) {
        char pattern[] = "/tmp/vt-fuzz-flight-XXXXXX";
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
    const std::string path = writeInput(data, size);

    FuzzAircraft aircraft;
    VntAircraftControls controls;
    controls.waterValve = 5;
    aircraft.controls = &controls;
    VntAircraftMass mass;
    aircraft.massModel = &mass;
    // The same file goes to the three readers in turn, and one that refuses it does not stop the
    // next. Each model is stepped only after its own reader accepted the file. The aircraft is
    // shared, so the gear and configuration readers meet it as the mass model left it.
    if (mass.initialize(path, &aircraft)) {
        mass.update(0.02, &aircraft, nullptr);
        mass.updateVisual(0.02, &aircraft, nullptr);
    }
    VntLandingGear gear;
    FuzzLevelGround ground;
    if (gear.readConfig(path, &aircraft))
        gear.update(0.02, &aircraft, &ground);
    VntAircraftConfig config;
    if (config.open(path, &aircraft)) {
        config.update(&aircraft);
        config.getSinkAtSpeedToFly(&aircraft);
    }
    return 0;
}
