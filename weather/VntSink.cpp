#include "weather/VntSink.h"

#include "base/BtkTimer.h"
#include "weather/VntAirmassClock.h"
#include "weather/VntLiftProfiles.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double msPerDay = 86400000.0;
}

// The local time of day costs a time-zone look-up; every sink query needs it, so the offset
// from the cheap wall clock is renewed once a second.
double VntSink::timeOfDayMs()
{
    thread_local double offsetMs = 0.0, renewAtMs = -1.0;
    const double now = Btk::currentTimeMs();
    if (now >= renewAtMs || now < renewAtMs - 2000.0) {
        offsetMs = Btk::timeOfDay().ms - now;
        renewAtMs = now + 1000.0;
    }
    const double timeOfDay = std::fmod(now + offsetMs, msPerDay);
    return timeOfDay < 0.0 ? timeOfDay + msPerDay : timeOfDay;
}

VntSink::VntSink(double latitudeDeg, double longitudeDeg, double baseM, double topM, float radiusM, float strengthMs,
                 float lifeS)
    : strength(strengthMs), birth(timeOfDayMs()), life(lifeS), radius(radiusM), latitude(latitudeDeg),
      longitude(longitudeDeg), base(baseM), top(topM)
{
    kind = SINK | AIRMASS;
    sinkCylinder = true;
    const double halfLatitude = radius * Vnt::degPerM;
    const double halfLongitude = halfLatitude / std::cos(latitude * Vnt::degToRad);
    extendBox(latitude - halfLatitude, longitude - halfLongitude);
    extendBox(latitude + halfLatitude, longitude + halfLongitude);
}

double VntSink::ageMs(double nowMs) const
{
    const double age = nowMs - birth;
    return age < 0.0 ? age + msPerDay : age;
}

double VntSink::ageFraction() const
{
    if (life <= 0.0f)
        return 1.0;
    return ageMs(VntAirmassClock::timeOfDayMs()) / 1000.0 * VntAirmassClock::timeScale() / life;
}

bool VntSink::relativeRadius(double pointLatitude, double pointLongitude, double altitude, double& r,
                             double& fades) const
{
    if (!boxContains(pointLatitude, pointLongitude) || radius <= 0.0f)
        return false;
    const double rad = altitude + Vnt::earthRadius;
    const double east = std::sin(std::fabs(pointLongitude - longitude) * Vnt::degToRad) * rad *
                        std::cos((latitude + pointLatitude) * 0.5 * Vnt::degToRad);
    const double north = std::sin(std::fabs(pointLatitude - latitude) * Vnt::degToRad) * rad;
    r = std::sqrt(east * east + north * north) / radius;
    if (r > 1.0)
        return false;
    // Fades in over 40 m above the base and out over 40 m below the top.
    const double lower = (altitude - base) / 40.0, upper = (top - altitude) / 40.0;
    if (lower < 0.0 || upper < 0.0)
        return false;
    fades = std::min(1.0, upper) * std::min(1.0, lower);
    return true;
}

bool VntSink::reachAltitudes(double, double, double, double, double& lowest, double& highest) const
{
    lowest = -HUGE_VAL;
    highest = HUGE_VAL;
    if (std::isnan(base) || std::isnan(top))
        return true;
    if (radius <= 0.0f || base > top)
        return false; // holds no point
    lowest = base;
    highest = top;
    return true;
}

double VntSink::highestLift() const
{
    // The profile is at most 0 through the life (age fractions 0..1, which a birth within
    // the day and a time scale of 0 or more keep, the time of day being never negative):
    // the lift is 0 or less but for the rounding of the interpolation, a few units in the
    // last place of the profile's values, times the strength.
    if (strength >= 0.0f && strength <= 1000.0f && birth >= 0.0 && birth < msPerDay &&
        !(VntAirmassClock::timeScale() < 0.0))
        return 1e-9;
    return HUGE_VAL;
}

bool VntSink::sinksOnlyAt(double altitude) const
{
    // The answer is fades x profile x strength. Strictly within the altitudes both fades
    // are positive (and their product, above the bound, too), and at an age fraction of 0
    // to 1 the profile is -1 to 0 and never -0, its curves being at most 0 and their
    // blends sums of such values: so the product is negative or +0. The bound keeps the
    // product of the fades and the profile from rounding to zero.
    const double lower = (altitude - base) / 40.0, upper = (top - altitude) / 40.0;
    if (!(strength > 0.0f) || !(lower > 1e-100) || !(upper > 1e-100))
        return false;
    if (life > 0.0f) {
        // The age fraction is min(1, age / life x time scale): not negative, or not a
        // number (which min takes as 1).
        if (VntAirmassClock::timeScale() < 0.0 || ageMs(VntAirmassClock::timeOfDayMs()) < 0.0)
            return false;
    }
    return true;
}

double VntSink::verticalSpeed(double pointLatitude, double pointLongitude, double altitude)
{
    double r = 0.0, fades = 0.0;
    if (!relativeRadius(pointLatitude, pointLongitude, altitude, r, fades))
        return 0.0;
    return fades * Vnt::sinkProfile().lookup(std::min(1.0, ageFraction()), r) * strength;
}

double VntSink::turbulence(double pointLatitude, double pointLongitude, double altitude)
{
    double r = 0.0, fades = 0.0;
    if (!relativeRadius(pointLatitude, pointLongitude, altitude, r, fades))
        return 0.0;
    VntInterpTable2D& profile = Vnt::sinkProfile();
    const double a = std::min(1.0, ageFraction());
    return std::fabs(profile.lookup(a, r + 0.1) - profile.lookup(a, std::fabs(r - 0.1))) / 0.2 * fades * strength;
}
