/*
 * Moves two nodes of the instrument model from the viewed aircraft's attitude: a slide for pitch
 * and a rotation for roll. update() uses both nodes without checking them, so it needs an
 * initialize() that returned true.
 */
#include "instruments/VntAttitudeIndicator.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "instruments/VntGaugeUnits.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr double degToRad = 0.017453292519943295;
} // namespace

VntAttitudeIndicator::VntAttitudeIndicator(GngScene* scene) : VntInstrument(scene)
{
    name_ = "AttitudeIndicator Transform";
}

bool VntAttitudeIndicator::initialize(const std::string& path, const float pos[3], double width, double height)
{
    if (!loadModel(path, pos, width, height))
        return false;
    pitch_ = static_cast<GngTransform*>(findNode("pitch transform", GngTypeId::Transform));
    roll_ = static_cast<GngTransform*>(findNode("roll transform", GngTypeId::Transform));
    if (!pitch_) {
        std::fprintf(stderr, "VntAttitudeIndicator error: couldn't find pitch transform!\n");
        return false;
    }
    if (!roll_) {
        std::fprintf(stderr, "VntAttitudeIndicator error: couldn't find roll transform!\n");
        return false;
    }
    return true;
}

void VntAttitudeIndicator::update(double, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft)
        return;
    // Limited in degrees, then turned back to radians for the scale: 45 degrees is held at 30,
    // about 0.5236 rad, and slides the node 0.157 units.
    const double pitch = VntGaugeUnits::clamp(aircraft->pitch / degToRad, minimumPitch, maximumPitch);
    pitch_->matrix.makeTranslation(0.0f, 0.0f, float(pitch * degToRad * pitchScale));
    // The matrix was written directly, so the node's bounds must be marked out of date.
    pitch_->dirtyBound();
    rotateNeedle(roll_.get(), -aircraft->roll / degToRad);
}
