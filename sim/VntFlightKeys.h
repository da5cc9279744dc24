// The flight screen's input actions that the keys, the command words and the joystick
// share: the HUD message convention, the autopilot holds they switch together, the gear
// and the view reset. Only the flight screen's input files use it.
#pragma once

#include "sim/VntKeyboardMap.h"

#include <string>

class VntAircraftControls;
class VntAutoPilot;
class VntFlightModule;

struct VntFlightKeys
{
    // Messages of priority 0 and below go, the text shows for the seconds at priority 0.
    static void say(VntFlightModule& flight, const std::string& text, double seconds = 1.0);
    // The same, only while the flight's messages are enabled.
    static void sayIfEnabled(VntFlightModule& flight, const std::string& text, double seconds = 1.0);
    static VntAutoPilot* autopilot(VntFlightModule& flight);
    static VntAircraftControls* controls(VntFlightModule& flight);

    // The rudder left to the autopilot or to the pilot; nothing while the roll hold is on.
    static void setAutoRudder(VntFlightModule& flight, bool on, bool message);
    // Heading hold on the heading (degrees) or off; the roll hold follows it.
    static void setHeadingHold(VntFlightModule& flight, bool on, double headingDegrees);
    static void toggleAutoHeading(VntFlightModule& flight);
    // Speed, pitch and roll holds together, as the pause key and word do in multiplayer.
    static void setAutopilotHolds(VntFlightModule& flight, bool on);
    // Only above the gear height: gear down (true) or up, with the visuals.
    static void setGear(VntFlightModule& flight, bool down);
    // The current camera back to its centred direction.
    static void centreView(VntFlightModule& flight, bool resetFieldOfView);
    // A command of the key table; false when its condition sends the key on to the next.
    static bool run(VntFlightModule& flight, VntKeyboardMap::Command command);
    // The key-release part of the momentary controls.
    static void release(VntFlightModule& flight, int code);
};
