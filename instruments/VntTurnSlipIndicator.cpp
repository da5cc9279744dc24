/*
 * Moves a ball by the sideways part of the force on the aircraft and a needle by its rate of turn.
 * Both are fractions from 0 to 1 with 0.5 as the centre, and each passes through its own lag,
 * whose state carries over from frame to frame.
 */
#include "instruments/VntTurnSlipIndicator.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkLogger.h"
#include "instruments/VntGaugeUnits.h"

#include <cmath>

VntTurnSlipIndicator::VntTurnSlipIndicator(GngScene* scene) : VntInstrument(scene)
{
    name_ = "Turn & Slip Transform";
    turnRateLag.tau = 0.5;
    ballLag.tau = 1.0;
}

bool VntTurnSlipIndicator::initialize(const std::string& path, const float pos[3], double width, double height,
                                      double turnSecondsValue, double ballScaleValue)
{
    turnSeconds = turnSecondsValue;
    ballScale = ballScaleValue;
    if (!loadModel(path, pos, width, height))
        return false;
    needle_ = static_cast<GngLinearControl*>(findNode("needle control", GngTypeId::LinearControl));
    if (!needle_) {
        logError() << "VntTurnSlipIndicator::initialize() failed: Missing needle in file " << path;
        return false;
    }
    ball_ = static_cast<GngLinearControl*>(findNode("ball control", GngTypeId::LinearControl));
    if (!ball_) {
        logError() << "VntTurnSlipIndicator::initialize() failed: Missing ball in file " << path;
        return false;
    }
    return true;
}

void VntTurnSlipIndicator::update(double dt, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft || dt < 1e-6)
        return;
    const BtkVec3d& f = aircraft->totalForce;
    const float fx = float(f.x), fy = float(f.y), fz = float(f.z);
    const float magnitude = std::sqrt(fx * fx + fy * fy + fz * fz);
    // Without a force there is no direction to divide out; both lags then keep their state for
    // this frame.
    if (magnitude < 1e-6f)
        return;
    // With a scale of 2, a sideways share of 0.25 gives 0.75, and a share of 0.5 reaches the end.
    const double ball = VntGaugeUnits::clamp((fy * ballScale / magnitude + 1.0) * 0.5, 0.0, 1.0);
    ball_->setFraction(ballLag.step(ball, dt));
    const double rate = turnRateLag.step(aircraft->turnRate, dt); // deg/s
    // 60 s for a circle makes 6 deg/s full deflection, so 3 deg/s puts the needle at 0.75.
    const double full = 360.0 / turnSeconds;
    needle_->setFraction(VntGaugeUnits::clamp((rate / full + 1.0) * 0.5, 0.0, 1.0));
}
