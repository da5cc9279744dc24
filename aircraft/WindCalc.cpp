/*
 * Turns successive fixes into ground velocities and sums them while the smoothed turn rate shows
 * circling. A full circle yields a mean that shifts the target wind, and straight flight discards
 * a partial one. The published wind changes only through update, which has to be called regularly
 * alongside addFix.
 */
#include "aircraft/WindCalc.h"

#include "base/BtkLogger.h"

#include <cmath>

namespace {

constexpr double earthRadius = 6378000.0; // m
constexpr double degToRad = M_PI / 180.0;
constexpr double secondsPerDay = 86400.0;

double directionDeg(const BtkVec3d& w) { return std::atan2(w.y, w.x) / degToRad; }
double strength(const BtkVec3d& w) { return std::hypot(w.x, w.y); }

} // namespace

WindCalc::WindCalc()
{
    turnRate.tau = 10.0;
}

void WindCalc::addFix(const VntTrackFix& fix)
{
    double time = fix.time;
    if (!hasPrevious) {
        hasPrevious = true;
        previousTime = time;
        previousLat = fix.lat;
        previousLon = fix.lon;
        return;
    }
    double dt = time - previousTime;
    // From 86395 s to 5 s the difference is -86390, which becomes 10 s.
    if (previousTime >= time)
        dt += secondsPerDay; // the day turned over (equal times count as a day's gap)
    double fixLat = previousLat, fixLon = previousLon;
    previousTime = time;
    previousLat = fix.lat;
    previousLon = fix.lon;
    // The stored fix has already moved on, so the next leg starts after the gap, while the turn
    // summed so far is kept.
    if (dt > maxFixInterval) {
        logPrintf(LOG_DEBUG, "WindCalc: Log interval %f s (> 10s), skipping", dt);
        return;
    }

    double northSpeed = std::sin((fix.lat - fixLat) * degToRad) * earthRadius / dt;
    double eastSpeed = std::sin((fix.lon - fixLon) * degToRad) * earthRadius * std::cos(fixLat * degToRad) / dt;
    // Clockwise from north, within -pi to pi.
    double track = std::atan2(eastSpeed, northSpeed);
    // The first leg turns from north: the track before it starts at 0.
    double change = track - previousTrack;
    // Takes the shorter way round: from 170 to -170 degrees is -340, which becomes a right turn of
    // 20.
    if (change > M_PI)
        change -= 2.0 * M_PI;
    else if (change < -M_PI)
        change += 2.0 * M_PI;
    double rate = turnRate.step(change / dt, dt);

    if (rate > turnRateThreshold) {
        if (!turningRight)
            logPrintf(LOG_DEBUG, "WindCalc: turning right");
        turningRight = true;
        turningLeft = false;
        addTurnSample(change, dt, northSpeed, eastSpeed);
    } else if (rate < -turnRateThreshold) {
        if (!turningLeft)
            logPrintf(LOG_DEBUG, "WindCalc: turning left");
        turningLeft = true;
        turningRight = false;
        addTurnSample(change, dt, northSpeed, eastSpeed);
    } else {
        startStraight();
    }
    previousTrack = track;
}

void WindCalc::startStraight()
{
    if (turningLeft || turningRight)
        logPrintf(LOG_DEBUG, "WindCalc: flying straight");
    turningLeft = turningRight = false;
    turnedAngle = 0;
    turnSeconds = 0;
    northSum = eastSum = 0;
    sampleCount = 0;
}

void WindCalc::addTurnSample(double change, double dt, double northSpeed, double eastSpeed)
{
    sampleCount += 1;
    // The absolute value lets left and right circles fill up alike.
    turnedAngle += std::fabs(change);
    northSum += northSpeed;
    eastSum += eastSpeed;
    turnSeconds += dt;
    if (turnedAngle > 2.0 * M_PI)
        finishTurn();
}

void WindCalc::finishTurn()
{
    turnedAngle -= 2.0 * M_PI; // the rest counts towards the next turn
    // Each leg counts equally, whatever its duration. There is at least one, as addTurnSample
    // counts before it calls this.
    BtkVec3d mean(northSum / sampleCount, eastSum / sampleCount, 0.0);
    logPrintf(LOG_DEBUG, "WindCalc: one turn done in %f seconds, wind %f,%f dir %f str %f from %d fixes", turnSeconds,
              mean.x, mean.y, directionDeg(mean), strength(mean), sampleCount);
    previousWind = targetWind;
    // With a target of 4 m/s and a mean of 8 the new target is 5. The first turn starts from zero,
    // so it brings in only a quarter of its mean.
    targetWind = BtkVec3d(0.75 * previousWind.x + 0.25 * mean.x, 0.75 * previousWind.y + 0.25 * mean.y, 0.0);
    logPrintf(LOG_DEBUG, "WindCalc: new wind is %f,%f dir %f str %f", targetWind.x, targetWind.y, directionDeg(wind),
              strength(wind));
    blendTimer = 0;
    sampleCount = 0;
    northSum = eastSum = 0;
    turnSeconds = 0;
}

void WindCalc::update(double dt)
{
    // Taken before the timer advances, so the first call after a turn still gives the previous
    // wind; at 5 s the new target weighs 0.25, and from 20 s on it counts fully.
    double a = blendTimer < blendTime ? blendTimer / blendTime : 1.0;
    blendTimer += dt;
    wind = BtkVec3d((1.0 - a) * previousWind.x + a * targetWind.x, (1.0 - a) * previousWind.y + a * targetWind.y, 0.0);
}
