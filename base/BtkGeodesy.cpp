/*
 * Solves great-circle problems on a sphere with three functions that share only the degree
 * conversions. The scales differ: one degree of arc is 111195 m in surfaceDistance but about 60 x
 * 1852 = 111120 m in the other two, so their distances do not match exactly.
 */
#include "base/BtkGeodesy.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double degToRad = M_PI / 180.0;
constexpr double radToDeg = 180.0 / M_PI;
} // namespace

double surfaceDistance(double lat1, double lon1, double lat2, double lon2)
{
    lat1 *= degToRad;
    lon1 *= degToRad;
    lat2 *= degToRad;
    lon2 *= degToRad;
    double c = std::cos(lat2) * std::cos(lat1) * std::cos(lon1 - lon2) + std::sin(lat2) * std::sin(lat1);
    // Rounding can push the cosine for coincident points just past 1, where acos gives NaN.
    if (c >= 1.0)
        return 0.0;
    return std::acos(std::max(-1.0, c)) * radToDeg * 111195.0;
}

void greatCircleDistBearing(double lat1, double lon1, double lat2, double lon2, double& course, double& distance)
{
    double sLat = std::sin((lat1 - lat2) / 2);
    double sLon = std::sin((lon1 - lon2) / 2);
    double d = 2 * std::asin(std::sqrt(sLat * sLat + std::cos(lat1) * std::cos(lat2) * sLon * sLon));
    if (d < 1e-13) {
        course = 0;
        distance = 0;
        return;
    }
    double a = (std::sin(lat2) - std::cos(d) * std::sin(lat1)) / (std::sin(d) * std::cos(lat1));
    double angle = std::acos(std::clamp(a, -1.0, 1.0));
    // acos cannot tell east from west, so the sign of the longitude difference decides: due east
    // along the equator gives an angle of 90 degrees and a course of 270.
    course = std::sin(lon2 - lon1) < 0 ? angle : 2 * M_PI - angle;
    distance = d * 3437.746770784939 * 1852.0;
}

double destinationPoint(double latitude, double longitude, double bearing, double distance, double& latitude2,
                        double& longitude2)
{
    double d = distance * 0.0005399568 * 0.0002908882086657216;
    double phi = latitude * degToRad, lambda = longitude * degToRad, theta = bearing * degToRad;
    double phi2 = std::asin(std::cos(phi) * std::sin(d) * std::cos(theta) + std::cos(d) * std::sin(phi));
    double lambda2 = lambda;
    // At a pole the division would blow up, so the start longitude is kept.
    if (std::fabs(std::cos(phi2)) >= 1e-9)
        lambda2 = lambda + std::asin(std::clamp(std::sin(theta) * std::sin(d) / std::cos(phi2), -1.0, 1.0));
    // Brings the longitude back into range: 181 degrees becomes -179.
    if (lambda2 > M_PI)
        lambda2 -= 2 * M_PI;
    else if (lambda2 < -M_PI)
        lambda2 += 2 * M_PI;
    latitude2 = phi2 * radToDeg;
    longitude2 = lambda2 * radToDeg;
    return latitude2;
}
