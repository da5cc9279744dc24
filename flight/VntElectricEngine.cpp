/*
 * Steps an electric motor whose mast decides whether the propeller is parked, run or left alone.
 * Running turns throttle into a ramped, speed-limited and filtered torque, integrates the shaft
 * against propeller load and friction, then charges the power used to the battery. Parking brakes
 * the shaft and clears the torque states for the next start. Both paths work on the same shaft
 * speed, angle and thrust, and the step ends by combining thrust with the drag of the extended
 * mast into force and moment.
 */
#include "flight/VntElectricEngine.h"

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
#include <vector>

namespace {
constexpr double rpmToRadPerS = 2.0 * M_PI / 60.0;
constexpr double degreesToRadians = M_PI / 180.0;
constexpr double parkingBrakeTorque = 30.0;          // N m
constexpr double speedLimitBand = 5.235987755982989; // rad/s (50 rpm) below the maximum
constexpr double internalResistanceFactor = 28.0;    // V drop at rated power
} // namespace

VntElectricEngine::VntElectricEngine()
{
    nominalPower = 42000.0;
    slipstreamFilter.tau = 0.2;
    torqueFilter.tau = 1.0;
}

bool VntElectricEngine::readLine(BtkCfgFile& file, char* line, MD5* digest)
{
    using Key = VntEngineFileKey;
    const Key keys[] = {
        Key::of("aero_coordinate_system", &aeroCoordinateSystem, false),
        Key::of("power", &nominalPower),
        Key::of("torque", &maxTorque),
        Key::of("capacity", &capacity),
        Key::of("engine_friction", &friction),
        Key::of("engine_inertia", &inertia),
        Key::of("engine_efficiency", &efficiency),
        Key::of("engine_rpm_max", &maxSpeed, rpmToRadPerS),
        Key::of("num_blades", &propBlades),
        Key::of("prop_diameter", &propDiameter),
        Key::of("prop_pitch", &propPitch, degreesToRadians),
        Key::of("prop_chord", &propChord),
        Key::of("prop_cd", &propCd),
        Key::of("ref_area", &refArea),
        Key::of("cd", &cd),
        Key::of("pot_extend", &potExtend),
        Key::of("pot_idle", &potIdle),
    };
    for (const Key& key : keys) {
        if (key.take(line, digest))
            return true;
    }
    if (BtkCfgFile::matchKey(line, "position")) {
        std::vector<double> xyz;
        if (!file.getDoubleArray(line, "position", xyz) || xyz.size() != 3) {
            logPrintf(LOG_ERROR, "Electric engine: syntax error in position value ");
            return false;
        }
        // The flip depends on a flag read earlier, so aero_coordinate_system has to precede
        // position in the file.
        setPosition(aeroCoordinateSystem ? BtkVec3d(-xyz[0], xyz[1], -xyz[2]) : BtkVec3d(xyz[0], xyz[1], xyz[2]));
        Vnt::digestVector(digest, position);
    }
    return true;
}

bool VntElectricEngine::initialize(const std::string& path, VntAircraftBase* aircraft)
{
    BtkCfgFile file(path);
    if (file.fail()) {
        logPrintf(LOG_ERROR, "couldn't open config file");
        return false;
    }
    MD5* digest = aircraft ? &aircraft->digest : nullptr;
    char line[512];
    while (file.getLine(line, sizeof line)) {
        if (!readLine(file, line, digest))
            return false;
    }
    // The motor model divides by these.
    if (!(nominalPower > 0.0) || !(inertia > 0.0) || !(efficiency > 0.0)) {
        logError() << "Electric engine: " << path << ": power, engine_inertia and engine_efficiency must be above 0";
        return false;
    }
    // The battery starts full, so this waits until the whole file is read and capacity has its
    // final value.
    energy = capacity;
    logPrintf(LOG_DEBUG, "ElectricEngine: Initializing propeller: ");
    propeller.build(elementsPerBlade, propPitch, propDiameter, propChord, propCd, propBlades);
    logPrintf(LOG_DEBUG, "ElectricEngine: Done ");
    return true;
}

// Works on a local copy of the speed and writes propSpeed back at the end. A turning shaft is
// slowed by 30 N m plus propeller load and friction. The speed has no lower bound here, so it may
// cross zero in one step, and the next call then takes the turn-back branch.
void VntElectricEngine::park(double dt, double rho)
{
    double omega = propSpeed;
    if (omega > 0.0) {
        const double h = std::min(0.5, dt);
        propeller.solve(localVelocity.x, omega, rho, 0.0);
        omega = std::min(omega + (-parkingBrakeTorque - propeller.torque - omega * friction) * h / inertia,
                         2.0 * maxSpeed);
        propAngle += omega * h;
        if (propAngle > 2.0 * M_PI)
            propAngle -= 2.0 * M_PI;
        thrust = propeller.thrust;
    } else {
        VntElectricEngineMast::turnBack(dt, omega, *this);
    }
    // Clearing the ramp makes the next run build its torque from zero again.
    power = motorTorque = torqueRamp = propEfficiency = 0.0;
    if (VntElectricEngineMast::parkAtZero(dt, omega, propAngle, *this)) {
        propeller.reset();
        torqueFilter.value = 0.0;
    }
    propSpeed = omega;
}

void VntElectricEngine::run(double dt, double throttle, double rho)
{
    propParking = false;
    mast.closeDoorsWhileRunning(dt);
    const double omega = propSpeed;

    // Throttle above the idle mark is rescaled to start from 0: potIdle 0.1 and throttle 0.55 give
    // a demand of 0.5.
    const double demand = throttle > potIdle ? (throttle - potIdle) / (1.0 - potIdle) : 0.0;
    propeller.solve(localVelocity.x, omega, rho, 0.0);

    const double target = energy > 0.0 ? maxTorque * demand : 0.0;
    // Torque rises by at most a third of maxTorque per second, so full demand takes 3 s, while a
    // reduced demand passes straight to the filter. The ramp is stored before the speed limit
    // applies, so the limiter does not hold it back.
    double t = std::min(target, torqueRamp + maxTorque / 3.0 * dt);
    torqueRamp = t;
    const double limitStart = maxSpeed - speedLimitBand;
    // Torque fades linearly over the last 50 rpm: with a maximum of 2500 rpm, 2475 rpm leaves half
    // of it and 2500 rpm none.
    if (omega > limitStart)
        t *= std::max(0.0, 1.0 - (omega - limitStart) / speedLimitBand);

    motorTorque = torqueFilter.step(t, dt);
    power = omega * motorTorque / efficiency;

    const double h = std::min(0.5, dt);
    propSpeed = std::min(omega + (motorTorque - propeller.torque - omega * friction) * h / inertia, 2.0 * maxSpeed);
    propAngle += propSpeed * h;
    if (propAngle > 2.0 * M_PI)
        propAngle -= 2.0 * M_PI;
    thrust = propeller.thrust;

    // Must follow the power calculation, since it draws that power from the battery and zeroes it
    // once the energy is gone.
    updateBattery(dt);
    if (thrust > 0.0)
        slipstream = {-slipstreamFilter.step(propeller.slipstreamSpeed(rho, discArea), dt), 0.0, 0.0};
    else
        slipstream = BtkVec3d();
    propEfficiency = propeller.efficiency;
}

void VntElectricEngine::updateBattery(double dt)
{
    if (energy > 0.0) {
        // Dividing by 3600 turns seconds into hours, so energy is in Wh: 42000 W for 1 s takes
        // about 11.7 Wh.
        energy -= dt / 3600.0 * power;
        charge = energy / capacity;
    } else {
        power = 0.0;
    }
    const double openCircuit = fullVoltage - (fullVoltage - emptyVoltage) * (1.0 - charge);
    // The voltage sags in proportion to power, by 28 V at nominal power. With 42000 W nominal and
    // 400 V open circuit, full power draws 42000 / 372 = 112.9 A and the next line recovers 372 V.
    // At zero power that quotient would be 0 / 0, so the open-circuit voltage is used.
    current = power / (openCircuit - power * internalResistanceFactor / nominalPower);
    voltage = power > 0.0 ? power / current : openCircuit;
    cellVoltage = voltage / cellCount;
}

void VntElectricEngine::compute(double dt, VntAircraftBase* aircraft, VntAtmosphere* atmosphere)
{
    force = moment = BtkVec3d();
    thrust = drag = 0.0;
    if (!aircraft || !aircraft->controls)
        return;
    calcAirflowWithWind(*aircraft, atmosphere);
    const double rho = Vnt::airDensityAt(atmosphere, aircraft->altitude);
    if (propAngle > M_PI)
        propAngle -= M_PI;

    const double throttle = aircraft->controls->throttle;
    switch (mast.step(dt, throttle, potExtend, *this)) {
    case VntElectricEngineMast::Action::Park:
        park(dt, rho);
        break;
    case VntElectricEngineMast::Action::Run:
        run(dt, throttle, rho);
        break;
    case VntElectricEngineMast::Action::None:
        break;
    }

    // Drag grows with the mast: none at extension 0, half at 0.5.
    drag = cd * refArea * 0.5 * rho * localSpeedSquared * mast.extension;
    force = {thrust - drag, 0.0, 0.0};
    const BtkVec3d cog = aircraft->massModel ? aircraft->massModel->centreOfGravity : BtkVec3d();
    moment = (position - cog).cross(force);
    mast.publish(*this);
}
