/*
 * Integrates the pilot's load factor into a strain that builds up under high or negative g and
 * fades otherwise, and turns strain beyond 0.5 either way into a signed blackout level.
 */
#include "flight/VntHumanPilot.h"

#include "flight/VntAircraftBase.h"

#include <cstdio>

bool VntHumanPilot::initialize()
{
    std::fprintf(stderr, "VntHumanPilot: Initializing \n");
    return true;
}

void VntHumanPilot::update(double dt, VntAircraftBase* aircraft, BtkSimContext*)
{
    // Without an aircraft a steady 1 g is assumed, so the strain only decays.
    const double n = aircraft ? -aircraft->getLoadFactor().z : 1.0;
    const double e = n - 1.0;
    double s = strain;
    // Strain settles where gain and decay balance: at 5 g the excess is 4, the gain 0.06 per
    // second, and the strain tends to -0.4, short of any blackout.
    if (e > 2.0)
        s -= ((e - 2.0) * (e - 2.0) * 0.015 + 0.15 * s) * dt;
    else if (e < -1.0)
        s += ((e + 1.0) * (e + 1.0) * 0.015 - 0.15 * s) * dt;
    else
        s -= 0.3 * s * dt;

    strain = s;
    if (s > 2.0) {
        strain = 2.0;
        blackoutLevel = -1.5;
    } else if (s < -2.0) {
        strain = -2.0;
        blackoutLevel = 1.5;
    } else if (s > 0.5) {
        blackoutLevel = 0.5 - s;
    } else if (s < -0.5) {
        blackoutLevel = -s - 0.5;
    }
}
