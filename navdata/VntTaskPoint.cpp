/*
 * Tests a position against a turn point's zone and compares two turn points. The zone test rejects
 * by height first; a cylinder then needs a distance alone, other shapes also the course to the
 * centre. The comparison begins with the base class's and stops at the first difference.
 */
#include "navdata/VntTaskPoint.h"

#include <cmath>
#include <iostream>

bool VntTaskPoint::isInside(double latitude, double longitude, double altitudeM) const
{
    if (altitudeM > maxAltitude)
        return false;
    if (oz == CYLINDER)
        return distanceFrom(latitude, longitude) < radius;
    double halfAngle = oz == LINE ? 90.0 : angle2;
    double distance = 0, bearing = 0;
    bearingFrom(latitude, longitude, distance, bearing);
    if (distance > radius)
        return false;
    // Wraps the difference across north: bearing 350 and angle1 10 give 340, which becomes -20.
    double difference = std::remainder(bearing - angle1, 360.0); // -180 .. 180
    return std::fabs(difference) < halfAngle;
}

bool VntTaskPoint::equals(const VntTaskPoint& other) const
{
    std::cerr << "tp1\n";
    if (!VntWaypoint::equals(other))
        return false;
    std::cerr << "tp2\n";
    if (std::fabs(radius - other.radius) > 1e-6)
        return false;
    // Skipped only when both points are auto-oriented; a mixed pair fails at autoOrient at the
    // latest.
    if (!autoOrient || !other.autoOrient) {
        std::cerr << "tp3\n";
        if (std::fabs(angle1 - other.angle1) > 1e-6)
            return false;
    }
    std::cerr << "tp4\n";
    if (std::fabs(angle2 - other.angle2) > 1e-6)
        return false;
    std::cerr << "tp5\n";
    if (std::fabs(maxAltitude - other.maxAltitude) > 1e-6)
        return false;
    std::cerr << "tp6\n";
    if (autoOrient != other.autoOrient)
        return false;
    std::cerr << "tp7\n";
    if (oz != other.oz)
        return false;
    std::cerr << "ok\n";
    return true;
}
