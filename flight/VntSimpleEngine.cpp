/*
 * Turns throttle, air speed and a rated horsepower into a forward force, and advances a propeller
 * angle that does not feed back into it. With the default rating of 0, before initialize() reads
 * engine_hp, the force is 0.
 */
#include "flight/VntSimpleEngine.h"

#include "base/BtkCfgFile.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double wattsPerHorsepower = 745.7;
}

bool VntSimpleEngine::initialize(const std::string& path, VntAircraftBase*)
{
    BtkCfgFile file(path);
    if (file.fail()) {
        std::fputs("couldn't open config file\n", stderr);
        return false;
    }
    char line[512];
    while (file.getLine(line, sizeof line))
        BtkCfgFile::getDouble(line, "engine_hp", engineHp);
    nominalPower = engineHp * wattsPerHorsepower;
    return true;
}

void VntSimpleEngine::compute(double dt, VntAircraftBase* aircraft, VntAtmosphere*)
{
    if (!aircraft || !aircraft->controls)
        return;
    const double throttle = aircraft->controls->throttle;
    // The floor of 10 keeps the division by v finite at standstill.
    const double v = std::max(10.0, aircraft->trueAirspeed); // m/s
    const double eta = std::max(0.0, (0.546 + 0.00144 * v) * engineHp);
    propSpeed = std::min(throttle * 2500.0, 200.0);
    propAngle += propSpeed * dt;
    // One subtraction is enough while a step adds less than a full turn.
    if (propAngle > 2.0 * M_PI)
        propAngle -= 2.0 * M_PI;
    force.x = eta * 550.0 * throttle / v;
}
