// A named point on the earth (turn point, airfield, mountain top) with the two geometric
// queries that the task rules, the pilots and the navigation instruments ask of it.
#pragma once

#include "base/BtkRefPtr.h"
#include "navdata/VntWaypointAction.h"

#include <cstdint>
#include <string>
#include <vector>

class VntWaypoint
{
public:
    // Codes of `flags`, set by the ".cup" reader from the file's style number.
    enum Flags { AIRFIELD = 1, OUTLANDING = 2, BRIDGE = 3, MOUNTAIN = 9 };

    VntWaypoint() = default;
    VntWaypoint(double latitude, double longitude, const std::string& name, double elevation);
    VntWaypoint(const VntWaypoint&) = default;
    VntWaypoint(VntWaypoint&&) noexcept = default;
    VntWaypoint& operator=(const VntWaypoint&) = default;
    VntWaypoint& operator=(VntWaypoint&&) noexcept = default;
    ~VntWaypoint() = default;

    // Great-circle distance (m) from (latitude, longitude) in degrees to this point.
    double distanceFrom(double latitude, double longitude) const;
    // Fills the distance (m) and the initial course (degrees clockwise from true north,
    // 0 to 360) from the position to this point and returns the course; 360 with
    // distance 0 at the point itself.
    double bearingFrom(double latitude, double longitude, double& distance, double& bearing) const;

    // Same place (within 1e-5 in degrees and metres) and the same name; index, flags and
    // description are not compared. Traces its steps on standard error.
    bool equals(const VntWaypoint& other) const;

    int32_t index = -1;
    double lat = -999;      // degrees, north positive; -999 unset
    double lon = -999;      // degrees, east positive; -999 unset
    double elevation = 0;   // m above sea level
    // Optional targets for pilots flying through the point; each valid only when its flag is set.
    double heading = 0;     // degrees
    bool hasHeading = false;
    double altitude = 0;    // m
    bool hasAltitude = false;
    double speed = 0;       // m/s
    bool hasSpeed = false;
    int32_t flags = 0;
    std::string name;       // UTF-8
    std::string description;
    std::vector<BtkRefPtr<VntWaypointAction>> actions;
};
