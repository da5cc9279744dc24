/*
 * Finds the needle's animation node once the model is loaded and sets it on each update to the
 * share of fuel left. Without an aircraft or its mass model the needle keeps its last position.
 */
#include "instruments/VntFuelGauge.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "flight/VntAircraftMass.h"
#include "instruments/VntGaugeUnits.h"

#include <cstdio>

VntFuelGauge::VntFuelGauge(GngScene* scene) : VntInstrument(scene)
{
    name_ = "Fuel Transform";
}

bool VntFuelGauge::initialize(const std::string& path, const float pos[3], double width, double height)
{
    if (!loadModel(path, pos, width, height))
        return false;
    needle_ = static_cast<GngAnimationNode*>(findNode("needle_ctl", GngTypeId::AnimationNode));
    if (!needle_) {
        std::fprintf(stderr, "VntFuelGauge error: couldn't find needle!\n");
        return false;
    }
    return true;
}

void VntFuelGauge::update(double, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!needle_ || !aircraft || !aircraft->massModel)
        return;
    const VntAircraftMass& mass = *aircraft->massModel;
    // No tanks: an empty gauge rather than a division by zero.
    const double fraction = mass.fuelCapacity > 0.0 ? mass.fuelMass / mass.fuelCapacity : 0.0;
    // Clamping keeps the needle on its scale when the fuel mass exceeds the capacity: 110 of 100
    // gives 1.0, not 1.1.
    needle_->setFraction(VntGaugeUnits::clamp(fraction, 0.0, 1.0));
}
