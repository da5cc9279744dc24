/*
 * Computes lift, drag, side force and three moments for the whole aircraft from one set of
 * coefficients. Loading overwrites the built-in defaults with the keys found in the file, then
 * converts the coefficients in place to the form the force calculation expects. That calculation
 * works from airspeed, flow angles, body rates and control inputs, and keeps nothing from one step
 * to the next except its results.
 */
#include "flight/VntLinearAeroModel.h"

#include "base/BtkCfgFile.h"
#include "flight/VntAirProperties.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr double degreesToRadians = M_PI / 180.0;
}

// Success and match are reported separately: a line with another key returns true with matched
// false, so the caller goes on trying. Only a matching line without exactly two numbers returns
// false, and then min and max keep their values.
bool VntLinearAeroModel::readLimits(BtkCfgFile& file, char* line, const char* key, const char* what, double& min,
                                    double& max, bool& matched)
{
    matched = BtkCfgFile::matchKey(line, key);
    if (!matched)
        return true;
    std::vector<double> degrees;
    if (!file.getDoubleArray(line, key, degrees) || degrees.size() != 2) {
        std::fprintf(stderr, "linear aero.dat: syntax error in %s limits values\n", what);
        return false;
    }
    min = degrees[0] * degreesToRadians;
    max = degrees[1] * degreesToRadians;
    return true;
}

// Zero or a negative number is replaced by 1.0 and loading goes on, because process divides by
// both the span and the area.
void VntLinearAeroModel::readPositive(const char* line, const char* key, const char* what, double& value,
                                      bool& matched)
{
    matched = BtkCfgFile::getDouble(line, key, value);
    if (matched && value <= 0.0) {
        value = 1.0;
        std::fprintf(stderr, "linear aero.dat: illegal wing %s definition\n", what);
    }
}

bool VntLinearAeroModel::initialize(const std::string& path, VntAircraftBase*)
{
    BtkCfgFile file(path);
    if (file.fail()) {
        std::fputs("couldn't open config file\n", stderr);
        return false;
    }
    struct DoubleKey
    {
        const char* key;
        double* field;
    };
    const DoubleKey coefficientKeys[] = {
        {"mean_chord", &meanChord},       {"c_lift_0", &cLift0},         {"c_lift_a", &cLiftAlpha},
        {"c_lift_elev", &cLiftElevator},  {"c_drag_0", &cDrag0},         {"c_drag_i", &cDragInduced},
        {"k_factor", &kFactor},           {"c_pitch_0", &cPitch0},       {"c_pitch_a", &cPitchAlpha},
        {"pitch_damping", &pitchDamping}, {"c_pitch_elev", &cPitchElevator}, {"c_side_beta", &cSideBeta},
        {"c_side_rudder", &cSideRudder},  {"c_yaw_beta", &cYawBeta},     {"c_yaw_rudder", &cYawRudder},
        {"yaw_damping", &yawDamping},     {"c_roll", &cRoll},            {"roll_damping", &rollDamping},
    };
    struct LimitKey
    {
        const char* key;
        const char* what;
        double* min;
        double* max;
    };
    const LimitKey limitKeys[] = {
        {"aileron_limits", "aileron", &aileronMin, &aileronMax},
        {"elevator_limits", "elevator", &elevatorMin, &elevatorMax},
        {"rudder_limits", "rudder", &rudderMin, &rudderMax},
    };
    char line[512];
    while (file.getLine(line, sizeof line)) {
        bool matched = false;
        for (const DoubleKey& entry : coefficientKeys) {
            // The assignment inside the condition is intended: matched also tells the later stages
            // whether this line has already been used.
            if ((matched = BtkCfgFile::getDouble(line, entry.key, *entry.field)))
                break;
        }
        for (const LimitKey& entry : limitKeys) {
            if (matched)
                break;
            if (!readLimits(file, line, entry.key, entry.what, *entry.min, *entry.max, matched))
                return false;
        }
        if (!matched)
            readPositive(line, "wing_span", "span", span, matched);
        if (!matched)
            readPositive(line, "wing_area", "area", wingArea, matched);
        if (!matched && !BtkCfgFile::getDouble(line, "flap_min", flapMin))
            BtkCfgFile::getDouble(line, "flap_max", flapMax);
    }
    // Must wait until the whole file is read, since keys may come in any order, and must run once
    // per set of values: it scales coefficients in place, so a second pass would scale them again.
    process();
    return true;
}

void VntLinearAeroModel::process()
{
    const double b = span, s = wingArea;
    aspectRatio = b * b / s;
    // Uses the mean chord from the file, so it has to come before meanChord is replaced below. The
    // half lengths make the rate terms in compute dimensionless; with the defaults, roll damping
    // becomes 6 * -0.47 = -2.82.
    pitchDamping = meanChord * 0.5 * pitchDamping;
    rollDamping = b * 0.5 * rollDamping;
    yawDamping = b * 0.5 * yawDamping;
    // Full input stands for the upper deflection limit in radians. With 28 degrees (0.4887 rad)
    // and -0.7 per radian this gives +0.342, so positive elevator input raises the pitch moment.
    cPitchElevator = -elevatorMax * cPitchElevator;
    cLiftElevator = -elevatorMax * cLiftElevator;
    cRoll = aileronMax * cRoll;
    cSideRudder = -rudderMax * cSideRudder;
    cYawRudder = -rudderMax * cYawRudder;
    const double f = M_PI * aspectRatio;
    // Finite-wing lift slope, which approaches 2 pi as the aspect ratio grows. For span 12 and
    // area 17 the ratio is 8.47, f is 26.6 and the slope 5.08 per radian.
    cLiftAlpha = 2.0 * M_PI / (2.0 * M_PI / f + 1.0);
    cDragInduced = kFactor / f;
    meanChord = s / b;
}

void VntLinearAeroModel::compute(double, VntAircraftBase* aircraft, VntAtmosphere* atmosphere)
{
    // Cleared before the early returns, so a missing aircraft, missing controls or almost no
    // airflow (below about 0.03 m/s) leaves zero force and moment.
    force = moment = BtkVec3d();
    if (!aircraft || !aircraft->controls)
        return;
    const VntAircraftState& state = *aircraft;
    const VntAircraftControls& c = *aircraft->controls;
    const double vSquared = state.airVelocity.length2();
    if (vSquared < 0.001)
        return;
    const double v = std::sqrt(vSquared);
    const double t = v > 0.01 ? 1.0 / v : 0.0; // s/m, makes the rates non-dimensional
    const double qS = Vnt::airDensityAt(atmosphere, state.altitude) * 0.5 * vSquared * wingArea; // N
    const double alpha = state.alpha, beta = state.beta;
    const double p = state.bodyRates.x, q = state.bodyRates.y, r = state.bodyRates.z;
    // Trim shares the elevator's range: 0.8 of stick plus 0.4 of trim counts as 1.0.
    const double elevator = std::clamp(c.elevator + c.trim, -1.0, 1.0);

    moment.x = qS * (rollDamping * p * t + c.aileron * cRoll) * span;
    moment.y = qS * (pitchDamping * q * t + alpha * cPitchAlpha + cPitch0 + elevator * cPitchElevator) * meanChord;
    moment.z = qS * (yawDamping * r * t + beta * cYawBeta + c.rudder * cYawRudder) * span;

    // The cap stands in for a stall limit: at alpha 0.4 the default slope and offset give 2.44,
    // which becomes 2.0. Induced drag below uses the capped value.
    const double cl = std::min(2.0, alpha * cLiftAlpha + cLift0 + elevator * cLiftElevator);
    const double cdrag = cl * cl * cDragInduced + cDrag0 + 0.1 * c.flaps + 0.1 * c.airbrakes;
    const double cy = c.rudder * cSideRudder + beta * cSideBeta;

    // wind axes to body axes
    const double wx = -qS * cdrag, wy = qS * cy, wz = -qS * cl;
    const double ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
    force.x = ca * cb * wx - ca * sb * wy - sa * wz;
    force.y = sb * wx + cb * wy;
    force.z = sa * cb * wx - sa * sb * wy + ca * wz;
}
