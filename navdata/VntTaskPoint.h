// A turn point of a task: a waypoint with its observation zone. The zone is a cylinder
// (oz 0), a start or finish line (oz 2: the half-disc within 90 degrees of angle1) or a
// sector of half-angle angle2 around angle1 (any other oz). angle1 is the bearing from a
// position inside the zone towards the centre.
#pragma once

#include "navdata/VntWaypoint.h"

#include <cstdint>

class VntTaskPoint : public VntWaypoint
{
public:
    enum ZoneType { CYLINDER = 0, SECTOR = 1, LINE = 2 };

    VntTaskPoint() = default;
    explicit VntTaskPoint(const VntWaypoint& waypoint) : VntWaypoint(waypoint) {}

    // Whether a position (degrees, m above sea level) lies inside the zone.
    bool isInside(double latitude, double longitude, double altitudeM) const;

    // Equal waypoint parts and zones; angle1 counts only when a point is not auto-oriented.
    // Traces its steps on standard error.
    bool equals(const VntTaskPoint& other) const;

    double radius = 500;         // m
    double angle1 = 0;           // degrees, zone direction
    double angle2 = 180;         // degrees, half-angle of a sector
    double maxAltitude = 99999;  // m; higher positions are never inside
    int32_t autoOrient = 1;      // 1: angle1 follows the legs (set by whoever builds the task)
    int32_t oz = CYLINDER;
};
