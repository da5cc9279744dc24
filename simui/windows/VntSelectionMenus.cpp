/*
 * Fills the selection menus from the flight's aircraft list and from a waypoint list. Both
 * aircraft menus share one filter and differ in title and item type; the item chosen later carries
 * out the selection itself.
 */
#include "simui/windows/VntSelectionMenus.h"

#include "aircraft/VntMPAircraft.h"
#include "navdata/VntWaypointList.h"
#include "sim/VntFlightModule.h"
#include "simui/windows/VntAircraftMenuItem.h"
#include "simui/windows/VntPadlockMenuItem.h"
#include "simui/windows/VntWaypointMenuItem.h"

namespace VntSelectionMenus {

// Local aircraft always qualify; a remote one only while its data is no older than staleAge.
bool isSelectable(const VntAircraft& aircraft)
{
    const auto* remote = dynamic_cast<const VntMPAircraft*>(&aircraft);
    return !remote || remote->dataAge() <= VntMPAircraft::staleAge;
}

BtkRefPtr<VntPopupMenu> aircraftMenu(VntFlightModule& flight, bool padlock, int toggleKey)
{
    BtkRefPtr<VntPopupMenu> menu(new VntPopupMenu(flight.width / 2.0f, flight.height / 2.0f, 12, 2,
                                                  padlock ? "Select Target Aircraft" : "Select Aircraft", 7));
    menu->toggleKey = toggleKey;
    for (VntAircraft* aircraft : flight.aircraftList) {
        if (!aircraft || !isSelectable(*aircraft))
            continue;
        if (padlock)
            menu->addItem(new VntPadlockMenuItem(&flight, aircraft));
        else
            menu->addItem(new VntAircraftMenuItem(&flight, aircraft));
    }
    return menu;
}

void addWaypointItems(VntPopupMenu& menu, VntFlightModule& flight, VntWaypointList& waypoints, bool byName)
{
    if (byName)
        waypoints.sortByName();
    else
        waypoints.sortByDistance(flight.playerLatitude(), flight.playerLongitude());
    // Each item copies its waypoint and works out its distance and glide here, so sorting the list
    // again later does not disturb a menu already built.
    for (const VntWaypoint& waypoint : waypoints)
        menu.addItem(new VntWaypointMenuItem(&flight, waypoint));
}

} // namespace VntSelectionMenus
