// The selection menus the flight screen opens on its keys: the aircraft to view, the padlock
// target, and the waypoint lists to navigate to (sorted by distance or by name). Each is a
// popup at the screen's centre whose toggle key is the command's own key.
#pragma once

#include "base/BtkRefPtr.h"
#include "simui/widgets/VntPopupMenu.h"

class VntAircraft;
class VntFlightModule;
class VntWaypointList;

namespace VntSelectionMenus {

// "Select Aircraft" (padlock false) or "Select Target Aircraft": every aircraft of the
// flight but other players silent for more than 20 s.
BtkRefPtr<VntPopupMenu> aircraftMenu(VntFlightModule& flight, bool padlock, int toggleKey);
// The waypoint items in menu order, the list sorted first (by distance from the player, or
// by name) in place, as the navigation menus show it.
void addWaypointItems(VntPopupMenu& menu, VntFlightModule& flight, VntWaypointList& waypoints, bool byName);
// Whether an aircraft of the flight belongs in the aircraft menus.
bool isSelectable(const VntAircraft& aircraft);

} // namespace VntSelectionMenus
