/*
 * Fixes the entry's text when it is built and, when chosen, makes the stored aircraft the flight's
 * viewed one. The pointer may outlive its aircraft, so it must pass isListed before it is used.
 */
#include "simui/windows/VntAircraftMenuItem.h"

#include "aircraft/VntAircraft.h"
#include "sim/VntFlightModule.h"

#include <algorithm>

VntAircraftMenuItem::VntAircraftMenuItem(VntFlightModule* flightScreen, VntAircraft* listed)
    : VntMenuItem(listed ? aircraftText(*listed) : std::string()), flight(flightScreen), aircraft(listed)
{
}

std::string VntAircraftMenuItem::aircraftText(const VntAircraft& listed)
{
    if (listed.competitionId.empty())
        return listed.aircraftType;
    return listed.aircraftType + " (" + listed.competitionId + ")";
}

bool VntAircraftMenuItem::isListed(const VntFlightModule& flightScreen, const VntAircraft* listed)
{
    const auto& list = flightScreen.aircraftList;
    // Compares addresses without following the pointer, which works even after the aircraft is
    // gone; null is never listed.
    return listed && std::find(list.begin(), list.end(), listed) != list.end();
}

void VntAircraftMenuItem::selected()
{
    // The menu may have stayed open while the aircraft left: never touch a freed one.
    if (!flight || !isListed(*flight, aircraft))
        return;
    flight->setViewAircraft(aircraft);
}
