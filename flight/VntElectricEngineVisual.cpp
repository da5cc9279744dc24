/*
 * Animates an engine from the throttle alone. The shared mast state machine moves first; once the
 * mast is out, the propeller either spins in proportion to the throttle or is brought to rest, and
 * the mast's values are then copied to the engine outputs. Parking ends by itself, because
 * parkAtZero() switches the state to retracting and step() then no longer asks for it.
 */
#include "flight/VntElectricEngineVisual.h"

#include "base/BtkCfgFile.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr double spinDownRate = 52.35987755982988;              // rad/s^2 (500 rpm per second)
constexpr double fullThrottleSpeed = 1652.3 * 2.0 * M_PI / 60.0; // rad/s
} // namespace

bool VntElectricEngineVisual::initialize(const std::string& path, VntAircraftBase*)
{
    BtkCfgFile file(path);
    if (file.fail()) {
        std::fputs("couldn't open config file\n", stderr);
        return false;
    }
    std::fputs("ElectricEngineVisual: Done \n", stderr);
    return true;
}

void VntElectricEngineVisual::park(double dt)
{
    double omega = propSpeed;
    if (omega > 0.0) {
        // From full throttle, about 173 rad/s, the propeller takes some 3.3 s to stop before it is
        // turned back.
        omega -= spinDownRate * dt;
        propAngle += omega * dt;
        if (propAngle > 2.0 * M_PI)
            propAngle -= 2.0 * M_PI;
    } else {
        VntElectricEngineMast::turnBack(dt, omega, *this);
    }
    power = propEfficiency = 0.0;
    VntElectricEngineMast::parkAtZero(dt, omega, propAngle, *this);
    propSpeed = omega;
}

void VntElectricEngineVisual::compute(double dt, VntAircraftBase* aircraft, VntAtmosphere*)
{
    // Only a received multiplayer aircraft is animated this way; one simulated here flies
    // its real engine.
    if (!aircraft || aircraft->isSimulated() || !aircraft->controls)
        return;
    if (propAngle > M_PI)
        propAngle -= M_PI;

    const double throttle = aircraft->controls->throttle;
    switch (mast.step(dt, throttle, potExtend, *this)) {
    case VntElectricEngineMast::Action::Park:
        park(dt);
        break;
    case VntElectricEngineMast::Action::Run:
        // Throttle raised in the middle of parking never reaches the end of parkAtZero(), so the
        // flag has to be cleared here too.
        propParking = false;
        mast.closeDoorsWhileRunning(dt);
        propSpeed = throttle * fullThrottleSpeed;
        propAngle += propSpeed * dt;
        break;
    case VntElectricEngineMast::Action::None:
        break;
    }
    mast.publish(*this);
}
