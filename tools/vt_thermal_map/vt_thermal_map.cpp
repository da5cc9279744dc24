// Writer of the demo scenery's thermal map ("terrain.thm"): how readily each patch of ground
// starts thermals. The atmosphere multiplies the value by how squarely the ground faces the
// sun, so the map says what the ground is, not where the sun stands.
//
// Usage: vt_thermal_map <output file>
//
// The layout is the one vt_terrain_gen builds (keep the two in step): a 32 x 32 km square
// from 47.0 N, 10.0 E; the valley floor with its fields and the airfield along
// x = 11 + 1.5 sin(y / 7) km, the ridge crest along x = 23 + sin(y / 5 + 1) km (x east, y
// north of the south-west corner). Values:
//   fields on the valley floor       0.80   dry, open ground heats first
//   the airfield                     0.90
//   the ridge's west flank and crest 0.95   faces the afternoon sun; the crest releases
//   the ridge's east (lee) flank     0.35   shaded in the afternoon, forested
//   the valley's west side           0.60   faces the morning sun
//   elsewhere (wooded hills)         0.45
#include "weather/VntThermalMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kMetresPerDegree = 2.0 * kPi * 6378000.0 / 360.0;
constexpr double kLat0 = 47.0, kLon0 = 10.0;       // south-west corner, degrees
constexpr double kLatSpan = 32 * 0.009, kLonSpan = 32 * 0.0132; // degrees
constexpr double kAirfieldY = 10.0;                // km north of the south edge
constexpr int kCells = 256;                        // map cells a side (about 125 m)

double valleyAxisKm(double y) { return 11.0 + 1.5 * std::sin(y / 7.0); }
double ridgeAxisKm(double y) { return 23.0 + 1.0 * std::sin(y / 5.0 + 1.0); }

double smoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A band of value `inside` from `from` to `to` km across, blended over `blend` km.
double band(double x, double from, double to, double blend)
{
    return smoothStep(from - blend, from, x) * (1.0 - smoothStep(to, to + blend, x));
}

double mix(double base, double value, double weight)
{
    return base + (value - base) * weight;
}

// Thermal readiness 0..1 at x km east and y km north of the south-west corner.
double readiness(double x, double y)
{
    double value = 0.45;
    const double valley = valleyAxisKm(y), ridge = ridgeAxisKm(y);
    value = mix(value, 0.60, band(x, valley - 5.0, valley - 2.0, 0.8)); // west side, morning sun
    value = mix(value, 0.80, band(x, valley - 2.0, valley + 2.0, 0.5)); // fields on the floor
    value = mix(value, 0.95, band(x, ridge - 3.0, ridge + 0.2, 0.6));   // sunny flank and crest
    value = mix(value, 0.35, band(x, ridge + 0.6, ridge + 4.0, 0.5));   // lee flank
    const double dx = x - valleyAxisKm(kAirfieldY), dy = y - kAirfieldY;
    value = mix(value, 0.90, 1.0 - smoothStep(0.8, 1.4, std::sqrt(dx * dx + dy * dy)));
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vt_thermal_map <output file>\n");
        return 2;
    }
    VntThermalMap map;
    map.swLatitude = kLat0;
    map.swLongitude = kLon0;
    map.neLatitude = kLat0 + kLatSpan;
    map.neLongitude = kLon0 + kLonSpan;
    map.columns = map.rows = kCells;
    map.data.resize(size_t(kCells) * kCells);
    const double kmEastPerDegree = std::cos((kLat0 + kLatSpan * 0.5) * kDegToRad) * kMetresPerDegree / 1000.0;
    for (int row = 0; row < kCells; ++row) {
        const double y = (row + 0.5) * kLatSpan / kCells * kMetresPerDegree / 1000.0;
        for (int column = 0; column < kCells; ++column) {
            const double x = (column + 0.5) * kLonSpan / kCells * kmEastPerDegree;
            map.data[size_t(row) * kCells + column] = uint8_t(std::lround(readiness(x, y) * 255.0));
        }
    }
    if (!map.write(argv[1])) {
        std::fprintf(stderr, "vt_thermal_map: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
