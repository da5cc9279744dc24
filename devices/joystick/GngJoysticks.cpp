/*
 * Owns the list of opened controllers and applies the calibration file to it. init starts SDL's
 * joystick subsystem and adds a GngJoystick for each device that opens; poll then updates SDL once
 * and lets every device copy its state. readCalibration matches blocks to devices by product name,
 * so it has an effect only after init has filled the list. started_ records whether the subsystem
 * is held and therefore has to be given back by release.
 */
#include "devices/joystick/GngJoysticks.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"

#include <SDL.h>

#include <cstdio>

namespace {
constexpr int lineSize = 512;
}

GngJoysticks::~GngJoysticks()
{
    release();
}

// Bytes 03 00 00 00 at the front print as 00000003, while the last eight bytes print in memory
// order.
std::string formatGuid(const unsigned char b[16])
{
    // The first three groups are stored little-endian, as an instance GUID lies in memory.
    unsigned data1 = b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24;
    unsigned data2 = b[4] | b[5] << 8;
    unsigned data3 = b[6] | b[7] << 8;
    // The text takes 36 characters and a terminator: 32 hexadecimal digits and four dashes.
    char text[40];
    snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", data1, data2, data3, b[8],
             b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

bool GngJoysticks::init(void* instance, void* window)
{
    instance_ = instance;
    window_ = window;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The programs end on SIGTERM and SIGINT themselves; SDL's own handler would swallow them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL counts subsystem starts, so it is started once here to match the single quit in release.
    if (!started_) {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            logError() << "GngJoysticks: error: Create Direct Input object failed!";
            return false;
        }
        started_ = true;
    }
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        addDevice(i);
    logInfo() << "GngJoysticks: Found #" << devices.size() << " joysticks";
    return true;
}

void GngJoysticks::addDevice(int sdlIndex)
{
    SDL_Joystick* handle = SDL_JoystickOpen(sdlIndex);
    if (!handle)
        return; // a device that cannot be opened is skipped
    SDL_JoystickGUID guid = SDL_JoystickGetGUID(handle);
    const char* name = SDL_JoystickName(handle);
    std::string productName = name ? name : "";
    logInfo() << "GngJoysticks: Found Device: " << productName;
    auto device = std::make_unique<GngJoystick>();
    // From here the GngJoystick owns the handle and closes it when it is destroyed.
    device->init(handle, window_);
    // Trimmed because findByName compares exactly, and a blank at the end of a device's name would
    // prevent a match.
    device->productName = trimRight(productName);
    device->guidText = formatGuid(guid.data);
    devices.push_back(std::move(device));
}

void GngJoysticks::poll()
{
    if (!started_)
        return;
    SDL_JoystickUpdate();
    // Passing false keeps each device from updating SDL again, so all of them show the same
    // moment.
    for (auto& device : devices)
        device->poll(false);
}

void GngJoysticks::release()
{
    // The devices go first: their destructors close SDL handles, which has to happen while the
    // subsystem is still running.
    devices.clear();
    if (started_)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    started_ = false;
}

int GngJoysticks::findByName(const std::string& name, const std::string& fileName, const char* foundPrefix) const
{
    for (int i = 0; i < size(); ++i) {
        logDebug() << devices[i]->productName << " (" << fileName << ")";
        if (devices[i]->productName == name) {
            logInfo() << foundPrefix << name;
            return i;
        }
    }
    return -1;
}

bool GngJoysticks::readCalibration(const std::string& path)
{
    BtkCfgFile file(path);
    if (!file.is_open()) {
        logError() << "GngJoystick: couldn't open calibration file \"" << path << "\"";
        return false;
    }
    char line[lineSize];
    // Lines outside a device block are skipped. The nested readers share this buffer and the file
    // position, so each must read up to its own closing line.
    while (file.getLine(line, lineSize)) {
        if (file.isBlock(line, "device"))
            readCalibrationBlock(file, line);
    }
    return true;
}

void GngJoysticks::readCalibrationBlock(BtkCfgFile& file, char* line)
{
    // Stays -1 until a name line matches a listed device; axis blocks ahead of that line are read
    // but not applied.
    int bound = -1;
    bool hardware = true;
    std::string name;
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getString(line, "name", name)) {
            // A further name that matches nothing leaves the earlier binding in place.
            int found = findByName(name, file.currentFile(), "GngJoysticks: Found connected Joystick unit: ");
            if (found >= 0)
                bound = found;
        } else if (BtkCfgFile::getBool(line, "hw_calib", hardware)) {
        } else if (file.isBlock(line, "axis")) {
            int id = -1;
            // A key missing from the block leaves these full-range values, which are stored like
            // any others.
            double low = -1.0, high = 1.0, centre = 0.0;
            while (file.getLine(line, lineSize) && !BtkCfgFile::isBlockEnd(line)) {
                // The chain stops at the first reader that accepts the line; a line that none
                // accepts is ignored.
                BtkCfgFile::getInt(line, "id", id) || BtkCfgFile::getDouble(line, "min", low) ||
                    BtkCfgFile::getDouble(line, "max", high) || BtkCfgFile::getDouble(line, "ctr", centre);
            }
            // The id comes from the file, so it is checked against the axis records before it is
            // used as an index.
            if (bound >= 0 && id >= 0 && id < static_cast<int>(devices[bound]->axes.size())) {
                GngJoystickAxis& axis = devices[bound]->axes[id];
                axis.calibMin = low;
                axis.calibMax = high;
                axis.calibCentre = centre;
            }
        } else if (BtkCfgFile::isBlockEnd(line)) {
            // Applied at the closing line, so hw_calib may stand before or after the name. A true
            // value changes nothing.
            if (bound >= 0 && !hardware)
                devices[bound]->hwCalib = false;
            return;
        }
    }
}
