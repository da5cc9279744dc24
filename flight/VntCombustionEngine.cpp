/*
 * Steps a piston engine from fuel and air to shaft speed and airframe force. Initialization reads
 * the file line by line, checks the divisors, derives fuel flow and displacement from the rated
 * power, then builds the propeller. A time step runs in a fixed order: fuel line, running state,
 * manifold pressure, fuel flow, power, shaft torque, temperatures, boost lag, shaft integration.
 * These stages hand results on through member fields, so one moved earlier would read the previous
 * step's value. Engine speed closes the loop, since the speed integrated at the end feeds the next
 * step.
 */
#include "flight/VntCombustionEngine.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntAirProperties.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntDigest.h"
#include "flight/VntEngineFileKeys.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace {
constexpr double rpmToRadPerS = 2.0 * M_PI / 60.0;
constexpr double degreesToRadians = M_PI / 180.0;
constexpr double fullFuelLine = 0.5;              // kg
constexpr double minRunningSpeed = 6.283185307179585; // rad/s (60 rpm)
constexpr double propStopSpeed = 2.0943951023931953;  // rad/s (20 rpm)
constexpr double pitchLeverOffset = 0.04908738521234052; // rad (pi/64)
constexpr double seaLevelDensity = 1.2255;        // kg/m^3
} // namespace

VntCombustionEngine::VntCombustionEngine()
{
    slipstreamFilter.tau = 0.2;
    torqueFilter.tau = 0.5;
    oilFilter.tau = 600.0;
}

// The key table points into the members, so a matching line fills its field directly. Lines that
// match nothing are accepted; only a malformed position returns false.
bool VntCombustionEngine::readLine(BtkCfgFile& file, char* line, MD5* digest, bool& haveMaxSpeed)
{
    using Key = VntEngineFileKey;
    const Key keys[] = {
        Key::of("aero_coordinate_system", &aeroCoordinateSystem, false),
        Key::of("power", &ratedPower),
        Key::of("rpm", &ratedSpeed, rpmToRadPerS),
        Key::of("rpm_max", &maxSpeed, rpmToRadPerS),
        Key::of("turbo", &turbo),
        Key::of("max_manifold_pressure", &maxManifoldPressure),
        Key::of("supercharge", &supercharge),
        Key::of("prop_diameter", &propDiameter),
        Key::of("prop_pitch", &propPitch, degreesToRadians),
        Key::of("prop_chord", &propChord),
        Key::of("prop_cd", &propCd),
        Key::of("prop_gear_ratio", &gearRatio),
        Key::of("prop_blades", &propBlades),
        Key::of("ref_area", &refArea),
        Key::of("cd", &cd),
        Key::of("inertia", &inertia),
        Key::of("has_turbo", &hasTurbo),
        Key::of("has_constant_speed", &hasConstantSpeed),
        Key::of("has_variable_pitch", &hasVariablePitch),
        Key::of("debug", &debug, false),
    };
    for (const Key& key : keys) {
        if (!key.take(line, digest))
            continue;
        if (key.number == &ratedSpeed)
            std::cerr << "ENGINE: Read rpm " << ratedSpeed << " omega ref \n";
        haveMaxSpeed = haveMaxSpeed || key.number == &maxSpeed;
        return true;
    }
    if (BtkCfgFile::matchKey(line, "position")) {
        std::vector<double> xyz;
        if (!file.getDoubleArray(line, "position", xyz) || xyz.size() != 3) {
            logPrintf(LOG_ERROR, "Combustion engine: syntax error in position value");
            return false;
        }
        // The flip uses the flag as read so far, so aero_coordinate_system must stand above
        // position in the file. With it set, [ 2.1 0 0.1 ] becomes (-2.1, 0, -0.1).
        setPosition(aeroCoordinateSystem ? BtkVec3d(-xyz[0], xyz[1], -xyz[2]) : BtkVec3d(xyz[0], xyz[1], xyz[2]));
        Vnt::digestVector(digest, position);
    }
    return true;
}

bool VntCombustionEngine::initialize(const std::string& path, VntAircraftBase* aircraft)
{
    BtkCfgFile file(path);
    if (file.fail()) {
        logPrintf(LOG_ERROR, "couldn't open config file ");
        return false;
    }
    MD5* digest = aircraft ? &aircraft->digest : nullptr;
    bool haveMaxSpeed = false;
    char line[512];
    while (file.getLine(line, sizeof line)) {
        if (!readLine(file, line, digest, haveMaxSpeed))
            return false;
    }
    // The shaft's speed limit has no sensible default for an unknown engine.
    if (!haveMaxSpeed) {
        logError() << "Combustion engine: " << path << ": rpm_max is missing; the engine needs its maximum speed";
        return false;
    }
    // The model divides by these, and the speed limit bounds the shaft from 0 upwards.
    if (!(ratedSpeed > 0.0) || !(maxSpeed > 0.0) || !(ratedPower > 0.0) || !(inertia > 0.0) || !(gearRatio > 0.0)) {
        logError() << "Combustion engine: " << path
                   << ": power, rpm, rpm_max, inertia and prop_gear_ratio must be above 0";
        return false;
    }
    nominalPower = ratedPower;
    running = false;
    boostPressure = 0.0;
    oilTemperature = 20.0;
    ratedFuelFlow = ratedPower * 7.62e-8;
    // Full throttle and mixture at rated speed deliver 1.375 * 1.1 = 1.5125 times the rated flow.
    // That lies above the 1.375 from which burnedFuel lets the air alone set the limit, so rated
    // power is reached at sea-level density.
    fuelCoefficient = ratedFuelFlow * 1.375 * 1.1 / ratedSpeed;
    displacement = ratedPower * 2.0 * 1.6387064e-5 / 745.7;
    logDebug() << "Combustion engine: displacement " << displacement;
    logPrintf(LOG_DEBUG, "PistonEngine: Initializing propeller:");
    propeller.build(elementsPerBlade, propPitch, propDiameter, propChord, propCd, propBlades);
    logPrintf(LOG_DEBUG, "PistonEngine: Done");
    return true;
}

// A tank holding more than the line refills it to 0.5 kg at once. Otherwise the line drains by the
// previous step's fuel flow, as the new one is computed later; at 0.02 kg/s a full line lasts 25
// s.
void VntCombustionEngine::updateFuelLine(double dt, double tankFuelKg)
{
    if (tankFuelKg > fuelLine)
        fuelLine = fullFuelLine;
    else
        fuelLine = std::max(0.0, fuelLine - fuelFlow * dt);
}

// Judges the shaft speed left by the previous step, so the starter must bring the shaft above 60
// rpm before combustion begins. The fuel line is updated first, so running dry takes effect in the
// same step.
void VntCombustionEngine::updateRunning(const VntAircraftControls& c)
{
    // The stop and start conditions are each other's complement, so the state follows them.
    running = c.magnetos > 0 && c.ignition && c.mainSwitch && fuelLine > 0.0 && engineSpeed > minRunningSpeed;
}

void VntCombustionEngine::updateBoostAndManifold(const VntAircraftControls& c, double ambientPressure)
{
    // pow with a fractional exponent gives NaN for a negative base, hence the floor at 0.
    const double r = std::max(0.0, engineSpeed / ratedSpeed);
    boostTarget = 1.0 + 1.795206541 * std::pow(0.55620178, r) * std::pow(r, 1.246708471) * (turbo - 1.0) * c.turbo;
    if (supercharge)
        boost = boostTarget;
    else if (running)
        boostTarget = (boostTarget - 1.0) * 0.25 + 1.0;

    // Without supercharge this is still the previous step's boost; compute moves it towards the
    // target after the power is known.
    manifoldPressure = ambientPressure * boost;
    if (running) {
        const double b = 0.1 - 0.008 * turbo; // manifold share that the closed throttle leaves
        // Maps throttle 0..1 to b..1: with turbo 1, b is 0.092 and half throttle gives 0.546 of
        // the unthrottled pressure.
        manifoldPressure *= (1.0 - b) * c.throttle + b;
    }
}

double VntCombustionEngine::burnedFuel(const VntAircraftControls& c, double rhoManifold) const
{
    if (!running)
        return 0.0;
    const double r = std::max(0.0, engineSpeed / ratedSpeed);
    const double airLimited = rhoManifold / seaLevelDensity * ratedFuelFlow * r; // kg/s the air can burn
    double burned = 0.0;
    if (airLimited > 0.0) {
        // k is the fuel offered over the fuel the air can burn. The blend joins both neighbours
        // without a jump: at 0.625 its first term is 0, at 1.375 the weight is 1 and airLimited
        // remains. Near k 1.19 it peaks about 4.7 % above airLimited.
        const double k = fuelFlow / airLimited;
        if (k < 0.625)
            burned = fuelFlow;
        else if (k > 1.375)
            burned = airLimited; // rich: the air limits
        else
            burned = (airLimited - fuelFlow) * (k - 0.625) * 4.0 / 3.0 + fuelFlow;
    }
    if (c.magnetos < 3)
        burned *= 0.9; // one magneto fires one plug per cylinder
    return burned;
}

void VntCombustionEngine::updateShaftTorque(const VntAircraftControls& c)
{
    const double omega = engineSpeed;
    const double ratedTorque = ratedPower / ratedSpeed; // N m
    // The zero test avoids dividing by a standing shaft's speed. Decompression removes the
    // combustion torque but leaves starter, friction and brake below in effect.
    torque = (omega == 0.0 || c.decompression) ? 0.0 : power / omega;
    if (c.engineStart && !running)
        torque += 0.15 * ratedTorque;
    // Friction is 8 % of rated torque up to half the rated speed, then fades linearly to 0 at
    // rated speed; at three quarters it is 4 %.
    if (omega > 0.0 && omega < ratedSpeed)
        torque -= std::min(1.0, 2.0 - 2.0 * omega / ratedSpeed) * 0.08 * ratedTorque;
    if (c.propBrake > 0.0)
        torque -= c.propBrake * 2.5 * omega;
    if (c.propStop && omega < propStopSpeed) {
        torque = 0.0;
        engineSpeed = 0.0;
    }
}

void VntCombustionEngine::updateTemperatures(double dt, double ambientTemperature, double rhoManifold)
{
    // A standing engine moves no gas: the formula would divide 0 by 0, and the exhaust is
    // simply at ambient temperature.
    const double gasFlow = 0.5 * rhoManifold * displacement * engineSpeed + fuelFlow; // kg/s
    const double heat = (std::pow(compressionRatio, 0.4) - 1.0) * 1300.0 * gasFlow;
    exhaustTemperature = heat > 0.0 ? std::max(ambientTemperature, 1.1 * power / heat) : ambientTemperature;
    oilTemperature = oilFilter.step(running ? 363.0 + 30.0 * power / ratedPower : ambientTemperature, dt);
}

void VntCombustionEngine::turnShaft(double dt, const VntAircraftControls& c, double rho)
{
    if (propAngle > 2.0 * M_PI)
        propAngle -= 2.0 * M_PI;
    // Only the engine's own torque is smoothed; the propeller load is subtracted after the filter
    // and acts at once.
    torque = torqueFilter.step(torque, dt);

    propSpeed = engineSpeed / gearRatio;
    propeller.solve(localVelocity.x, propSpeed, rho, c.propPitch != 0.0 ? pitchLeverOffset : 0.0);
    propTorque = propeller.torque;
    // Dividing by the ratio keeps power equal on both sides: at ratio 2 the engine turns twice as
    // fast and carries half the propeller's torque.
    torque -= propTorque / gearRatio;

    // The 0.5 s cap limits the speed change after a long frame.
    const double h = std::min(0.5, dt);
    engineSpeed = std::clamp(engineSpeed + torque * h / inertia, 0.0, 2.0 * maxSpeed);
    propAngle += h * propSpeed;
    if (propAngle > 2.0 * M_PI)
        propAngle -= 2.0 * M_PI;
}

void VntCombustionEngine::compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere)
{
    force = moment = BtkVec3d();
    torque = thrust = drag = 0.0;
    if (!aircraft || !aircraft->controls)
        return;
    const VntAircraftControls& c = *aircraft->controls;
    const VntAircraftMass* mass = aircraft->massModel;
    calcAirflowWithWind(*aircraft, atmosphere);
    const double rho = Vnt::airDensityAt(atmosphere, aircraft->altitude);
    const double ambientTemperature = Vnt::airTemperatureAt(atmosphere, aircraft->altitude);
    const double ambientPressure = Vnt::airPressureAt(atmosphere, aircraft->altitude);

    updateFuelLine(dt, mass ? mass->fuelMass : 0.0);
    updateRunning(c);
    updateBoostAndManifold(c, ambientPressure);

    fuelFlow = c.mixture * c.throttle * std::min(engineSpeed, ratedSpeed) * fuelCoefficient;
    boostPressure = manifoldPressure - ambientPressure;
    const double rhoManifold = manifoldPressure * rho / ambientPressure;
    power = ratedPower * burnedFuel(c, rhoManifold) / ratedFuelFlow;
    updateShaftTorque(c);
    updateTemperatures(dt, ambientTemperature, rhoManifold);

    // Implicit first-order lag, stable for large dt: with dt 0.1 and boostTime 2, u is 0.115 and a
    // boost of 1 moves to about 1.103 when the target is 2.
    const double u = 2.3 * dt / boostTime;
    boost = (u * boostTarget + boost) / (u + 1.0);

    turnShaft(dt, c, rho);

    thrust = propeller.thrust;
    // The filter is stepped only under positive thrust, so it resumes from its last value after
    // the slipstream was cut to zero.
    if (thrust > 0.0)
        slipstream = {-slipstreamFilter.step(propeller.slipstreamSpeed(rho, discArea), dt), 0.0, 0.0};
    else
        slipstream = BtkVec3d();
    propEfficiency = propeller.efficiency;
    drag = cd * refArea * 0.5 * rho * localSpeedSquared;

    force = {thrust - drag, 0.0, 0.0};
    const BtkVec3d arm = position - (mass ? mass->centreOfGravity : BtkVec3d());
    moment = arm.cross(force) + BtkVec3d(propTorque, 0.0, 0.0);
}
