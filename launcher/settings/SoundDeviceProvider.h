// Where the sound page gets the output devices: what OpenAL's enumeration extensions
// report. The product asks OpenAL Soft; tests install a fixed answer.
#pragma once

#include <string>
#include <vector>

struct SoundDeviceList
{
    enum Enumeration { None, Default, All }; // no extension; ALC_ENUMERATION_EXT; ALC_ENUMERATE_ALL_EXT too
    Enumeration enumeration = None;
    bool listed = false;             // the device string was there
    std::vector<std::string> names;  // in the order given
};

class SoundDeviceProvider
{
public:
    virtual ~SoundDeviceProvider() = default;
    virtual SoundDeviceList devices() = 0;

    // The installed provider, OpenAL's when none is.
    static SoundDeviceProvider& current();
    // Installs a provider (null restores OpenAL's); returns the one it replaces, null for OpenAL's.
    static SoundDeviceProvider* install(SoundDeviceProvider* provider);
};
