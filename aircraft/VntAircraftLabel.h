// The name tag that floats at an aircraft in the 3D view and that the map draws beside its
// symbol: the title (type and competition id) over the climb rate, and a line that cycles
// through type, registration, altitude, speed and heading. This first form holds the title
// and the colour; the panel drawing and the cycle fill it in.
#pragma once

#include "engine/GngTextLabel.h"

class VntAircraft;

class VntAircraftLabel : public GngTextLabel
{
public:
    VntAircraftLabel(GngScene* scene, GngFont* font);

    void setColor(const float rgba[4]);
    // Advances the alternating line (dt in s of wall-clock time).
    void update(double dt, VntAircraft* aircraft);

    float colour[4] = {1.0f, 1.0f, 0.0f, 1.0f};
};
