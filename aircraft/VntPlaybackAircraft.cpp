/*
 * Keeps recorded fixes and rebuilds a curved path between them. A segment is bent by blending two
 * arcs, one that also passes through the fix before it and one through the fix after it. appendFix
 * uses this to fill the track as fixes arrive, and positionAt uses it for a given time, starting
 * its search at cursor. Fixes must be appended in time order, because the search walks along them.
 */
#include "aircraft/VntPlaybackAircraft.h"

#include "base/BtkMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double sphereRadius = 6378000.0; // m
constexpr double degToRad = M_PI / 180.0;
constexpr double minInterval = 1e-9; // s

VntTrackFix trackFixOf(double time, double lat, double lon, double alt)
{
    VntTrackFix fix;
    fix.time = float(time);
    fix.lat = lat;
    fix.lon = lon;
    fix.alt = alt;
    fix.flags = 0;
    return fix;
}

// v rotated by angle (rad) about the unit axis.
BtkVec3d rotated(const BtkVec3d& v, const BtkVec3d& axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    return {(x * x * k + c) * v.x + (x * y * k - z * s) * v.y + (x * z * k + y * s) * v.z,
            (x * y * k + z * s) * v.x + (y * y * k + c) * v.y + (y * z * k - x * s) * v.z,
            (x * z * k - y * s) * v.x + (y * z * k + x * s) * v.y + (z * z * k + c) * v.z};
}

// The point at fraction s of the arc from `from` to `to` on the circle through a, b, c
// (one of which is `from`, one `to`); the straight segment when no circle exists.
BtkVec3d arcPoint(const BtkVec3d& a, const BtkVec3d& b, const BtkVec3d& c, const BtkVec3d& from, const BtkVec3d& to,
                  double s)
{
    BtkVec3d centre;
    if (circumcenter(a, b, c, centre)) {
        const BtkVec3d u = from - centre, v = to - centre;
        const double lengths = u.length() * v.length();
        BtkVec3d axis = u.cross(v);
        const double axisLength = axis.length();
        // Parallel arms span no plane and so give no axis to turn about; the straight segment is
        // used then.
        if (lengths > 0.0 && axisLength > 0.0) {
            // Rounding can push the ratio just past 1, where acos would return NaN.
            const double theta = std::acos(std::clamp(u.dot(v) / lengths, -1.0, 1.0));
            axis = axis / axisLength;
            return centre + rotated(u, axis, s * theta);
        }
    }
    return from + (to - from) * s;
}

} // namespace

VntPlaybackAircraft::VntPlaybackAircraft(const std::string& id) : VntAircraft(id) {}

VntPlaybackAircraft::~VntPlaybackAircraft()
{
    rawFixes.clear();
}

BtkVec3d VntPlaybackAircraft::cartesianOf(double lat, double lon, double alt)
{
    const double r = sphereRadius + alt, la = lat * degToRad, lo = lon * degToRad;
    return {r * std::cos(la) * std::cos(lo), r * std::cos(la) * std::sin(lo), r * std::sin(la)};
}

void VntPlaybackAircraft::appendFix(const VntRawFix& raw)
{
    rawFixes.push_back(raw);
    if (subdivisions <= 1) {
        trackFixes.push_back(trackFixOf(raw.time, raw.lat, raw.lon, raw.alt));
        return;
    }
    const size_t n = rawFixes.size();
    // A segment needs a neighbour on both sides, so the track trails the newest fix by one: the
    // fourth fix brings the points between the second and third, then the third itself.
    if (n < 4)
        return;
    const VntRawFix &p0 = rawFixes[n - 4], &p1 = rawFixes[n - 3], &p2 = rawFixes[n - 2], &p3 = rawFixes[n - 1];
    const double dt = double(p2.time) - double(p1.time);
    if (dt > minInterval) {
        // With 4 subdivisions between 10 s and 14 s the points fall at 11, 12 and 13 s. The end
        // fix is added after the loop, even when the interval is too short to divide.
        for (int i = 1; i < subdivisions; ++i) {
            const double t = p1.time + i * dt / subdivisions;
            BtkVec3d geo, cartesian;
            if (arcInterpolate(t, p0, p1, p2, p3, geo, cartesian))
                trackFixes.push_back(trackFixOf(t, geo.x, geo.y, geo.z));
        }
    }
    trackFixes.push_back(trackFixOf(p2.time, p2.lat, p2.lon, p2.alt));
}

int VntPlaybackAircraft::findSegment(double time, int hint) const
{
    const int n = int(rawFixes.size());
    if (n == 0)
        return -1;
    // A hint on the last fix starts on the last segment, so the answer is always one.
    int i = std::clamp(hint, 0, std::max(n - 2, 0));
    // Walks forward from the hint, then back if that overshot. With fixes at 0, 10, 20 and 30 s
    // and a time of 15 s, hints 0 and 2 both end at segment 1. A time before the first fix gives
    // 0.
    while (i < n - 2 && rawFixes[i + 1].time <= time)
        ++i;
    while (rawFixes[i].time > time) {
        if (--i < 0)
            return 0;
    }
    return i;
}

bool VntPlaybackAircraft::positionAt(double time, BtkVec3d& geo, BtkVec3d& cartesian) const
{
    const int n = int(rawFixes.size());
    const int i = findSegment(time, cursor);
    // Fails on the first and last segments, which lack an outer neighbour, and on an empty record,
    // where the index is -1.
    if (i - 1 < 0 || i + 2 > n - 1)
        return false;
    return arcInterpolate(time, rawFixes[i - 1], rawFixes[i], rawFixes[i + 1], rawFixes[i + 2], geo, cartesian);
}

bool VntPlaybackAircraft::arcInterpolate(double time, const VntRawFix& p0, const VntRawFix& p1, const VntRawFix& p2,
                                         const VntRawFix& p3, BtkVec3d& geo, BtkVec3d& cartesian)
{
    const double span = double(p2.time) - double(p1.time);
    // Rejects duplicate and backward times before they reach the division.
    if (span < minInterval)
        return false;
    const double s = (time - p1.time) / span;
    if (s < 0.0 || s > 1.0)
        return false;
    // Working relative to p1 keeps the circle arithmetic on small numbers; o is then p1 itself.
    const BtkVec3d origin = cartesianOf(p1.lat, p1.lon, p1.alt);
    const BtkVec3d a = cartesianOf(p0.lat, p0.lon, p0.alt) - origin;
    const BtkVec3d o;
    const BtkVec3d b = cartesianOf(p2.lat, p2.lon, p2.alt) - origin;
    const BtkVec3d c = cartesianOf(p3.lat, p3.lon, p3.alt) - origin;
    const BtkVec3d q1 = arcPoint(a, o, b, o, b, s);
    const BtkVec3d q2 = arcPoint(o, b, c, o, b, s);
    // Both arcs meet the two end fixes, so the blend does too. At s = 1 it follows the second arc
    // alone, the same circle the next segment starts on, so the direction carries over without a
    // kink.
    const BtkVec3d q = q1 * (1.0 - s) + q2 * s + origin;
    cartesian = q;
    const double r = q.length();
    // Undoes cartesianOf, so it has to use the same sphere radius; acos gives the angle from the
    // pole, hence 90 minus it.
    geo = {90.0 - std::acos(q.z / r) / degToRad, std::atan2(q.y, q.x) / degToRad, r - sphereRadius};
    return true;
}
