/*
 * Works out a waypoint's distance, bearing and arrival height once, at construction, and hands the
 * waypoint to the player's aircraft when chosen.
 */
#include "simui/windows/VntWaypointMenuItem.h"

#include "aircraft/VntAircraft.h"
#include "sim/VntFlightModule.h"
#include "simui/hud/VntHud.h"

#include <cmath>
#include <cstdio>

VntWaypointMenuItem::VntWaypointMenuItem(VntFlightModule* flightScreen, const VntWaypoint& target)
    : VntMenuItem(target.name), flight(flightScreen), waypoint(target), elevation(target.elevation),
      index(target.index)
{
    VntAircraft* player = flight ? flight->playerAircraft : nullptr;
    // Without a player the figures stay 0 and the arrival text reads "n/a".
    if (!player)
        return;
    // Fills in the distance that the glide calculation below needs.
    waypoint.bearingFrom(player->latitude, player->longitude, distance, bearing);
    // Distance and bearing remain valid without a configuration; only the arrival height is left
    // out.
    if (!player->config)
        return;
    const double v = player->getSpeedToFly();       // km/h
    const double w = player->getSinkAtSpeedToFly(); // m/s, negative down
    arrivalAvailable = VntHud::arrivalHeight(player->altitude, elevation, distance, v, w, arrivalHeight);
}

void VntWaypointMenuItem::selected()
{
    if (flight && flight->playerAircraft)
        flight->playerAircraft->setNextWaypoint(waypoint);
}

std::string VntWaypointMenuItem::arrivalText() const
{
    if (!arrivalAvailable)
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", arrivalHeight);
    return text;
}
