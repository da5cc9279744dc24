// One row of the standings: an aircraft with its task progress as it stood when the menu
// rebuilt its rows. Choosing it views that aircraft.
#pragma once

#include "simui/widgets/VntMenuItem.h"

#include <string>
#include <vector>

class VntAircraft;
class VntFlightModule;

class VntResultsMenuItem : public VntMenuItem
{
public:
    VntResultsMenuItem(VntAircraft* aircraft, VntFlightModule* flight);
    ~VntResultsMenuItem() override;

    // Views the aircraft when it is still in the flight, the overview camera following it.
    void selected() override;
    // The row's cells after its rank: competition id, pilot, type, altitude (m or ft),
    // average speed (km/h or kts, "N/A" without one) and distance (km in both systems).
    std::vector<std::string> cells(bool imperial) const;

    VntAircraft* aircraft = nullptr;
    VntFlightModule* flight = nullptr;
    double averageSpeed = -1; // km/h; -1 for none yet
    double distance = 0;      // m flown on the task
    bool finished = false;
    bool outlanded = false;
};
