// What covers the demo scenery's ground, shared by the generators of its tile textures,
// tile models and forest, so that trees stand where the pictures show wood and houses
// where they show roofs. Positions are km east and north of the south-west corner.
//   valley floor: meadows and a patchwork of fields, a river east of the valley axis
//                 ending in a lake in the north, two villages, the airfield
//   flanks:       closed forest, broken by clearings and sunny pastures
//   steep ground: scree, then rock; above the tree line alpine grass and rock
#pragma once

#include "DemoTerrainShape.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace demo_cover {

using namespace demo_shape;

enum class Cover : uint8_t { Meadow, Field, Forest, Scree, Rock, Alpine, Water, Village, Airfield };

// The grass runway: 800 m by 40 m along the valley, centred on the airfield.
constexpr double kRunwayLengthM = 800.0, kRunwayWidthM = 40.0;
// The mown field around the runway and its hangar row (m from the airfield centre).
constexpr double kAirfieldHalfWidthM = 190.0, kAirfieldHalfLengthM = 520.0;

constexpr double kRiverHalfWidthKm = 0.018;

struct Village
{
    double x, y;       // km, the crossing in its middle
    double headingDeg; // of its main street
};
inline const std::vector<Village>& villages()
{
    static const std::vector<Village> list = {{valleyAxisKm(4.2) - 0.5, 4.2, 8.0},
                                              {valleyAxisKm(17.5) - 0.45, 17.5, -6.0}};
    return list;
}
constexpr double kVillageRadiusKm = 0.32;

// The ground's height (m), slope (rise over run) and how far it faces south (-1 north
// .. 1 south), from differences 20 m apart.
struct Ground
{
    double height = 0, slope = 0, facingSouth = 0;
};
inline Ground groundAt(double x, double y)
{
    const double d = 0.02; // km
    double hx = (groundHeight(x + d, y) - groundHeight(x - d, y)) / (2000.0 * d);
    double hy = (groundHeight(x, y + d) - groundHeight(x, y - d)) / (2000.0 * d);
    Ground g;
    g.height = groundHeight(x, y);
    g.slope = std::hypot(hx, hy);
    g.facingSouth = g.slope > 1e-6 ? hy / g.slope : 0.0; // rising northwards: facing south
    return g;
}

inline bool inVillage(double x, double y)
{
    for (const Village& v : villages()) {
        double dx = x - v.x, dy = (y - v.y) * 1.3; // drawn out along the valley
        if (dx * dx + dy * dy < kVillageRadiusKm * kVillageRadiusKm)
            return true;
    }
    return false;
}

// Metres east and north of the airfield centre.
inline double airfieldEastM(double x) { return (x - airfieldX()) * 1000.0; }
inline double airfieldNorthM(double y) { return (y - kAirfieldY) * 1000.0; }
inline bool onAirfield(double x, double y)
{
    return std::fabs(airfieldEastM(x) - 60.0) < kAirfieldHalfWidthM && std::fabs(airfieldNorthM(y)) < kAirfieldHalfLengthM;
}

inline bool isWater(double x, double y)
{
    return std::fabs(x - riverAxisKm(y)) < kRiverHalfWidthKm * (1.0 + 0.3 * std::sin(y * 3.1)) || lakeShape(x, y) < 1.0;
}

// The ground's cover, with the ground already sampled.
inline Cover coverAt(double x, double y, const Ground& g)
{
    if (isWater(x, y))
        return Cover::Water;
    if (onAirfield(x, y))
        return Cover::Airfield;
    if (inVillage(x, y))
        return Cover::Village;
    // Trees along the river's banks, broken here and there.
    const double large = perlinNoise2(x * 0.7 + 4.1, y * 0.7 + 0.3);
    if (std::fabs(x - riverAxisKm(y)) < 0.035 && perlinNoise2(y * 4.0, 0.5) > -0.25)
        return Cover::Forest;
    const double small = perlinNoise2(x * 2.9 + 7.7, y * 2.9 + 3.1);
    const double treeLine = 1480.0 + 90.0 * g.facingSouth + 60.0 * small;
    if (g.slope > 0.85 + 0.1 * small || g.height > treeLine + 170.0 + 80.0 * large)
        return Cover::Rock;
    if (g.slope > 0.62 + 0.1 * small)
        return Cover::Scree;
    if (g.height > treeLine)
        return Cover::Alpine;
    // The floor: fields and meadows with a few small woods.
    const double fromValley = std::fabs(x - valleyAxisKm(y));
    if (fromValley < 1.8 + 0.6 * large)
        return small > 0.5 ? Cover::Forest : (large + 0.4 * small > -0.3 ? Cover::Field : Cover::Meadow);
    // Gentle low hills: farmland, pastures and woods in turn, the sunny side more open.
    if (g.slope < 0.22 && g.height < 1100.0 && 0.8 * large + 0.5 * small > 0.1 - 0.3 * g.facingSouth)
        return Cover::Meadow;
    // Steeper flanks: closed forest with the odd clearing.
    if (small + 0.6 * large < -0.55)
        return Cover::Meadow;
    return Cover::Forest;
}

inline Cover coverAt(double x, double y) { return coverAt(x, y, groundAt(x, y)); }

// A building of the demo scenery: where, which way, what.
struct Building
{
    double x, y;       // km
    double headingDeg; // of the model's x axis, clockwise from north
    const char* model;
};

// Small integer hash for stable jitter.
inline double hashUnit(int a, int b, int c)
{
    uint32_t h = uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ uint32_t(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xffffff) / double(0x1000000);
}

// The houses along the two streets of each village (one church each), and the
// airfield's hangars and clubhouse.
inline std::vector<Building> buildings()
{
    std::vector<Building> list;
    int villageIndex = 0;
    for (const Village& v : villages()) {
        const double a = v.headingDeg * kDegToRad;
        const double alongX = std::sin(a), alongY = std::cos(a); // main street direction
        auto place = [&](double along, double across, double heading, const char* model) {
            list.push_back({v.x + (along * alongX + across * alongY) / 1000.0,
                            v.y + (along * alongY - across * alongX) / 1000.0, heading, model});
        };
        place(8.0, -26.0, v.headingDeg, "church.gng");
        for (int street = 0; street < 2; ++street)
            for (int k = -7; k <= 7; ++k)
                for (int side : {-1, 1}) {
                    if (std::abs(k) <= 1 && street == 1)
                        continue; // the crossing
                    if (hashUnit(villageIndex, street * 100 + k, side) < 0.18)
                        continue; // a garden or a yard
                    double along = k * 34.0 + 8.0 * (hashUnit(k, side, street) - 0.5);
                    double across = side * (17.0 + 6.0 * hashUnit(side, k, villageIndex));
                    double heading = v.headingDeg + (street ? 0.0 : 90.0) + 6.0 * (hashUnit(k, k, side) - 0.5);
                    if (street == 0)
                        place(along, across, heading, "house.gng");
                    else if (std::fabs(along) < 170.0)
                        place(across, along, heading + 90.0, "house.gng");
                }
        ++villageIndex;
    }
    auto atAirfield = [&](double eastM, double northM, double heading, const char* model) {
        list.push_back({airfieldX() + eastM / 1000.0, kAirfieldY + northM / 1000.0, heading, model});
    };
    // Doors facing the runway (the hangar's door is in its -x wall).
    atAirfield(150.0, -100.0, 90.0, "hangar.gng");
    atAirfield(150.0, -128.0, 90.0, "hangar.gng");
    atAirfield(140.0, -55.0, 0.0, "house.gng");
    return list;
}

} // namespace demo_cover
