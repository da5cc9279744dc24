/*
 * Shows an engine's shaft speed on a rotating needle. initialize() fills the table and binds the
 * needle, and update() converts, limits and looks up the speed each frame.
 */
#include "instruments/VntTachometer.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "flight/VntEngineModel.h"
#include "instruments/VntGaugeUnits.h"

#include <cmath>
#include <cstdio>

VntTachometer::VntTachometer(GngScene* scene) : VntInstrument(scene)
{
    name_ = "Tachometer Transform";
}

bool VntTachometer::initialize(const std::string& path, const float pos[3], double width, double height,
                               const std::vector<double>& args, const std::vector<double>& vals, double minRpm,
                               double maxRpm)
{
    // The result is not needed here: a table that cannot be looked up does not fail the gauge, and
    // update() tests ready() instead.
    table.set(args, vals, "VntTachometer");
    minimumRpm = minRpm;
    maximumRpm = maxRpm;
    if (!loadModel(path, pos, width, height))
        return false;
    needle_ = static_cast<GngTransform*>(findNode("needle_xfm", GngTypeId::Transform));
    if (!needle_) {
        std::fprintf(stderr, "VntTachometer error: couldn't find needle!\n");
        return false;
    }
    return true;
}

void VntTachometer::update(double, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!needle_ || !aircraft || !aircraft->engine || !table.ready())
        return;
    // Radians per second to turns per minute: 10.472 rad/s gives 100 rpm. The limits apply before
    // the lookup, so they are in rpm, not degrees.
    const double rpm = aircraft->engine->engineSpeed * 60.0 / (2.0 * M_PI);
    rotateNeedle(needle_.get(), table.lookup(VntGaugeUnits::clamp(rpm, minimumRpm, maximumRpm)));
}
