/*
 * Accepts live fixes on one thread and replays them on another. addFix filters what arrives and
 * appends it; update, holding fixLock, advances replayTime, moves cursor to the fix interval
 * containing it and lets the inherited replay steps place the aircraft. When the time lies outside
 * the usable fixes, cursor is held at the nearer end and active and noData mark the aircraft as
 * hidden.
 */
#include "aircraft/VntTrackingAircraft.h"

#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkLogger.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double checkWindow = 30.0;       // s: within it a fix must be reachable
constexpr double maximumSpeed = 138.8889;  // m/s, 500 km/h

} // namespace

VntTrackingAircraft::VntTrackingAircraft(const std::string& id) : VntScriptAircraft(id)
{
    cursor = -1;
    active = false;
}

VntTrackingAircraft::~VntTrackingAircraft() = default;

double VntTrackingAircraft::getLastFixTime() const
{
    return trackFixes.empty() ? 0.0 : std::floor(trackFixes.back().time);
}

void VntTrackingAircraft::addFix(double lat, double lon, double alt, double time)
{
    if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(alt) || !std::isfinite(time) ||
        std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0) {
        logPrintf(LOG_WARNING, "VntTrackingAircraft %s: fix %f, %f, %f at %f dropped: no position on the earth",
                  trackerId.c_str(), lat, lon, alt, time);
        return;
    }
    const VntRawFix raw{float(time), float(lat), float(lon), float(alt)};
    if (!trackFixes.empty()) {
        const VntTrackFix& newest = trackFixes.back();
        // Whole seconds decide: after a fix at 100.0 one at 100.9 is dropped and one at 101.2 goes
        // on. This also keeps dt above zero for the division below.
        if (std::trunc(double(raw.time)) <= newest.time)
            return;
        const double dt = double(raw.time) - newest.time;
        // After a longer gap the distance is not checked. Within it, 1500 m in 10 s is 150 m/s and
        // is dropped.
        if (dt < checkWindow) {
            const BtkVec3d from = cartesianOf(newest.lat, newest.lon, newest.alt);
            const BtkVec3d to = cartesianOf(raw.lat, raw.lon, raw.alt);
            if ((to - from).length() / dt > maximumSpeed) {
                std::fputs("addFix: BAD FIX detected, speed exceeding 500 km/h. \n", stderr);
                return;
            }
        }
    }
    appendFix(raw);
}

void VntTrackingAircraft::update(double dt, VntFlightContext* flight)
{
    BtkScopedLock hold(fixLock);
    if (label)
        label->update(dt / flight->timeFactor(), this);
    const int n = int(rawFixes.size());
    // cursor must lie in 1 to n - 3, with one fix before it and two after; below four fixes there
    // is no such place. replayTime does not advance here.
    if (n < 4) {
        active = false;
        noData = true;
        return;
    }
    if (cursor < 1)
        cursor = 1;
    replayTime += dt;
    const int newest = n - 3;
    if (cursor >= n - 2)
        cursor = newest;
    active = true;
    noData = false;
    auto outside = [this](int held) {
        cursor = held;
        active = false;
        noData = true;
    };
    // Several fixes may be passed in one step. Reaching the newest usable index counts as running
    // out of data.
    while (replayTime >= rawFixes[cursor + 1].time) {
        if (++cursor >= newest) {
            outside(newest);
            break;
        }
    }
    while (replayTime < rawFixes[cursor].time) {
        if (--cursor < 1) {
            outside(1);
            break;
        }
    }
    replayStep(dt, *flight);
    finishStep(dt, *flight, std::floor(replayTime - 1.0));
}
