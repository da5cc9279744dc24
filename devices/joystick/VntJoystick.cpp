/*
 * Maps named flight functions to the axes and buttons of the attached controllers and shapes their
 * readings. initDevices has to come before readConfig, because the file's device blocks are
 * matched to the listed controllers by name and fill the axisSlot and buttonSlot tables. After
 * each poll, axis, unipolarAxis, button and the pan queries look up their slot and read that
 * device's records. A slot without a usable device or id answers false and leaves the output value
 * alone.
 */
#include "devices/joystick/VntJoystick.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int lineSize = 512;

// Slot order; null marks the pan buttons, which have no name in the file.
const char* const axisNames[VntJoystick::axisSlots] = {
    "ailerons", "elevator", "rudder", "airbrakes", "throttle", "flaps", "trim", "wheelbrakes", "pan_horiz",
    "pan_vert", "prop_pitch", "prop_brake", "engine_mixture", "engine_turbo", "left_rudder", "right_rudder",
    "left_wheelbrake", "right_wheelbrake"};

// The position in this table is the slot number, so an entry moved or inserted would shift the
// meaning of every slot after it.
const char* const buttonNames[VntJoystick::buttonSlots] = {
    "zoom_in", "zoom_out", nullptr, nullptr, nullptr, nullptr, "pan_padlock", "reset_view", "cycle_view",
    "auto_pan", "trim_up", "trim_down", "airbrakes_ext", "airbrakes_ret", "flaps_ext", "flaps_ret",
    "throttle_inc", "throttle_dec", "gear", "wheelbrakes", "parkbrake", "tow_release", "auto_rudder",
    "auto_speed", "auto_bank", "auto_heading", "restart_situation", "vario_mode", "prop_brake", "prop_stop",
    "mast_extend", "mast_retract", "decompression", "mirror", "main_switch", "ignition", "engine_start",
    "cowling_flap", "carb_heat", "fuel_pump", "fuel_primer", "fuel_valve_inc", "fuel_valve_dec",
    "magnetos_inc", "magnetos_dec", "speak"};

int indexIn(const char* const* names, int count, const std::string& name)
{
    for (int i = 0; i < count; ++i)
        if (names[i] && name == names[i])
            return i;
    return -1;
}

// Dead zone, then the division that keeps a full deflection at 1, then the signed square.
float shape(double w, double deadzone, bool exponential)
{
    // With a dead zone of 0.2, a reading of 0.6 arrives as 0.4 and leaves as 0.5; the exponential
    // form makes that 0.25, and -0.5 becomes -0.25.
    float out = static_cast<float>(w / (1.0 - deadzone));
    return exponential ? std::fabs(out) * out : out;
}

// Each set holds the straight direction and its two diagonals, so a hat pushed up-left pans both
// ways at once.
const int leftHats[3] = {4, 7, 8};
const int rightHats[3] = {2, 5, 6};
const int upHats[3] = {1, 5, 8};
const int downHats[3] = {3, 6, 7};

} // namespace

VntJoystick::~VntJoystick()
{
    devices.release();
}

int VntJoystick::axisIndex(const std::string& name)
{
    return indexIn(axisNames, axisSlots, name);
}

int VntJoystick::buttonIndex(const std::string& name)
{
    return indexIn(buttonNames, buttonSlots, name);
}

const char* VntJoystick::axisName(int slot)
{
    return slot >= 0 && slot < axisSlots ? axisNames[slot] : nullptr;
}

const char* VntJoystick::buttonName(int slot)
{
    return slot >= 0 && slot < buttonSlots ? buttonNames[slot] : nullptr;
}

bool VntJoystick::initDevices(void* window)
{
    return devices.init(nullptr, window);
}

void VntJoystick::poll()
{
    devices.poll();
}

double VntJoystick::reading(const AxisSlotRecord& slot) const
{
    const GngJoystick& device = devices.at(slot.device);
    // The id comes from the configuration file and may exceed the axis records; such an axis reads
    // as centred.
    if (slot.id >= static_cast<int>(device.axes.size()))
        return 0.0;
    return device.axes[slot.id].value;
}

bool VntJoystick::axis(int slot, float& out) const
{
    if (slot < 0 || slot >= axisSlots)
        return false;
    const AxisSlotRecord& s = axisSlot[slot];
    if (s.device < 0 || s.id < 0 || s.device >= devices.size())
        return false;
    float v = static_cast<float>(s.scale * reading(s));
    // Moves the reading towards zero by the dead zone and stops there: with 0.2, a reading of 0.1
    // gives 0 instead of -0.1, and -0.6 gives -0.4.
    float w = v < 0 ? std::min(v + s.deadzone, 0.0f) : std::max(v - s.deadzone, 0.0f);
    out = shape(w, s.deadzone, s.exponential);
    return true;
}

bool VntJoystick::unipolarAxis(int slot, float& out, int sign) const
{
    if (slot < 0 || slot >= axisSlots)
        return false;
    const AxisSlotRecord& s = axisSlot[slot];
    if (s.device < 0 || s.id < 0 || s.device >= devices.size())
        return false;
    // Maps -1..1 to 0..1, so a centred axis gives 0.5. A sign of -1 turns the direction round, and
    // together with a reversed slot the two cancel out.
    float v = static_cast<float>((s.scale * sign * reading(s) + 1.0) * 0.5);
    // The dead zone lies at the low end only: with 0.1, a value of 0.5 becomes 0.4 and is then
    // divided by 0.9, about 0.44.
    float w = std::max(v - s.deadzone, 0.0f);
    out = shape(w, s.deadzone, s.exponential);
    return true;
}

bool VntJoystick::button(int slot)
{
    if (slot < 0 || slot >= buttonSlots)
        return false;
    const ButtonSlotRecord& s = buttonSlot[slot];
    if (s.device < 0 || s.id < 0 || s.device >= devices.size())
        return false;
    // The latch belongs to the device's button, not to the slot. Two non-repeating slots on the
    // same button share it, and the first one asked gets the press.
    return devices.at(s.device).button(s.id, s.repeat);
}

bool VntJoystick::pan(int buttonSlotIndex, int axisSlotIndex, int side, const int hatCodes[3])
{
    // Asked first on every call, so the button's latch follows presses and releases even when the
    // axis or a hat is panning too.
    if (button(buttonSlotIndex))
        return true;
    float value = 0;
    // side selects the half of the axis: for left, -0.8 times -1 passes. The threshold applies
    // after shaping, so an exponential axis without a dead zone must pass about 0.71.
    if (axis(axisSlotIndex, value) && value * side > 0.5f)
        return true;
    // Hats need no slot: the first hat of any listed controller pans, unless its hats are disabled
    // and its list is therefore empty.
    for (const auto& device : devices.devices) {
        if (device->hats.empty())
            continue;
        int direction = device->hats[0].direction;
        if (direction == hatCodes[0] || direction == hatCodes[1] || direction == hatCodes[2])
            return true;
    }
    return false;
}

bool VntJoystick::panLeft()
{
    return pan(panLeftButton, panHorizSlot, -1, leftHats);
}

bool VntJoystick::panRight()
{
    return pan(panRightButton, panHorizSlot, 1, rightHats);
}

bool VntJoystick::panUp()
{
    return pan(panUpButton, panVertSlot, -1, upHats);
}

bool VntJoystick::panDown()
{
    return pan(panDownButton, panVertSlot, 1, downHats);
}

bool VntJoystick::readConfig()
{
    return readConfig(Btk::userDir);
}

bool VntJoystick::readConfig(const std::string& userFolder)
{
    logDebug() << "VntJoystick::readConfig()";
    std::string path = userFolder + "/joystick.dat";
    BtkCfgFile file(path);
    if (!file.is_open()) {
        logError() << "couldn't open joystick file \"" << path << "\"";
        return false;
    }
    char line[lineSize];
    while (file.getLine(line, lineSize)) {
        if (file.isBlock(line, "device"))
            readDeviceBlock(file, line);
    }
    // The result is not passed on: a missing calibration file is logged there and the joystick
    // configuration still counts as read.
    devices.readCalibration(userFolder + "/joycalib.dat");
    return true;
}

void VntJoystick::readDeviceBlock(BtkCfgFile& file, char* line)
{
    // The name line has to come first in the block, since disable_hats, axis and button entries
    // use the device bound at the moment they are read.
    int bound = -1;
    std::string name;
    bool disable = false;
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getString(line, "name", name)) {
            int found = devices.findByName(name, file.currentFile(), "VntJoystick: Found connected Joystick unit: ");
            if (found >= 0)
                bound = found;
        } else if (BtkCfgFile::getBool(line, "disable_hats", disable)) {
            if (bound >= 0)
                devices.at(bound).setDisableHats(disable);
        } else if (file.isBlock(line, "axis")) {
            readAxisBlock(file, line, bound);
        } else if (file.isBlock(line, "button")) {
            readButtonBlock(file, line, bound);
        } else if (BtkCfgFile::isBlockEnd(line)) {
            // Set only when a block for a connected controller reaches its closing line; a file
            // that describes absent devices leaves it as it was.
            if (bound >= 0)
                enabled = true;
            return;
        }
    }
}

void VntJoystick::readAxisBlock(BtkCfgFile& file, char* line, int device)
{
    std::string func;
    // Collected in a local record and stored whole at the end, so a later block for the same
    // function replaces the earlier one completely.
    AxisSlotRecord slot;
    slot.device = device;
    bool reverse = false;
    double deadzone = 0.0;
    while (file.getLine(line, lineSize) && !BtkCfgFile::isBlockEnd(line)) {
        BtkCfgFile::getString(line, "func", func) || BtkCfgFile::getInt(line, "id", slot.id) ||
            BtkCfgFile::getBool(line, "reverse", reverse) ||
            BtkCfgFile::getBool(line, "exponential", slot.exponential) ||
            BtkCfgFile::getDouble(line, "deadzone", deadzone);
    }
    int index = axisIndex(func);
    // Tested only after the block has been read to its end, so that the lines of an absent device
    // or unknown function are not taken for entries of the enclosing block.
    if (device < 0 || index < 0)
        return;
    slot.scale = reverse ? -1 : 1;
    // 1 - d divides every reading: a dead zone outside 0 <= d < 1 would give infinities.
    if (deadzone >= 0.0 && static_cast<float>(deadzone) < 1.0f) {
        // The upper limit is tested on the float because a double just below 1 can round to 1.0f,
        // which would make the divisor zero.
        slot.deadzone = static_cast<float>(deadzone);
    } else {
        logError() << "VntJoystick: " << file.currentFile() << ": deadzone " << deadzone << " of axis \"" << func
                   << "\" is outside 0..1, using 0";
    }
    axisSlot[index] = slot;
}

void VntJoystick::readButtonBlock(BtkCfgFile& file, char* line, int device)
{
    std::string func;
    ButtonSlotRecord slot;
    slot.device = device;
    while (file.getLine(line, lineSize) && !BtkCfgFile::isBlockEnd(line)) {
        BtkCfgFile::getString(line, "func", func) || BtkCfgFile::getInt(line, "id", slot.id) ||
            BtkCfgFile::getBool(line, "repeat", slot.repeat);
    }
    int index = buttonIndex(func);
    // An unknown function or an absent device leaves the slot's previous binding untouched.
    if (device >= 0 && index >= 0)
        buttonSlot[index] = slot;
}
