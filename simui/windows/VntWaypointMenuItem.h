// A navigation-menu entry for one waypoint: choosing it makes the waypoint the player's
// navigate-to target. It carries what the waypoint menu shows: distance and bearing from
// the player's aircraft and the height the aircraft would arrive with at its speed to fly.
#pragma once

#include "navdata/VntWaypoint.h"
#include "simui/widgets/VntMenuItem.h"

class VntFlightModule;

class VntWaypointMenuItem : public VntMenuItem
{
public:
    VntWaypointMenuItem(VntFlightModule* flight, const VntWaypoint& waypoint);
    // The player's aircraft navigates to the waypoint.
    void selected() override;
    // The arrival height in whole metres, "n/a" without a glide polar.
    std::string arrivalText() const;

    VntFlightModule* flight = nullptr;
    VntWaypoint waypoint;
    double distance = 0;       // m from the player's aircraft at construction
    double bearing = 0;        // deg from the player's aircraft
    double elevation = 0;      // m
    double arrivalHeight = 0;  // m over the waypoint after the glide
    bool arrivalAvailable = false; // false without a polar (no speed to fly or sink)
    int index = 0;
};
