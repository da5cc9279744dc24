// A selection-menu entry for one aircraft of the flight: choosing it views that aircraft.
// The text is the type name, with the competition id in brackets when there is one.
#pragma once

#include "simui/widgets/VntMenuItem.h"

class VntAircraft;
class VntFlightModule;

class VntAircraftMenuItem : public VntMenuItem
{
public:
    VntAircraftMenuItem(VntFlightModule* flight, VntAircraft* aircraft);
    // Views the aircraft, when it is still in the flight's list.
    void selected() override;

    // "VT Trainer (VT)", or the type alone without a competition id.
    static std::string aircraftText(const VntAircraft& aircraft);
    // Whether the aircraft is still one of the flight's.
    static bool isListed(const VntFlightModule& flight, const VntAircraft* aircraft);

    VntFlightModule* flight = nullptr;
    VntAircraft* aircraft = nullptr; // not owned; may have left the flight
};
