/*
 * Computes distance and course from a position to a stored point and compares two points. Both
 * queries convert degrees to radians and pass the position first and this point second to one
 * great-circle routine, so the course leads towards the point. The comparison stops at the first
 * difference.
 */
#include "navdata/VntWaypoint.h"

#include "base/BtkGeodesy.h"

#include <cmath>
#include <iostream>

namespace {
constexpr double degToRad = M_PI / 180.0;
}

VntWaypoint::VntWaypoint(double latitude, double longitude, const std::string& name_, double elevation_)
    : lat(latitude), lon(longitude), elevation(elevation_), name(name_)
{
}

double VntWaypoint::distanceFrom(double latitude, double longitude) const
{
    double course = 0, distance = 0;
    greatCircleDistBearing(latitude * degToRad, longitude * degToRad, lat * degToRad, lon * degToRad, course,
                           distance);
    return distance;
}

// A routine course of 3/2 pi, 270 degrees, gives 90, due east; a course of 0 gives 360, not 0.
double VntWaypoint::bearingFrom(double latitude, double longitude, double& distance, double& bearing) const
{
    double course = 0;
    greatCircleDistBearing(latitude * degToRad, longitude * degToRad, lat * degToRad, lon * degToRad, course,
                           distance);
    // The shared routine gives 2 pi minus the true course.
    bearing = 360.0 - course / degToRad;
    return bearing;
}

bool VntWaypoint::equals(const VntWaypoint& other) const
{
    std::cerr << "wp1\n" << lat << " - " << other.lat << " = " << std::fabs(lat - other.lat) << "\n";
    // 1e-5 degrees is about 1.1 m of latitude; for the elevation below, the same number means 0.01
    // mm.
    if (std::fabs(lat - other.lat) > 1e-5)
        return false;
    std::cerr << "wp2\n";
    if (std::fabs(lon - other.lon) > 1e-5)
        return false;
    std::cerr << "wp3\n";
    if (std::fabs(elevation - other.elevation) > 1e-5)
        return false;
    std::cerr << "wp4\n";
    if (name != other.name)
        return false;
    std::cerr << "wp ok\n";
    return true;
}
