// The shape of the demo scenery's ground, shared by the generators that write its terrain
// and its tile textures: the grid's placement and the height (m) of every point, a
// valley running north-south with the airfield on its floor and a ridge east of it.
#pragma once

#include "base/BtkNoise.h"

#include <algorithm>
#include <cmath>

namespace demo_shape {

constexpr double kEarthRadius = 6378000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kMetresPerDegree = 2.0 * kPi * kEarthRadius / 360.0;

constexpr double kLat0 = 47.0, kLon0 = 10.0;   // degrees
constexpr double kDlat = 0.009, kDlon = 0.0132; // degrees per cell
constexpr int kLevels = 6;                       // tile levels of the grid
constexpr int kCells = 1 << (kLevels - 1);       // cells a side
constexpr double kAirfieldY = 10.0;              // km north of the south edge

// Local plane of the scenery (km east and north of the south-west corner).
inline double eastKm(double lon) { return (lon - kLon0) * std::cos((kLat0 + kCells * kDlat * 0.5) * kDegToRad) * kMetresPerDegree / 1000.0; }
inline double northKm(double lat) { return (lat - kLat0) * kMetresPerDegree / 1000.0; }

inline double valleyAxisKm(double y) { return 11.0 + 1.5 * std::sin(y / 7.0); }
inline double ridgeAxisKm(double y) { return 23.0 + 1.0 * std::sin(y / 5.0 + 1.0); }

inline double smoothStep(double edge0, double edge1, double x)
{
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Ground elevation (m) without the airfield's levelling.
inline double naturalHeight(double x, double y)
{
    double floor = 480.0 + 4.0 * y;
    double across = (x - valleyAxisKm(y)) / 4.0;
    double h = floor + 350.0 * (1.0 - std::exp(-across * across));
    double crest = 1400.0 + 250.0 * std::sin(y / 6.0);
    double ridge = (x - ridgeAxisKm(y)) / 2.2;
    h += (crest - 700.0) * std::exp(-ridge * ridge);
    // Hills and detail fade out on the valley floor.
    double rough = smoothStep(1.0, 4.0, std::fabs(x - valleyAxisKm(y)));
    h += rough * (160.0 * perlinNoise2(x / 3.1 + 0.37, y / 3.1 + 0.11) + 40.0 * perlinNoise2(x * 1.3 + 5.1, y * 1.3 + 2.7));
    h += 8.0 * perlinNoise2(x * 5.0 + 9.3, y * 5.0 + 1.9);
    return h;
}

inline double airfieldX() { return valleyAxisKm(kAirfieldY); }

// The river east of the valley axis, and the lake it ends in at the valley's north end.
inline double riverAxisKm(double y) { return valleyAxisKm(y) + 0.6 + 0.3 * std::sin(y / 1.6 + 0.7); }
constexpr double kLakeY = 27.0;
inline double lakeX() { return riverAxisKm(kLakeY); }
inline double lakeShape(double x, double y) // below 1 inside the shore
{
    double dx = (x - lakeX()) / 0.45, dy = (y - kLakeY) / 0.9;
    return dx * dx + dy * dy;
}

inline double groundHeight(double x, double y)
{
    static const double airfieldElevation = std::round(naturalHeight(airfieldX(), kAirfieldY));
    static const double lakeLevel = std::round(naturalHeight(lakeX(), kLakeY)) - 1.0;
    double dx = x - airfieldX(), dy = y - kAirfieldY;
    double blend = smoothStep(0.8, 1.6, std::sqrt(dx * dx + dy * dy));
    double h = airfieldElevation + blend * (naturalHeight(x, y) - airfieldElevation);
    // The lake lies level; the river runs in a shallow bed.
    h += (1.0 - smoothStep(1.0, 1.8, lakeShape(x, y))) * (lakeLevel - h);
    h -= 3.0 * (1.0 - smoothStep(0.02, 0.12, std::fabs(x - riverAxisKm(y))));
    return h;
}

} // namespace demo_shape
