// Where the joystick page gets its controllers: fills a device list as GngJoysticks::init
// does. The product lists SDL2's controllers; tests install controllers whose records
// they set by hand (a controller without an SDL device keeps its records on poll).
#pragma once

class GngJoysticks;

class JoystickProvider
{
public:
    virtual ~JoystickProvider() = default;
    // False when the device layer cannot start.
    virtual bool init(GngJoysticks& devices, void* window) = 0;

    // The installed provider, SDL2's when none is.
    static JoystickProvider& current();
    // Installs a provider (null restores SDL2's); returns the one it replaces, null for SDL2's.
    static JoystickProvider* install(JoystickProvider* provider);
};
