#include "aircraft/VntAutoPilot.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkCfgFile.h"
#include "base/BtkGeodesy.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftControls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr double degToRad = M_PI / 180.0;
constexpr double radToDeg = 180.0 / M_PI;
constexpr double scheduleSpeed = 27.77778;   // m/s (100 km/h) where the gain schedule starts
constexpr double maximumPitchSpeed = 69.44445; // m/s (250 km/h), highest speed-by-pitch target
constexpr double gravity = 9.80665;            // m/s^2

void configure(VntPidController& pid, double kp, double ti, double td, double lag, double low, double high)
{
    pid.Kp = kp;
    pid.Ti = ti;
    pid.Td = td;
    pid.derivativeFilter.tau = lag;
    pid.outputMin = low;
    pid.outputMax = high;
}

// Takes a position-form controller over at the output it should give now: its integral,
// and its derivative memory at the present measurement so that the first step kicks nothing.
void engage(VntPidController& pid, double output, double reference, double measurement)
{
    pid.resetTo(output);
    const double derivativeInput = pid.setpointWeightD * reference - measurement;
    pid.derivativeFilter.value = derivativeInput;
    pid.previousDerivativeValue = pid.olderDerivativeValue = derivativeInput;
}

double clampUnit(double x) { return std::clamp(x, -1.0, 1.0); }

// A proportional law saturating at `full` beyond an error of `fullError`.
double saturatingLaw(double error, double fullError, double full)
{
    if (std::fabs(error) > fullError)
        return error > 0.0 ? full : -full;
    return full * error / fullError;
}

struct UnitWord
{
    const char* word;
    double factor; // to m/s
};

const UnitWord speedUnits[] = {{"kts", 0.5144444}, {"km/h", 0.2777778}, {"m/s", 1.0}};
const UnitWord rateUnits[] = {{"fpm", 0.00508}, {"kts", 0.5144444}, {"km/h", 0.2777778}, {"m/s", 1.0}};

struct SpeedKey
{
    const char* key;
    double VntAutoPilot::*member;
    const char* entryName; // in the parse-error message
    const char* unitName;  // in the unknown-unit message
    bool rate;             // also "fpm"
};

const SpeedKey speedKeys[] = {
    {"takeoff_speed", &VntAutoPilot::fileTakeoffSpeed, "takeoff_speed", "takeoff speed", false},
    {"min_climb", &VntAutoPilot::minClimbSpeed, "min_climb", "min_climb speed", false},
    {"best_climb", &VntAutoPilot::climbSpeed, "best_climb", "best_climb speed", false},
    {"ideal_climb_rate", &VntAutoPilot::idealClimbRate, "ideal_climb", "ideal climb rate", true},
};

// "38.5 m/s", "70kts": false without a number followed by a unit word.
bool splitSpeed(const std::string& text, double& number, std::string& unit)
{
    const char* start = text.c_str();
    char* end = nullptr;
    number = std::strtod(start, &end);
    if (end == start)
        return false;
    while (*end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    const char* unitStart = end;
    const char* unitEnd = end;
    while (*unitEnd && !std::isspace(static_cast<unsigned char>(*unitEnd)))
        ++unitEnd;
    unit.assign(unitStart, unitEnd);
    return !unit.empty();
}

} // namespace

VntAutoPilot::VntAutoPilot()
{
    configure(sideslipController, 5.0, 0.5, 1.5, 0.0025, -1.0, 1.0);
    configure(headingRudderController, 0.1, 5.0, 0.5, 0.0025, -1.0, 1.0);
    configure(trackController, 0.5, 10.0, 3.0, 0.0025, -30.0, 30.0);
    configure(finalTrackController, 0.06, 20.0, 0.3, 0.0025, -8.0 * degToRad, 8.0 * degToRad);
    configure(speedPitchController, 0.06, 3.0, 0.8, 1.0, -30.0 * degToRad, 15.0 * degToRad);
    configure(heightPitchController, 0.08, 3.0, 0.1, 0.0025, -50.0 * degToRad, 20.0 * degToRad);
    configure(speedThrottleController, 0.08, 3.0, 0.1, 0.0025, -1.0, 1.0);
    configure(rollController, 12.0, 1.0, 0.1, 0.0025, -1.0, 1.0);
    configure(pitchController, 3.0, 3.0, 0.05, 1.0, -1.0, 1.0);
    headingLimiter.a = 15.0;   // deg/s^2
    headingLimiter.vmax = 50.0; // deg/s
    headingLimiter.wrap = true;
    headingLimiter.degrees = true;
    speedLimiter.a = 1.0;    // m/s^2 per s
    speedLimiter.vmax = 5.0; // m/s per s
    speedLimiter.reset(limitedSpeed);
    heightFilter.tau = 0.1;
    bankFilter.tau = 1.5;
}

bool VntAutoPilot::initialize(const std::string& path)
{
    BtkCfgFile file(path);
    if (!file.is_open()) {
        std::fputs("VntAutoPilot: couldn't open config file\n", stderr);
        return false;
    }
    char line[512];
    while (file.getLine(line, sizeof line))
        if (!readLine(line))
            return false;
    return true;
}

bool VntAutoPilot::readLine(const char* line)
{
    struct NumberKey
    {
        const char* key;
        double* value;
        double* alsoValue; // a controller's gain that starts as the base gain
        double scale;
    };
    const NumberKey numberKeys[] = {
        {"rudder_Kp", &sideslipBaseGain, &sideslipController.Kp, 1.0},
        {"rudder_Ti", &sideslipController.Ti, nullptr, 1.0},
        {"rudder_Td", &sideslipController.Td, nullptr, 1.0},
        {"rudder_heading_Kp", &headingRudderBaseGain, &headingRudderController.Kp, 1.0},
        {"rudder_heading_Ti", &headingRudderController.Ti, nullptr, 1.0},
        {"rudder_heading_Td", &headingRudderController.Td, nullptr, 1.0},
        {"rudder_aileron_coupling", &rudderAileronCoupling, nullptr, 1.0},
        {"thold_Kp", &trackController.Kp, nullptr, 1.0},
        {"thold_Ti", &trackController.Ti, nullptr, 1.0},
        {"thold_Td", &trackController.Td, nullptr, 1.0},
        {"hhold_roll", &headingBank, nullptr, 1.0},
        {"auto_pitch_speed_Kp", &speedPitchController.Kp, nullptr, 1.0},
        {"auto_pitch_speed_Ti", &speedPitchController.Ti, nullptr, 1.0},
        {"auto_pitch_speed_Td", &speedPitchController.Td, nullptr, 1.0},
        {"auto_pitch_speed_maxpitch", &speedPitchController.outputMax, nullptr, degToRad},
        {"auto_pitch_speed_minpitch", &speedPitchController.outputMin, nullptr, degToRad},
        {"auto_pitch_altitude_Kp", &heightPitchController.Kp, nullptr, 1.0},
        {"auto_pitch_altitude_Ti", &heightPitchController.Ti, nullptr, 1.0},
        {"auto_pitch_altitude_Td", &heightPitchController.Td, nullptr, 1.0},
        {"auto_pitch_altitude_maxpitch", &heightPitchController.outputMax, nullptr, degToRad},
        {"auto_pitch_altitude_minpitch", &heightPitchController.outputMin, nullptr, degToRad},
        {"auto_throttle_speed_Kp", &speedThrottleController.Kp, nullptr, 1.0},
        {"auto_throttle_speed_Ti", &speedThrottleController.Ti, nullptr, 1.0},
        {"auto_throttle_speed_Td", &speedThrottleController.Td, nullptr, 1.0},
        {"aroll_Kp", &rollBaseGain, &rollController.Kp, 1.0},
        {"aroll_Ti", &rollController.Ti, nullptr, 1.0},
        {"aroll_Td", &rollController.Td, nullptr, 1.0},
        {"apitch_Kp", &pitchBaseGain, &pitchController.Kp, 1.0},
        {"apitch_Ti", &pitchController.Ti, nullptr, 1.0},
        {"apitch_Td", &pitchController.Td, nullptr, 1.0},
    };
    double number = 0.0;
    for (const NumberKey& k : numberKeys) {
        if (!BtkCfgFile::getDouble(line, k.key, number))
            continue;
        *k.value = number * k.scale;
        if (k.alsoValue)
            *k.alsoValue = *k.value;
        return true;
    }
    for (const SpeedKey& k : speedKeys) {
        std::string text, unit;
        if (!BtkCfgFile::getString(line, k.key, text))
            continue;
        if (!splitSpeed(text, number, unit)) {
            std::fprintf(stderr, "VntAutoPilot: parse error on %s entry: %s\n", k.entryName, text.c_str());
            return false;
        }
        const UnitWord* begin = k.rate ? std::begin(rateUnits) : std::begin(speedUnits);
        const UnitWord* end = k.rate ? std::end(rateUnits) : std::end(speedUnits);
        const UnitWord* found =
            std::find_if(begin, end, [&](const UnitWord& w) { return strcasecmp(w.word, unit.c_str()) == 0; });
        if (found == end) {
            // The factor for an unknown word is undefined: the value keeps what it had.
            std::fprintf(stderr, "VntAutoPilot: Unknown unit for %s: %s\n", k.unitName, unit.c_str());
            std::fputs(k.rate ? "legal values are: fpm, kts, km/h or m/s\n" : "legal values are: kts, km/h or m/s\n",
                       stderr);
            return true;
        }
        this->*k.member = number * found->factor;
        return true;
    }
    return true;
}

double VntAutoPilot::wrap180(double angle)
{
    angle = std::fmod(angle, 360.0);
    if (angle > 180.0)
        angle -= 360.0;
    else if (angle <= -180.0)
        angle += 360.0;
    return angle;
}

double VntAutoPilot::gainDivisor(double indicatedAirspeed)
{
    if (indicatedAirspeed < scheduleSpeed)
        return 1.0;
    const double ratio = indicatedAirspeed / scheduleSpeed;
    return ratio * ratio;
}

void VntAutoPilot::addWaypoint(double latitude, double longitude, const std::string& name, double elevation)
{
    route.emplace_back(latitude, longitude, name, elevation);
}

void VntAutoPilot::removeFirstWaypoint()
{
    if (!route.empty())
        route.pop_front();
}

double VntAutoPilot::terrainElevationAhead(VntTerrainSurface* terrain, const VntAircraft* aircraft, double distance,
                                           double bearing)
{
    double latitude = 0.0, longitude = 0.0;
    destinationPoint(aircraft->latitude, aircraft->longitude, bearing, distance, latitude, longitude);
    if (terrain)
        terrain->queryGround(latitude, longitude, terrainQuery);
    return terrainQuery.elevation;
}

void VntAutoPilot::setElevator(double value, VntAircraft* aircraft)
{
    lastElevator = value;
    aircraft->controls->elevator = clampUnit(value);
}

void VntAutoPilot::setRudder(double value, VntAircraft* aircraft)
{
    lastRudder = value;
    aircraft->controls->rudder = clampUnit(value);
}

void VntAutoPilot::setThrottle(double value, VntAircraft* aircraft)
{
    lastThrottle = value;
    aircraft->controls->throttle = std::clamp(value, 0.0, 1.0);
}

void VntAutoPilot::setFlaps(double value, VntAircraft* aircraft)
{
    lastFlaps = value;
    aircraft->controls->setFlaps(value);
}

void VntAutoPilot::update(double dt, VntAircraft* aircraft, VntFlightContext*)
{
    if (dt < 1e-9 || !aircraft || !aircraft->controls)
        return;
    VntAircraft& a = *aircraft;
    limitedHeading = headingLimiter.step(targetHeading, dt);
    limitedSpeed = speedLimiter.step(targetSpeed, dt);
    const double u = gainDivisor(a.indicatedAirspeed);
    bool rudderSet = false;
    if ((trackHold || finalApproachTrack) && !route.empty()) {
        stepTrack(dt, u, a);
        rudderSet = finalApproachTrack;
    }
    if (headingByRudder) {
        stepHeadingByRudder(dt, u, a);
        rudderSet = true;
    }
    if (headingByAileron || headingByRoll)
        stepHeadingToRoll(a);
    if (rollByAileronDirect || headingByAileron)
        stepDirectAileron(a);
    if (speedByPitch)
        stepSpeedByPitch(dt, a);
    if (heightByPitch)
        stepHeightByPitch(dt, a);
    if (airspeedByThrottle || groundSpeedByThrottle)
        stepSpeedByThrottle(dt, a);
    if (circling)
        stepCircling(dt, a);
    if (rollHold)
        stepRollHold(dt, u, a);
    if (pitchHold)
        stepPitchHold(dt, u, a);
    stepRudder(dt, u, rudderSet, a);
}

double VntAutoPilot::headingRudder(double dt, double u, double wantedHeading, double heading)
{
    headingRudderController.Kp = headingRudderBaseGain / u;
    return headingRudderController.step(0.0, -wrap180(wantedHeading - heading), 0.0, dt);
}

void VntAutoPilot::stepTrack(double dt, double u, VntAircraft& a)
{
    double distance = 0.0, bearing = 0.0;
    route.front().bearingFrom(a.latitude, a.longitude, distance, bearing);
    double offset = wrap180(course - bearing); // deg
    trackDirection = 1;
    if (offset > 90.0) {
        offset -= 180.0;
        trackDirection = -1;
    } else if (offset < -90.0) {
        offset += 180.0;
        trackDirection = -1;
    }
    crossTrack = offset * degToRad * distance * trackDirection;
    if (finalApproachTrack) {
        rudderCoordination = false;
        setRudder(headingRudder(dt, u, course, a.heading * radToDeg), &a);
        targetRoll = finalTrackController.step(0.0, crossTrack, 0.0, dt);
        return;
    }
    const double limit = std::clamp(0.3 * std::fabs(crossTrack), 30.0, 90.0); // deg
    trackController.outputMin = -limit;
    trackController.outputMax = limit;
    targetHeading = course + trackController.step(0.0, crossTrack, 0.0, dt);
}

void VntAutoPilot::stepHeadingByRudder(double dt, double u, VntAircraft& a)
{
    targetRoll = 0.0;
    setRudder(headingRudder(dt, u, targetHeading, a.heading * radToDeg), &a);
}

void VntAutoPilot::stepHeadingToRoll(VntAircraft& a)
{
    const double error = wrap180(limitedHeading - a.heading * radToDeg);
    const double bank = saturatingLaw(error, fullBankError, headingBank); // deg
    targetRoll = headingByRoll ? bank * degToRad : bank;
}

void VntAutoPilot::stepDirectAileron(VntAircraft& a)
{
    const double error = wrap180(targetRoll - a.roll * radToDeg);
    a.controls->aileron = clampUnit(saturatingLaw(error, fullAileronError, maxDirectAileron));
}

void VntAutoPilot::stepSpeedByPitch(double dt, VntAircraft& a)
{
    if (speedByPitchEngage) {
        // The incremental controller's output is its integral: preset it at the present
        // pitch so that the pitch target starts where the aircraft is.
        speedByPitchEngage = false;
        speedPitchLastOutput = a.pitch;
        speedPitchController.resetTo(a.pitch);
    }
    // Speed to fly and stall are matters of the airspeed. Where the polar has been turned
    // into speeds along the course in a wind, its speed to fly is one over the ground: the
    // airspeed that makes it good in that wind is held.
    if (speedToFly) {
        const double along = a.getSpeedToFly(); // km/h
        const double wind = a.config ? a.config->windSpeed : 0.0, angle = a.config ? a.config->windAngle : 0.0;
        targetSpeed = std::max(95.0, std::hypot(along + wind * std::cos(angle), wind * std::sin(angle))) / 3.6;
    }
    const double measured = a.indicatedAirspeed;
    targetSpeed = std::min(targetSpeed, maximumPitchSpeed);
    targetPitch = speedPitchController.stepIncremental(measured - limitedSpeed, speedPitchLastOutput, 0.0, dt);
    speedPitchLastOutput = targetPitch;
}

void VntAutoPilot::stepHeightByPitch(double dt, VntAircraft& a)
{
    const double height = heightFilter.step(a.altitude - a.terrainQuery.elevation, dt);
    targetPitch = heightPitchController.step(targetAltitude, height, 0.0, dt);
    speedPitchLastOutput = targetPitch;
}

void VntAutoPilot::stepSpeedByThrottle(double dt, VntAircraft& a)
{
    const double measured = groundSpeedByThrottle ? a.speed : a.trueAirspeed;
    const double output = speedThrottleController.step(targetSpeed, measured, 0.0, dt);
    setThrottle(std::max(0.05, output), &a);
}

void VntAutoPilot::stepCircling(double dt, VntAircraft& a)
{
    const double varioRate = (a.vario - previousVario) / dt; // m/s^2
    previousVario = a.vario;
    const double largest = 50.0 * degToRad;
    double bank = (0.6981317 - 0.5 * varioRate) * turnDirection;
    if (std::fabs(bank) > largest)
        bank = largest * turnDirection;
    if (bank * turnDirection > 0.0)
        bank = std::min(centringBank(bank * turnDirection, a), largest) * turnDirection;
    const double along = bank * turnDirection; // positive in the turn's direction
    if (along > maxBank)
        bank = maxBank * turnDirection;
    else if (along < 0.0)
        bank = 0.0;
    targetRoll = bankFilter.step(bank, dt);
}

double VntAutoPilot::centringBank(double bank, const VntAircraft& a) const
{
    constexpr double lead = 2.5;                 // s the bank takes to follow its target
    constexpr double overdrive = 1.5;            // the bank limits clip the swing of the radius
    constexpr double shallowest = 25.0 * degToRad; // flatter arcs swing out of the lift
    const BtkVec3d air = transformVector(a.bodyToLocal, a.airVelocity); // m/s through the air
    const double speed = std::hypot(air.x, air.y);
    if (speed < 5.0 || bank < 1.0 * degToRad)
        return bank;
    if (circleCentreSet)
        return orbitBank(a, air);
    const double radius = speed * speed / (gravity * std::tan(bank)); // m
    const double rate = speed / radius;                                 // rad/s
    const BtkVec3d wind = a.localVelocity - air;
    const BtkVec3d shift = circleGroundVelocity - wind; // m/s the centre must move through the air
    const double heading = std::atan2(air.y, air.x);
    // Flying a radius longer by 2 / rate times the track's share of the shift moves the
    // circle's centre at the shift on average over a turn; the track is taken where it will
    // be when the bank has followed.
    const double ahead = heading + turnDirection * rate * lead;
    const double along = std::cos(ahead) * shift.x + std::sin(ahead) * shift.y; // m/s
    const double wanted = std::max(0.5 * radius, radius + overdrive * 2.0 * along / rate);
    return std::max(std::min(bank, shallowest), std::atan(speed * speed / (gravity * wanted)));
}

double VntAutoPilot::orbitBank(const VntAircraft& a, const BtkVec3d& air) const
{
    constexpr double lead = 1.5;             // s: the field is read where the glider will be
    constexpr double courseGain = 0.4;       // 1/s of turn rate per rad of course error
    constexpr double calmBank = 40.0 * degToRad;     // of the circle in calm air
    // The downwind side's bank in wind, clear of the law's limit for the turns in and out.
    constexpr double steepestNeed = 38.0 * degToRad;
    const double speed = std::hypot(air.x, air.y); // m/s through the air
    // Everything in the frame that moves with the centre: there the air drifts at `drift`.
    const double vn = a.localVelocity.x - circleGroundVelocity.x, ve = a.localVelocity.y - circleGroundVelocity.y;
    const double groundSpeed = std::hypot(vn, ve);
    const double drift = std::hypot(vn - air.x, ve - air.y);
    // The smallest circle whose downwind side the bank can still hold.
    const double calmRadius = speed * speed / (gravity * std::tan(calmBank));
    const double fastest = speed + drift;
    const double radius = std::max(calmRadius, fastest * fastest / (gravity * std::tan(steepestNeed)));
    if (groundSpeed < 1.0)
        return calmBank;
    double courseRad = 0.0, distance = 0.0;
    greatCircleDistBearing(circleCentreLatitude * degToRad, circleCentreLongitude * degToRad, a.latitude * degToRad,
                           a.longitude * degToRad, courseRad, distance);
    const double fromCentre = -courseRad; // clockwise from north
    // Where the glider will be when the bank has followed, turning as it turns now.
    const double crab = std::atan2(air.y, air.x) - std::atan2(ve, vn);
    const double turnRate = gravity * std::tan(a.roll) * std::cos(crab) / groundSpeed; // rad/s of the track
    const double course = std::atan2(ve, vn) + turnRate * lead;
    const double middle = std::atan2(ve, vn) + 0.5 * turnRate * lead;
    const double rn = distance * std::cos(fromCentre) + groundSpeed * std::cos(middle) * lead;
    const double re = distance * std::sin(fromCentre) + groundSpeed * std::sin(middle) * lead;
    const double d = std::max(1.0, std::hypot(rn, re));
    const double pn = groundSpeed * std::cos(course), pe = groundSpeed * std::sin(course);
    // The course that leads onto the circle: along it on it, inwards outside it, outwards inside.
    const double approach = 0.5 * radius; // m over which the course swings from the tangent
    const double s = turnDirection;
    const double off = (d - radius) / approach;
    const double wanted = std::atan2(re, rn) + s * (M_PI / 2.0 + std::atan(off));
    const double bearingRate = (rn * pe - re * pn) / (d * d);
    const double closing = (rn * pn + re * pe) / d; // m/s away from the centre
    const double wantedRate = bearingRate + s * closing / approach / (1.0 + off * off);
    const double error = std::remainder(wanted - course, 2.0 * M_PI);
    const double rate = wantedRate + courseGain * error; // rad/s of the track
    const double bank = std::atan(groundSpeed * rate / (gravity * std::max(0.3, std::cos(crab))));
    return std::max(0.0, bank * s);
}

void VntAutoPilot::stepRollHold(double dt, double u, VntAircraft& a)
{
    if (rollHoldEngage) {
        rollHoldEngage = false;
        engage(rollController, a.controls->aileron, targetRoll, a.roll);
    }
    rollController.Kp = rollBaseGain / u;
    lastAileron = rollController.step(targetRoll, a.roll, 0.0, dt);
    a.controls->aileron = clampUnit(lastAileron);
}

void VntAutoPilot::stepPitchHold(double dt, double u, VntAircraft& a)
{
    if (pitchHoldEngage) {
        pitchHoldEngage = false;
        engage(pitchController, a.controls->elevator, targetPitch, a.pitch);
    }
    pitchController.Kp = pitchBaseGain / u;
    double output = pitchController.step(targetPitch, a.pitch, 0.0, dt);
    if (speedByPitch && std::fabs(a.roll) > M_PI / 2.0)
        output = -output; // inverted: up elevator pulls the nose toward the ground
    setElevator(output, &a);
}

void VntAutoPilot::stepRudder(double dt, double u, bool rudderSet, VntAircraft& a)
{
    VntAircraftControls& c = *a.controls;
    if (!rudderCoordination || a.airVelocity.x <= 0.3) {
        if (!rudderSet)
            c.rudder = clampUnit(c.pedals);
        return;
    }
    sideslipController.Kp = sideslipBaseGain / u;
    headingRudderController.Kp = headingRudderBaseGain / u;
    double command = 0.0;
    if (a.altitude - a.terrainQuery.elevation < 2.0) {
        if (!groundHeadingSet) {
            groundHeading = a.heading * radToDeg;
            groundHeadingSet = true;
        }
        groundHeading = std::fmod(groundHeading + 0.01 / dt * c.pedals + 360.0, 360.0);
        command = headingRudder(dt, u, groundHeading, a.heading * radToDeg);
    } else {
        groundHeadingSet = false;
        command = sideslipController.step(30.0 * degToRad * c.pedals, -a.beta, 0.0, dt) +
                  c.aileron * rudderAileronCoupling / u;
    }
    setRudder(command, &a);
}
