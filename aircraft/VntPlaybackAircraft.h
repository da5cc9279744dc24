// An aircraft moved along a recorded path rather than by physics: the raw fixes as they
// were recorded, the smoothed track made from them (raw fixes with points on blended
// circular arcs between them) and the position at any moment by the same interpolation.
// The IGC replay and the live-tracking aircraft derive from it; it has no step of its own.
#pragma once

#include "aircraft/VntAircraft.h"
#include "base/BtkVec3d.h"

#include <cstdint>
#include <string>
#include <vector>

// One recorded point; single precision keeps about half a metre of position.
struct VntRawFix
{
    float time = 0; // s of the day on the simulation clock
    float lat = 0;  // deg, north positive
    float lon = 0;  // deg, east positive
    float alt = 0;  // m above sea level
};

class VntPlaybackAircraft : public VntAircraft
{
public:
    explicit VntPlaybackAircraft(const std::string& aircraftId);
    ~VntPlaybackAircraft() override;

    // Appends the fix and extends trackFixes; with subdivisions above 1 the track runs one
    // raw fix behind, as a segment needs a neighbour on each side.
    void appendFix(const VntRawFix& raw);
    // Index i of the raw segment [i, i + 1] holding time, searched from hint (a valid
    // index): 0 before the first fix, n - 2 after the last, -1 without fixes.
    int findSegment(double time, int hint) const;
    void updateCursor() { cursor = findSegment(replayTime, cursor); }
    // Smoothed position (deg, deg, m) and earth-centred point (m) at time; false in the
    // first and last raw interval, where a neighbour is missing.
    bool positionAt(double time, BtkVec3d& geo, BtkVec3d& cartesian) const;
    // The path between p1 and p2 at time: near p1 the circle through p0, p1, p2, near p2
    // the circle through p1, p2, p3, blended. False outside [p1, p2] or for equal times.
    static bool arcInterpolate(double time, const VntRawFix& p0, const VntRawFix& p1, const VntRawFix& p2,
                               const VntRawFix& p3, BtkVec3d& geo, BtkVec3d& cartesian);
    // Earth-centred point (m) of a fix on the sphere of radius 6378000 m.
    static BtkVec3d cartesianOf(double lat, double lon, double alt);
    double rawStartTime() const { return rawFixes.empty() ? 0.0 : rawFixes.front().time; }
    double rawEndTime() const { return rawFixes.empty() ? 0.0 : rawFixes.back().time; }

    bool isSimulated() const override { return false; }

    std::vector<VntRawFix> rawFixes;
    double replayTime = 0.0; // s of the day shown
    int32_t cursor = 0;      // first raw fix of the segment holding replayTime
    int32_t subdivisions = 0; // track intervals per raw interval; 0 or 1 for none
};
