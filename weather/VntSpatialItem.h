// The part every item of the airmass quadtree has: a latitude/longitude bounding box and a
// kind bit set. Thermals, sinks and lee waves derive from it.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkVec3d.h"

#include <cmath>
#include <cstdint>

namespace Vnt {
// Degrees of arc per metre on the sphere of radius 6378000 m.
constexpr double degPerM = 360.0 / 40074155.889191404;
constexpr double earthRadius = 6378000.0; // m
constexpr double degToRad = 3.14159265358979323846 / 180.0;

// The earth-centred point (m) of a position in degrees at `altitude` m above the sphere.
inline BtkVec3d earthCentred(double latitude, double longitude, double altitude)
{
    const double r = earthRadius + altitude;
    const double lat = latitude * degToRad, lon = longitude * degToRad;
    return {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
}
} // namespace Vnt

// A latitude/longitude box (degrees), edges included.
struct VntLatLonBox
{
    double south, west, north, east;
    bool contains(double latitude, double longitude) const
    {
        return latitude >= south && latitude <= north && longitude >= west && longitude <= east;
    }
};

class VntSpatialItem : public BtkObject
{
public:
    enum Kind : int32_t { AIRMASS = 1, THERMAL = 2, SINK = 4, WAVE = 8 };

    // Widens the box to hold the point (degrees).
    void extendBox(double latitude, double longitude)
    {
        if (latitude < minLatitude) minLatitude = latitude;
        if (latitude > maxLatitude) maxLatitude = latitude;
        if (longitude < minLongitude) minLongitude = longitude;
        if (longitude > maxLongitude) maxLongitude = longitude;
    }
    // Edges included.
    bool boxContains(double latitude, double longitude) const
    {
        return latitude >= minLatitude && latitude <= maxLatitude && longitude >= minLongitude &&
               longitude <= maxLongitude;
    }
    bool boxOverlaps(double south, double west, double north, double east) const
    {
        return !(minLatitude > north || minLongitude > east || south > maxLatitude || west > maxLongitude);
    }

    // The altitudes (m) between which the item may hold a point of the box south..north,
    // west..east (degrees); false when it holds none there at any altitude. Everywhere it
    // does not hold a point it must answer as outside, which lets queries skip it.
    virtual bool reachAltitudes(double south, double west, double north, double east, double& lowest,
                                double& highest) const
    {
        (void)south, (void)west, (void)north, (void)east;
        lowest = -HUGE_VAL;
        highest = HUGE_VAL;
        return true;
    }

    // Whether the item may hold a point of the box between the altitudes lowest and highest
    // (m); false only where it holds none, so that it would answer as outside everywhere in
    // there. Where it may, reach is a box outside of which it holds no point between those
    // altitudes (at least its own box).
    virtual bool mayHoldIn(const VntLatLonBox& box, double lowest, double highest, VntLatLonBox& reach) const
    {
        reach = {minLatitude, minLongitude, maxLatitude, maxLongitude};
        double low = -HUGE_VAL, high = HUGE_VAL;
        if (!reachAltitudes(box.south, box.west, box.north, box.east, low, high) || low > high)
            return false;
        return !(low > highest || high < lowest);
    }

    double minLatitude = 9999.0, minLongitude = 9999.0;   // degrees, south-west corner
    double maxLatitude = -9999.0, maxLongitude = -9999.0; // degrees, north-east corner
    int32_t kind = 0; // bit set of Kind
    // Set by VntThermal: the air query may rule the item out inline (VntThermal::ruledOut)
    // before asking it.
    bool thermalColumn = false;
    // Set by VntSink: the air query may ask it inline (VntSink::sinksOnlyAt) whether it can
    // lift at an altitude.
    bool sinkCylinder = false;
};
