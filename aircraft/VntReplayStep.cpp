// The replay flight state: every value of the aircraft state from positions and times.
#include "aircraft/VntScriptAircraft.h"

#include "aircraft/VntFlightContext.h"
#include "aircraft/VntWingLoadFlex.h"
#include "base/BtkLogger.h"
#include "flight/VntAircraftControls.h"
#include "terrain/GgGeoGfxNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Half the span of the velocity difference; the samples lie at replayTime - 2 s, replayTime and
// replayTime + 2 s.
constexpr double differenceWindow = 2.0;   // s each side of the replay time
constexpr double slowSpeed = 1.3888889;    // m/s, 5 km/h: below it there is no heading
constexpr double kinematicGravity = 9.80665; // m/s^2
constexpr double gearSpeed = 36.111111;    // m/s, 130 km/h indicated
constexpr double brakeVario = 0.5;         // m/s
constexpr double radToDeg = 180.0 / M_PI;
constexpr double degToRad = M_PI / 180.0;

struct TrackPoint
{
    BtkVec3d geo;       // deg, deg, m
    BtkVec3d cartesian; // m, earth-centred
};

TrackPoint pointOf(const VntRawFix& fix)
{
    return {{fix.lat, fix.lon, fix.alt}, VntPlaybackAircraft::cartesianOf(fix.lat, fix.lon, fix.alt)};
}

// A turn across the +-pi seam would otherwise look like almost a full circle: from 3.1 to -3.1 rad
// the raw difference is -6.2, which comes back as about 0.083.
double wrapPi(double angle)
{
    while (angle > M_PI)
        angle -= 2.0 * M_PI;
    while (angle < -M_PI)
        angle += 2.0 * M_PI;
    return angle;
}

// A missing earlier value (-9999) counts as the present one, so the first steps of a
// replay see no jump in speed.
double orPresent(double earlier, double present)
{
    return earlier == -9999.0 ? present : earlier;
}

} // namespace

// Samples the smoothed path before, at and after replayTime, derives velocity, energy, bank and
// pitch from the differences and stores the values the next step compares against. update() calls
// it just where raw fixes exist on both sides of the segment. If a sample fails it returns before
// touching position or attitude, so those keep their previous values.
void VntScriptAircraft::replayStep(double dt, VntFlightContext& flight)
{
    if (rawFixes.empty())
        return;
    const double t = replayTime;
    TrackPoint now, ahead, behind;
    // Beyond either end all three samples are the same point, which makes velocity and
    // acceleration zero.
    if (t > rawEndTime()) {
        now = ahead = behind = pointOf(rawFixes.back());
    } else if (t < rawStartTime()) {
        now = ahead = behind = pointOf(rawFixes.front());
    } else {
        if (!positionAt(t, now.geo, now.cartesian)) {
            logPrintf(LOG_ERROR, "Interpolation error 0: t = %f", t);
            std::fputs("Interpolation error, curr_time_ \n", stderr);
            return;
        }
        if (!positionAt(t + differenceWindow, ahead.geo, ahead.cartesian)) {
            logPrintf(LOG_ERROR, "Interpolation error +1: t = %f", t + differenceWindow);
            std::fputs("Interpolation error, curr time + dt_num \n", stderr);
            return;
        }
        // The wind calculation gets the raw fix rather than a smoothed point, once when the cursor
        // moves on and not again in the steps spent in the same segment.
        if (cursor != windFixIndex && cursor >= 0 && cursor < int(rawFixes.size())) {
            const VntRawFix& fix = rawFixes[cursor];
            VntTrackFix windFix;
            windFix.time = fix.time;
            windFix.lat = fix.lat;
            windFix.lon = fix.lon;
            windFix.alt = fix.alt;
            windCalc.addFix(windFix);
            windFixIndex = cursor;
        }
        windCalc.update(dt);
        if (!positionAt(t - differenceWindow, behind.geo, behind.cartesian)) {
            logPrintf(LOG_ERROR, "Interpolation error -1: t = %f", t - differenceWindow);
            std::fputs("Interpolation error, curr time - dt_num \n", stderr);
            return;
        }
    }
    earthPosition = now.cartesian;
    if (labelNode) {
        labelNode->latitude = now.geo.x;
        labelNode->longitude = now.geo.y;
        labelNode->altitude = now.geo.z + 3.0;
        labelNode->positionDirty = true;
        labelNode->dirtyBound();
    }
    windEstimate = windCalc.getWind();

    // Kinematics in the local frame of the previous step's position.
    const double window = 2.0 * differenceWindow;
    localVelocity = transformVector(earthToLocal, (ahead.cartesian - behind.cartesian) / window);
    // A second difference is divided by the spacing squared, 2 s * 2 s = 4 s^2, which has the same
    // number as window; this holds for a differenceWindow of 2 alone.
    localAcceleration =
        transformVector(earthToLocal, (ahead.cartesian - now.cartesian * 2.0 + behind.cartesian) / window);
    const BtkVec3d air = localVelocity - windEstimate;
    setBodyVelocity(localVelocity);
    setAirVelocity(air);
    // Indicated airspeed is true airspeed times the root of the density ratio. altitude is still
    // the previous step's, since setPosition runs further down.
    setIndicatedAirspeed(iasFilter.step(standardAtmosphere.getSqrtDensityRatio(altitude) * trueAirspeed, dt));
    updateHeading(dt);

    const bool moving = trueAirspeed > slowSpeed;
    const double track = moving ? std::atan2(air.y, air.x) : 0.0;
    const double headingRate = dt > 0.0 ? wrapPi(track - lastHeading) / dt : 0.0;

    // Energy: the total-energy vario from the airspeed change and the sink through the air.
    filteredAirspeed = speedFilter.step(trueAirspeed, dt);
    const double previous = orPresent(previousAirspeed, filteredAirspeed);
    const double previous2 = orPresent(previousAirspeed2, previous);
    // Backward difference over three filtered speeds: 20.0, 19.9 and 19.8 m/s at dt = 0.1 s give
    // (60 - 79.6 + 19.8) / 0.2 = 1 m/s^2.
    airspeedRate = dt > 0.0 ? (3.0 * filteredAirspeed - 4.0 * previous + previous2) / (2.0 * dt) : 0.0;
    previousAirspeed2 = previous;
    previousAirspeed = filteredAirspeed;
    // Speed traded for height cancels out: a pull-up at 30 m/s that climbs 3 m/s (air.z = -3)
    // while slowing by 1 m/s^2 gives -3.06 + 3, close to zero.
    const double energy = filteredAirspeed * airspeedRate / kinematicGravity - sinkFilter.step(air.z, dt);
    vario = varioFilter.step(energy, dt);
    varioAverage = varioAverageFilter.step(energy, dt);
    if (!moving)
        vario = 0.0;

    const double ground = getTerrainElevation(flight.terrain);
    const double alt = std::max(now.geo.z + landingGear.gearHeight, ground + landingGear.gearHeight);
    animateGear(alt - ground, indicatedAirspeed, gearSpeed, vario < brakeVario, flight);
    setPosition(now.geo.x, now.geo.y, alt);

    // Bank of a coordinated turn: 30 m/s turning at 0.2 rad/s gives atan(6 / 9.80665), about 31
    // degrees.
    const double bank = moving ? std::clamp(bankFilter.step(std::atan2(trueAirspeed * headingRate, kinematicGravity), dt),
                                            -85.0 * degToRad, 85.0 * degToRad)
                               : 0.0;
    // Adding vario to the sink leaves the vertical motion that comes from trading speed: in a
    // steady glide sinking 1 m/s, vario is -1 and the pitch becomes 0.
    const double climbCorrection = std::clamp(-vario, -10.0, 10.0);
    const double sink = air.z - climbCorrection;
    double pitchAngle = 0.0;
    // The second test keeps the argument of asin within -1 to 1.
    if (indicatedAirspeed > slowSpeed && indicatedAirspeed > std::fabs(sink))
        pitchAngle = std::asin(-sink / indicatedAirspeed);
    pitchAngle = std::clamp(pitchAngle, -45.0 * degToRad, 60.0 * degToRad);

    if (controls && dt > 0.0) {
        const double rollRate = (bank - lastRoll) / dt * radToDeg;   // deg/s
        const double pitchRate = (pitchAngle - lastPitch) / dt * radToDeg;
        // Deflections are worked back from the motion: 10 deg/s of roll gives half aileron.
        // lastRoll and lastPitch must still hold the previous step's values here.
        controls->aileron = controls->rudder = std::clamp(rollRate / 20.0, -1.0, 1.0);
        controls->elevator = std::clamp(pitchRate / 15.0, -1.0, 1.0);
    }
    lastLatitude = now.geo.x;
    lastLongitude = now.geo.y;
    lastAltitude = alt;
    lastHeading = track;
    lastRoll = bank;
    lastPitch = pitchAngle;
    lastCartesian = now.cartesian;
    setAttitude(track, pitchAngle, bank);

    Vnt::flexWingUnderTrackLoad(*this, std::min(dt, 0.1));
}
