// Binds controller axes and buttons to the simulator's control functions: 18 axis slots
// and 46 button slots filled from the user's "joystick.dat", read once per simulation step
// by the flight screen (and the device set shared with the launcher). Example file:
//
//   device {
//     id = 030000005e0400008e02000014010000
//     name = Test Stick
//     disable_hats = false
//     axis {
//       func = ailerons
//       id = 0
//       reverse = false
//       exponential = true
//       deadzone = 0.05
//     }
//     button {
//       func = tow_release
//       id = 3
//       repeat = false
//     }
//   }
#pragma once

#include "devices/joystick/GngJoysticks.h"

#include <string>

class BtkCfgFile;

class VntJoystick
{
public:
    static constexpr int axisSlots = 18;
    static constexpr int buttonSlots = 46;
    enum AxisSlot { rudderSlot = 2, panHorizSlot = 8, panVertSlot = 9 };
    enum ButtonSlot { panLeftButton = 2, panRightButton = 3, panUpButton = 4, panDownButton = 5 };

    struct AxisSlotRecord
    {
        int device = -1;
        int id = -1;
        int scale = 1; // -1 when reversed
        bool exponential = false;
        float deadzone = 0.0f;
    };
    struct ButtonSlotRecord
    {
        int device = -1;
        int id = -1;
        bool repeat = false;
    };

    VntJoystick() = default;
    ~VntJoystick();
    VntJoystick(const VntJoystick&) = delete;
    VntJoystick& operator=(const VntJoystick&) = delete;

    bool initDevices(void* window);
    // Reads "joystick.dat", then "joycalib.dat", from the user folder (the given one, or the
    // program's user directory).
    bool readConfig();
    bool readConfig(const std::string& userFolder);
    void poll();

    // Bipolar value -1..1; false (out untouched) when the slot is unbound.
    bool axis(int slot, float& out) const;
    // One-sided value 0..1; sign -1 reverses the axis first.
    bool unipolarAxis(int slot, float& out, int sign) const;
    bool button(int slot);
    bool panLeft();
    bool panRight();
    bool panUp();
    bool panDown();

    static int axisIndex(const std::string& name);
    static int buttonIndex(const std::string& name);
    static const char* axisName(int slot);
    static const char* buttonName(int slot);

    bool enabled = false;
    GngJoysticks devices;
    AxisSlotRecord axisSlot[axisSlots];
    ButtonSlotRecord buttonSlot[buttonSlots];

private:
    double reading(const AxisSlotRecord& slot) const;
    // Press test of a pan button, then the pan axis past 0.5 on the given side, then hat 0.
    bool pan(int buttonSlotIndex, int axisSlotIndex, int side, const int hatCodes[3]);
    void readDeviceBlock(BtkCfgFile& file, char* line);
    void readAxisBlock(BtkCfgFile& file, char* line, int device);
    void readButtonBlock(BtkCfgFile& file, char* line, int device);
};
