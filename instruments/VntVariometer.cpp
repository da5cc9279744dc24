/*
 * Shows the aircraft's climb on a rotating needle. Each update() converts the climb to display
 * units, limits it, divides it by a scale that other code may change between frames, and looks up
 * the angle.
 */
#include "instruments/VntVariometer.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "instruments/VntGaugeUnits.h"

#include <cstdio>

VntVariometer::VntVariometer(GngScene* scene) : VntInstrument(scene) {}

bool VntVariometer::initialize(const std::string& path, const float pos[3], double width, double height,
                               const std::vector<double>& args, const std::vector<double>& vals, double lower,
                               double upper)
{
    table.set(args, vals, "VntVariometer");
    lowerLimit = lower;
    upperLimit = upper;
    if (!loadModel(path, pos, width, height))
        return false;
    needle_ = static_cast<GngTransform*>(findNode("needle", GngTypeId::Transform));
    if (!needle_) {
        std::fprintf(stderr, "VntVariometer error: couldn't find needle!\n");
        return false;
    }
    return true;
}

void VntVariometer::update(double, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft)
        return;
    const double climb = VntGaugeUnits::climb(aircraft->vario, VntGaugeUnits::imperial(flight));
    // The limits come before the divisor and are in display units: a climb of 8 with a limit of 5
    // and a divisor of 2 shows 2.5. The value is kept even when the table cannot turn it into an
    // angle.
    shownValue = VntGaugeUnits::clamp(climb, lowerLimit, upperLimit) / scaleDivisor;
    if (table.ready())
        rotateNeedle(needle_.get(), table.lookup(shownValue));
}
