/*
 * Turns an engine's oil temperature into the position of an animated needle. initialize() stores
 * the range and binds the needle; update() then places the temperature within that range each
 * frame.
 */
#include "instruments/VntOilTempGauge.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "flight/VntCombustionEngine.h"
#include "instruments/VntGaugeUnits.h"

#include <cstdio>

VntOilTempGauge::VntOilTempGauge(GngScene* scene) : VntInstrument(scene)
{
    name_ = "OilTemp Transform";
}

bool VntOilTempGauge::initialize(const std::string& path, const float pos[3], double width, double height,
                                 double minTemp, double maxTemp)
{
    minimumTemperature = minTemp;
    maximumTemperature = maxTemp;
    if (!loadModel(path, pos, width, height))
        return false;
    needle_ = static_cast<GngAnimationNode*>(findNode("needle_ctl", GngTypeId::AnimationNode));
    if (!needle_) {
        std::fprintf(stderr, "VntOilTempGauge error: couldn't find needle!\n");
        return false;
    }
    return true;
}

void VntOilTempGauge::update(double, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    const auto* engine = aircraft ? dynamic_cast<const VntCombustionEngine*>(aircraft->engine) : nullptr;
    // Equal limits would divide by zero below. An engine of another kind fails the cast, and the
    // needle stays where it was.
    if (!needle_ || !engine || maximumTemperature == minimumTemperature)
        return;
    // With limits of 40 and 120, a temperature of 100 gives 0.75; readings outside the range rest
    // at an end.
    const double fraction =
        (engine->oilTemperature - minimumTemperature) / (maximumTemperature - minimumTemperature);
    needle_->setFraction(VntGaugeUnits::clamp(fraction, 0.0, 1.0));
}
