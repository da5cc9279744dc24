/*
 * Reads the aircraft's general data and turns three polar points into a sink parabola that follows
 * mass and wind. readConfig fills the fields, feeds some of them to the aircraft's digest, refuses
 * values that later divisions cannot take, and ends with fitSpeedPolar. update scales the fitted
 * coefficients to the current mass, and setWind refits and rescales them. getSinkAtSpeedToFly
 * reads only the scaled set, so update must have run before it.
 */
#include "flight/VntAircraftConfig.h"

#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntDigest.h"
#include "flight/VntPositiveValue.h"

#include <cmath>
#include <vector>

namespace {
constexpr double kmhToMs = 0.2777778; // as the data files were tuned, not 1/3.6
}

bool VntAircraftConfig::open(const std::string& path, VntAircraftBase* aircraft)
{
    BtkCfgFile file(path);
    if (file.fail()) {
        logPrintf(LOG_ERROR, "VntAircraftConfig: couldn't open config file! (%s)", path.c_str());
        return false;
    }
    return readConfig(file, aircraft);
}

// A line with another key returns true with matched false, so the caller goes on to its next key.
// False means that the key was there but its value was not exactly three numbers.
bool VntAircraftConfig::readPosition(BtkCfgFile& file, char* line, const char* key, BtkVec3d& value,
                                     bool flip, const char* errorText, bool& matched)
{
    matched = BtkCfgFile::matchKey(line, key);
    if (!matched)
        return true;
    std::vector<double> numbers;
    if (!file.getDoubleArray(line, key, numbers) || numbers.size() != 3) {
        logPrintf(LOG_ERROR, "%s", errorText);
        return false;
    }
    // The flip negates x and z and keeps y: [ 2.4 0 0.3 ] becomes (-2.4, 0, -0.3).
    value = flip ? BtkVec3d(-numbers[0], numbers[1], -numbers[2]) : BtkVec3d(numbers[0], numbers[1], numbers[2]);
    return true;
}

bool VntAircraftConfig::readConfig(BtkCfgFile& file, VntAircraftBase* aircraft)
{
    logPrintf(LOG_DEBUG, "VntAircraftConfig: readConfig()");
    // Allows a file that was already read to its end to be read again; the state is cleared first
    // because a failed stream does not seek.
    file.clear();
    file.seekg(0);
    MD5* digest = aircraft ? &aircraft->digest : nullptr;
    struct DoubleKey
    {
        const char* key;
        double* field;
    };
    const DoubleKey plainKeys[] = {
        {"cp_left", &cameraLeft},   {"cp_right", &cameraRight}, {"cp_top", &cameraTop},
        {"cp_bottom", &cameraBottom}, {"cp_front", &cameraFront}, {"cp_rear", &cameraRear},
    };
    const DoubleKey polarKeys[] = {
        {"v1", &v1}, {"w1", &w1}, {"v2", &v2}, {"w2", &w2}, {"v3", &v3}, {"w3", &w3},
        {"wingloading", &referenceWingLoading}, {"wingarea", &wingArea},
    };
    const DoubleKey digestedKeys[] = {{"gmax", &gMax}, {"gmin", &gMin}};
    const DoubleKey flexKeys[] = {
        {"wingflex_c", &wingFlexDamping}, {"wingflex_k", &wingFlexStiffness}, {"wingflex_mass", &wingFlexMass},
        {"track_ribbon_offset", &trackRibbonOffset}, {"tow_weak_link", &towWeakLink},
    };
    auto takeDouble = [](const char* text, const DoubleKey* begin, const DoubleKey* end, MD5* feed) {
        for (const DoubleKey* entry = begin; entry != end; ++entry) {
            if (BtkCfgFile::getDouble(text, entry->key, *entry->field)) {
                // The digest takes values in the order of the file's lines, so reordering digested
                // lines can change it.
                Vnt::digestDouble(feed, *entry->field);
                return true;
            }
        }
        return false;
    };

    char line[512];
    while (file.getLine(line, sizeof line)) {
        bool matched = false;
        // Affects only the hook lines after it; a hook position read earlier is not flipped.
        if (BtkCfgFile::getBool(line, "aero_coordinate_system", aeroCoordinateSystem))
            continue;
        if (!readPosition(file, line, "eye_pos", eyePosition, false,
                          "VntAircraftConfig: syntax error in eye position value\n", matched))
            return false;
        if (matched)
            continue;
        if (takeDouble(line, std::begin(plainKeys), std::end(plainKeys), nullptr))
            continue;
        if (!readPosition(file, line, "tow_hook_pos", towHookPosition, aeroCoordinateSystem,
                          "VntAircraftConfig: syntax error in hook position value\n", matched))
            return false;
        if (matched) {
            hasTowHook = true;
            Vnt::digestVector(digest, towHookPosition);
            continue;
        }
        if (!readPosition(file, line, "winch_hook_pos", winchHookPosition, aeroCoordinateSystem,
                          "VntAircraftConfig: syntax error in winch hook position value\n", matched))
            return false;
        if (matched) {
            hasWinchHook = true;
            Vnt::digestVector(digest, winchHookPosition);
            continue;
        }
        double kmh = 0.0;
        if (BtkCfgFile::getDouble(line, "winch_speed", kmh)) {
            winchSpeed = kmh * kmhToMs;
            continue;
        }
        if (takeDouble(line, std::begin(polarKeys), std::end(polarKeys), nullptr))
            continue;
        if (takeDouble(line, std::begin(digestedKeys), std::end(digestedKeys), digest))
            continue;
        if (BtkCfgFile::getDouble(line, "vflutter", kmh)) {
            // The digest gets the number as written and the field gets the converted one: 250 is
            // digested, 69.44 m/s is stored.
            Vnt::digestDouble(digest, kmh);
            flutterSpeed = kmh * kmhToMs;
            continue;
        }
        if (takeDouble(line, std::begin(flexKeys), std::end(flexKeys), nullptr))
            continue;
        if (BtkCfgFile::getBool(line, "ground_vehicle", groundVehicle))
            continue;
    }

    // The fit, the mass scaling and the wing loading divide by these; refuse them here.
    const std::string& name = file.currentFile();
    // The negated comparison refuses NaN as well as zero and negative areas.
    if (!(wingArea > 0.0)) {
        logError() << "VntAircraftConfig: " << name << ": wingarea must be above 0, not " << wingArea;
        return false;
    }
    // the wing's flex divides its forces by it
    if (!Vnt::checkPositive(name, "wingflex_mass", wingFlexMass))
        return false;
    logPrintf(LOG_DEBUG, "VntAircraftConfig: updating speed to fly parameters");
    if (!fitSpeedPolar()) {
        logError() << "VntAircraftConfig: " << name << ": the polar points (" << v1 << ", " << w1 << "), (" << v2
                   << ", " << w2 << "), (" << v3 << ", " << w3
                   << ") need three different speeds and a sink curve that bends downwards";
        return false;
    }
    logPrintf(LOG_DEBUG, "VntAircraftConfig: readConfig() done");
    return true;
}

bool VntAircraftConfig::fitSpeedPolar()
{
    const double W = windSpeed;
    const double sinTheta = std::sin(windAngle), cosTheta = std::cos(windAngle);
    // Speed made good along the course. With W at 20 km/h, a point at 100 km/h becomes 80 in a
    // headwind and about 98 in a pure crosswind. A crosswind above v makes the root NaN, which the
    // determinant check below catches.
    auto alongCourse = [&](double v) {
        if (W == 0.0)
            return v;
        const double ratio = W / v;
        return v * std::sqrt(1.0 - ratio * ratio * sinTheta * sinTheta) - W * cosTheta;
    };
    const double u1 = alongCourse(v1), u2 = alongCourse(v2), u3 = alongCourse(v3);
    logPrintf(LOG_DEBUG,
              "VntAircraftConfig: STF polynom: v1 = %lf (ref = %lf) v2 = %lf (ref = %lf), v3 = %lf (ref = %lf)", u1,
              v1, u2, v2, u3, v3);
    const double determinant = u1 * u1 * (u2 - u3) + u2 * u2 * (u3 - u1) + (u1 - u2) * u3 * u3;
    if (!std::isfinite(determinant) || determinant == 0.0 || u2 == u3)
        return false; // equal speeds, or a crosswind stronger than a point's speed
    const double a = ((w1 - w3) * (u2 - u3) + (w2 - w3) * (u3 - u1)) / determinant;
    // A straight or upward-bent curve has no minimum sink and no speed to fly.
    if (!(a < 0.0))
        return false;
    // b makes the curve pass through points 2 and 3, and c fixes its height at point 3. The
    // default points without wind give a = -0.000355, b = 0.0670 and c = -3.63, and v = 85 then
    // returns the sink of -0.5.
    const double b = (w2 - w3 - (u2 * u2 - u3 * u3) * a) / (u2 - u3);
    polarA = a;
    polarB = b;
    polarC = w3 - a * u3 * u3 - b * u3;
    return true;
}

void VntAircraftConfig::update(VntAircraftBase* aircraft)
{
    const VntAircraftMass* mass = aircraft ? aircraft->massModel : nullptr;
    if (mass) {
        // Without a mass model the scale of the last update stays in use.
        polarScale = std::sqrt(mass->totalMass / mass->referenceMass);
        wingLoading = mass->totalMass / wingArea;
    }
    // A heavier aircraft flies each point of the polar at k times the speed and k times the sink.
    // Putting v / k into the parabola and multiplying by k gives a / k, b and k c. A mass ratio of
    // 1.21 gives k = 1.1.
    const double k = polarScale;
    scaledA = polarA / k;
    scaledB = polarB;
    scaledC = k * polarC;
    // Divides by scaledA, so a fit must have succeeded before: polarA is 0 until then.
    minSink = scaledC - scaledB * scaledB / (4.0 * scaledA);
}

void VntAircraftConfig::setWind(double windSpeedMs, double angle, VntAircraftBase* aircraft)
{
    windAngle = angle;
    // The polar's speeds are in km/h, so the wind must be too: 10 m/s is kept as 36.
    windSpeed = 3.6 * windSpeedMs;
    fitSpeedPolar(); // a wind that admits no fit keeps the previous coefficients
    update(aircraft);
}

double VntAircraftConfig::getSinkAtSpeedToFly(VntAircraftBase* aircraft) const
{
    const double macCready = aircraft && aircraft->controls ? static_cast<double>(aircraft->controls->macCready) : 0.0;
    // The best speed lies where a line from (0, MacCready) touches the parabola, which gives a v^2
    // = c - MacCready. The default points at MacCready 0 and reference mass give about 101 km/h.
    const double speedToFly = std::sqrt((scaledC - macCready) / scaledA); // km/h
    // The parabola's a v^2 is replaced by c - MacCready, hence the doubled c. The same example
    // gives about -0.49 m/s.
    return speedToFly * scaledB + 2.0 * scaledC - macCready;
}
