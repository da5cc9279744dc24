// A thermal: a rising column of air from its base to its top whose centre line drifts with
// the layer wind, that fades in over its first minute and out over its last, and whose lift
// across its radius follows the shared thermal profile through its life. It may carry a
// cumulus cloud. Times are the simulation clock (ms of the simulated day).
#pragma once

#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "base/VntInterpTable2D.h"
#include "weather/VntAirmass.h"
#include "weather/VntAtmospherePainter.h"

#include <cstdint>
#include <vector>

class VntAtmosphere;
class VntCloudData;

// Aligned to cache lines: a query that rules a thermal out reads its box and the packed core
// behind it, the first lines of the object, and a thermal should not straddle one more.
class alignas(64) VntThermal : public VntAirmass
{
    // At most the cosine of any latitude in the box (0 when unknown): bounds the east
    // distance from below without a cosine per query.
    double cosBelow_ = 0.0;
    // The core again, packed beside the box so that a point far from it is ruled out
    // without reading the core: the altitudes of its points (m, floats), and per segment
    // the centre line (degrees from the box's south-west corner at the segment's lower
    // float altitude, and per metre up) with the inverse of the largest reach along it,
    // widened for the floats' rounding. No segments where the core has no such shape.
    struct FastSegment
    {
        float north, east;
        float northPerM, eastPerM;
        float inverseReachNorth, inverseReachEast;
    };
    static constexpr int kCorePoints = 6;
    float fastAltitudes_[kCorePoints] = {};
    int32_t fastSegments_ = 0;
    FastSegment fast_[kCorePoints - 1] = {};

public:
    // base (m above sea level); height, radius (m), strength (m/s), extra, life (s) and birth
    // (s of the simulated day, negative for now). The atmosphere gives the layer wind the
    // core drifts in; without one the core stands vertical.
    VntThermal(VntAtmosphere* atmosphere, double latitude, double longitude, double base, float height, float radius,
               float strength, float extra, float life, float birth);
    ~VntThermal() override;

    double verticalSpeed(double latitude, double longitude, double altitude) override;
    double turbulence(double latitude, double longitude, double altitude) override;
    // The strength (either sign) times the largest value of the shared profile: the fades
    // are at most 1.
    double highestLift() const override;
    // From the core's segments, each widened by the column's largest reach along it.
    bool reachAltitudes(double south, double west, double north, double east, double& lowest,
                        double& highest) const override;
    // From the stretch of the core between the two altitudes, widened by its largest reach
    // there, which is also the reach box.
    bool mayHoldIn(const VntLatLonBox& box, double lowest, double highest, VntLatLonBox& reach) const override;

    // Whether the thermal surely holds no lift or turbulence at the point: outside its box,
    // or beyond its reach by the packed core (unless exactDistanceOnly). Cheap and inline,
    // for the air query to skip it by without the core or a virtual call.
    bool ruledOut(double latitude, double longitude, double altitude) const
    {
        return !boxContains(latitude, longitude) || (!exactDistanceOnly && fastOutside(latitude, longitude, altitude));
    }

    // (latitude, longitude, altitude) of the centre line at the altitude.
    BtkVec3d getCorePosition(double altitude) const;
    // 0..1 at the altitude and the current time: 100 m fades at the base and the top, one
    // minute at the start and the end of the life.
    double fade(double altitude) const;
    // Opacity the thermal's cloud should have now: the one-minute fades of the life.
    double cloudFade() const;
    // Fades the cloud in and out; every thermal refresh calls it.
    void update();
    // Debug drawing of the core: a twisted ribbon with arrow heads, built once.
    void drawCore(const BtkVec3d& eye, VntAtmospherePainter& painter);

    bool hasCloud() const { return cloud.valid(); }
    double base() const { return core.empty() ? -9999.0 : core.front().z; }
    double top() const { return core.empty() ? -9999.0 : core.back().z; }
    // ms of the simulation clock, as the thermal reads it (held through one air query).
    static uint32_t now();
    // Longest birth time and life (s) the thermal keeps: as ms both fit an int32. Longer
    // ones are cut to it, a negative or NaN birth is "now" and such a life is none.
    static constexpr float maxTimeS = 2.0e6f;

    // What an air query reads comes first, next to the box, in as few cache lines as may be.
    std::vector<BtkVec3d> core; // (latitude, longitude, altitude) from base to top
    float radius = 0;           // m at the base
    float strength = 0;         // m/s
    int32_t birth = 0;          // ms of the simulation clock
    int32_t life = 0;           // ms
    float extra = 0;            // second strength value of the multiplayer messages
    BtkVec3d basePoint;         // earth-centred position of the first core point (m)
    // The cloud and the node that holds it in the cloud group; none until the clouds exist.
    // cloudData is the cloud's GL-free part, the same object as cloud.
    BtkRefPtr<BtkObject> cloud;
    BtkRefPtr<BtkObject> cloudTransform;
    VntCloudData* cloudData = nullptr;
    float cloudOpacity = 0;     // last opacity given to the cloud
    int32_t turningSense = 1;   // +1 or -1: the circling direction a pilot takes
    double cloudBase = 0;       // m, cloud-base altitude
    bool searchExcluded = false; // given up by a pilot; the searches skip it

    // Skip the cheap distance bound before the exact test: the reference the bound is
    // checked against (tests only).
    static bool exactDistanceOnly;

protected:
    double ageFraction() const;
    // Relative distance r from the core (1 at the widened edge) and fade f; false outside
    // the column or where it has faded to nothing.
    bool relativeRadius(double latitude, double longitude, double altitude, double& r, double& f) const;

private:
    // What the thermal's age gives at one instant (the clock's ms, with the birth and life
    // it was found for), kept for the further queries at that instant: an aircraft's panels
    // all ask at one.
    struct AgeAt
    {
        uint32_t now = 0;
        int32_t birth = 0, life = 0;
        bool valid = false;
        double cloudFade = 0.0, ageFraction = 0.0;
        VntInterpTable2D::Blend blend; // of the shared profile at the age fraction
    };
    const AgeAt& ageNow() const;
    // fade with the cloud's fade of now given.
    double fadeAt(double altitude, double cloudFadeNow) const;
    double cloudFadeAt(uint32_t time) const;
    double ageFractionAt(uint32_t time) const;
    mutable AgeAt ageAt_;

    void buildCoreShape();
    void buildFastCore();
    // Whether the point lies beyond the reach of the core at its altitude, by the packed
    // core; false where that cannot tell.
    bool fastOutside(double latitude, double longitude, double altitude) const
    {
        if (fastSegments_ != kCorePoints - 1 || !(altitude >= double(fastAltitudes_[0])) ||
            !(altitude <= double(fastAltitudes_[kCorePoints - 1])))
            return false;
        // The first segment whose top is at or above the altitude: the altitudes ascend.
        int i = 1;
        for (int j = 1; j < kCorePoints - 1; ++j)
            i += altitude > double(fastAltitudes_[j]);
        const FastSegment& s = fast_[i - 1];
        const double up = altitude - double(fastAltitudes_[i - 1]);
        const double north =
            (latitude - minLatitude - (double(s.north) + up * double(s.northPerM))) * double(s.inverseReachNorth);
        const double east =
            (longitude - minLongitude - (double(s.east) + up * double(s.eastPerM))) * double(s.inverseReachEast);
        return north * north + east * east > 1.0;
    }

    VntLocalShape coreShape_;
    bool coreShapeBuilt_ = false;
};
