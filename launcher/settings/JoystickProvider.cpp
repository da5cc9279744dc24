/*
 * Hands out the installed controller source, or a static one that forwards to GngJoysticks::init.
 */
#include "launcher/settings/JoystickProvider.h"

#include "devices/joystick/GngJoysticks.h"

namespace {

class SdlJoysticks : public JoystickProvider
{
public:
    bool init(GngJoysticks& devices, void* window) override { return devices.init(nullptr, window); }
};

JoystickProvider* installed = nullptr;

} // namespace

JoystickProvider& JoystickProvider::current()
{
    static SdlJoysticks sdl;
    return installed ? *installed : sdl;
}

// The provider is not owned; pass the returned pointer back in to restore the previous one.
JoystickProvider* JoystickProvider::install(JoystickProvider* provider)
{
    JoystickProvider* previous = installed;
    installed = provider;
    return previous;
}
