// How sustained load factor affects the pilot's vision: high positive g slowly drains the
// pilot's tolerance and darkens the view (black-out, positive level), negative g reddens it
// (red-out, negative level), and the tolerance recovers at moderate g.
#pragma once

class VntAircraftBase;
class BtkSimContext;

class VntHumanPilot
{
public:
    VntHumanPilot() = default;

    bool initialize();
    // Once per physics sub-step, also while the aircraft is inactive.
    void update(double dt, VntAircraftBase* aircraft, BtkSimContext* context);

    double blackoutLevel = 0.0;  // -1.5..1.5
    double strain = 0.0;         // -2..2, negative after high positive g
    double awarenessLevel = 1.0; // shown only
};
