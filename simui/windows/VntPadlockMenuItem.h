// A selection-menu entry that makes one aircraft the padlock view's target.
#pragma once

#include "simui/widgets/VntMenuItem.h"

class VntAircraft;
class VntFlightModule;

class VntPadlockMenuItem : public VntMenuItem
{
public:
    VntPadlockMenuItem(VntFlightModule* flight, VntAircraft* aircraft);
    // The aircraft becomes the padlock target when it is still in the flight's list.
    void selected() override;

    VntFlightModule* flight = nullptr;
    VntAircraft* aircraft = nullptr; // not owned; may have left the flight
};
