// The joystick's axes, buttons and hats onto the player's controls and the view, once per
// frame while the joystick is enabled.
#include "sim/VntFlightKeys.h"
#include "sim/VntFlightModule.h"

#include "sim/VntJoystickInput.h"

void VntFlightModule::processJoystick()
{
    joystick->poll();
}
