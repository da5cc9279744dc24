/*
 * Reads the output device names from OpenAL's enumeration strings, behind a replaceable provider
 * pointer that falls back to a static OpenAL one.
 */
#include "launcher/settings/SoundDeviceProvider.h"

#include <AL/alc.h>
#include <AL/alut.h>

namespace {

// ALC_ALL_DEVICES_SPECIFIER and ALC_DEVICE_SPECIFIER.
constexpr ALCenum allDevicesSpecifier = 0x1013;
constexpr ALCenum deviceSpecifier = 0x1005;

class OpenALDevices : public SoundDeviceProvider
{
public:
    SoundDeviceList devices() override
    {
        alutInitWithoutContext(nullptr, nullptr); // the result does not matter: only strings are read
        SoundDeviceList list;
        if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") != ALC_TRUE)
            return list;
        // The fuller listing is preferred; without it the basic enumeration string is read. With
        // neither extension the list has already been returned with enumeration None.
        const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
        list.enumeration = all ? SoundDeviceList::All : SoundDeviceList::Default;
        const ALCchar* names = alcGetString(nullptr, all ? allDevicesSpecifier : deviceSpecifier);
        // Tells a missing string from one that is there but holds no names.
        list.listed = names != nullptr;
        // Zero-terminated names, ended by an empty one.
        for (const ALCchar* name = names; name && *name; name += std::string(name).size() + 1)
            list.names.emplace_back(name);
        return list;
    }
};

SoundDeviceProvider* installed = nullptr;

} // namespace

SoundDeviceProvider& SoundDeviceProvider::current()
{
    static OpenALDevices openAL;
    return installed ? *installed : openAL;
}

// Not owned: the provider must outlive its installation.
SoundDeviceProvider* SoundDeviceProvider::install(SoundDeviceProvider* provider)
{
    SoundDeviceProvider* previous = installed;
    installed = provider;
    return previous;
}
