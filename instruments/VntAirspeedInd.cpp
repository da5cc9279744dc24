/*
 * Drives one needle from the viewed aircraft's indicated airspeed: convert to display units,
 * reduce for large airflow angles, limit, then look up the needle angle. initialize() supplies the
 * table, limits and needle node that update() relies on. Without an aircraft or a ready table the
 * needle stays where it was.
 */
#include "instruments/VntAirspeedInd.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "instruments/VntGaugeUnits.h"

#include <cstdio>

VntAirspeedInd::VntAirspeedInd(GngScene* scene) : VntInstrument(scene)
{
    name_ = "Airspeed Transform";
}

bool VntAirspeedInd::initialize(const std::string& path, const float pos[3], double width, double height,
                                const std::vector<double>& args, const std::vector<double>& vals, double minSpeed,
                                double maxSpeed)
{
    table.set(args, vals, "VntAirspeedInd");
    minimumSpeed = minSpeed;
    maximumSpeed = maxSpeed;
    if (!loadModel(path, pos, width, height))
        return false;
    needle_ = static_cast<GngTransform*>(findNode("needle", GngTypeId::Transform));
    if (!needle_) {
        std::fprintf(stderr, "VntAirspeedInd error: couldn't find needle!\n");
        return false;
    }
    return true;
}

void VntAirspeedInd::update(double, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft || !table.ready())
        return;
    const double a4 = aircraft->alpha * aircraft->alpha * aircraft->alpha * aircraft->alpha;
    const double b4 = aircraft->beta * aircraft->beta * aircraft->beta * aircraft->beta;
    double value = VntGaugeUnits::speed(aircraft->indicatedAirspeed, VntGaugeUnits::imperial(flight));
    // The fourth powers leave small angles almost untouched: alpha 0.1 takes off about 0.01
    // percent, alpha 0.5 about 6 percent.
    value = value / (1.0 + a4) / (1.0 + b4);
    // The limits are in display units, so this has to follow the conversion.
    value = VntGaugeUnits::clamp(value, minimumSpeed, maximumSpeed);
    rotateNeedle(needle_.get(), table.lookup(value));
}
