/*
 * Ties a menu entry to one aircraft and, when it is chosen, moves the flight's padlock iterator
 * onto it.
 */
#include "simui/windows/VntPadlockMenuItem.h"

#include "sim/VntFlightModule.h"
#include "simui/windows/VntAircraftMenuItem.h"

VntPadlockMenuItem::VntPadlockMenuItem(VntFlightModule* flightScreen, VntAircraft* listed)
    : VntMenuItem(listed ? VntAircraftMenuItem::aircraftText(*listed) : std::string()), flight(flightScreen),
      aircraft(listed)
{
}

void VntPadlockMenuItem::selected()
{
    if (!flight)
        return;
    for (auto it = flight->aircraftList.begin(); it != flight->aircraftList.end(); ++it) {
        // Only the pointer is compared, so an aircraft gone from the list leaves the target as it
        // was.
        if (*it == aircraft) {
            flight->padlockTarget = it;
            return;
        }
    }
}
