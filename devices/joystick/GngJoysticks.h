// The attached game controllers, in SDL's enumeration order, fixed from init until release
// (a controller attached later is not picked up; one that goes away stays listed and fails
// its polls). Also reads the calibration file, for example:
//
//   device {
//     name = Test Stick
//     hw_calib = false
//     axis {
//       id = 0
//       min = -0.9
//       max = 0.95
//       ctr = 0.02
//     }
//   }
#pragma once

#include "devices/joystick/GngJoystick.h"

#include <memory>
#include <string>
#include <vector>

class GngJoysticks
{
public:
    GngJoysticks() = default;
    ~GngJoysticks();
    GngJoysticks(const GngJoysticks&) = delete;
    GngJoysticks& operator=(const GngJoysticks&) = delete;

    // Starts SDL's joystick subsystem (background events on, no window) and lists the
    // attached controllers; true also with none. The handles are kept for the caller only.
    bool init(void* instance, void* window);
    void release();
    bool readCalibration(const std::string& path);
    // Polls every device in list order after one state update for all of them.
    void poll();

    int size() const { return static_cast<int>(devices.size()); }
    GngJoystick& at(int index) { return *devices[index]; }
    const GngJoystick& at(int index) const { return *devices[index]; }
    // First listed device whose product name equals the name, logging each comparison; -1 none.
    int findByName(const std::string& name, const std::string& fileName, const char* foundPrefix) const;

    std::vector<std::unique_ptr<GngJoystick>> devices;

private:
    void addDevice(int sdlIndex);
    void readCalibrationBlock(class BtkCfgFile& file, char* line);

    void* instance_ = nullptr;
    void* window_ = nullptr;
    bool started_ = false;
};

// The device instance id in the 8-4-4-4-12 lower-case hexadecimal form (no braces).
std::string formatGuid(const unsigned char bytes[16]);
