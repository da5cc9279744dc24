#include "weather/VntThermal.h"

#include "base/BtkRandom.h"
#include "weather/VntAirmassClock.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntCloudData.h"
#include "weather/VntLiftProfiles.h"

#include <algorithm>
#include <cmath>

uint32_t VntThermal::now()
{
    return VntAirmassClock::simulationMs();
}

VntThermal::VntThermal(VntAtmosphere* atmosphere, double latitude, double longitude, double base, float height,
                       float radiusM, float strengthMs, float extraValue, float lifeS, float birthS)
    : radius(radiusM), strength(strengthMs), extra(extraValue)
{
    kind = THERMAL | AIRMASS;
    thermalColumn = true;
    birth = !(birthS >= 0) ? int32_t(now()) : int32_t(std::min(birthS, maxTimeS) * 1000.0f);
    life = !(lifeS > 0) ? 0 : int32_t(std::min(lifeS, maxTimeS) * 1000.0f);
    turningSense = (Btk::rand() & 1) ? -1 : 1;
    basePoint = Vnt::earthCentred(latitude, longitude, base);

    // Five segments; each point rises by a segment and drifts for the time the air takes to
    // climb it at three quarters of the layer wind.
    const double segment = height / 5.0;
    const double cosLatitude = std::cos(latitude * Vnt::degToRad);
    BtkVec3d point(latitude, longitude, base);
    core.push_back(point);
    for (int i = 0; i < 5; ++i) {
        const double mid = i * segment + segment / 2.0;
        BtkVec3d direction;
        double wind = 0.0;
        if (atmosphere)
            atmosphere->getLayerWind(mid, direction, wind);
        wind *= 0.75;
        double climbFraction = 1.0;
        if (mid < 100.0)
            climbFraction = mid / 100.0;
        else if (mid > height - 100.0)
            climbFraction = std::max(0.0, (height - mid) / 100.0);
        const double climb = strength * climbFraction;
        if (climb > 1e-6) {
            const double t = segment / climb;
            point.z += segment;
            point.x += direction.x * wind * t * Vnt::degPerM;
            point.y += direction.y * wind * t * Vnt::degPerM / cosLatitude;
        }
        extendBox(point.x, point.y);
        core.push_back(point);
    }
    const double margin = 2.0 * radius * Vnt::degPerM;
    minLatitude -= margin;
    maxLatitude += margin;
    minLongitude -= margin / cosLatitude;
    maxLongitude += margin / cosLatitude;
    const double farthest = std::max(std::fabs(minLatitude), std::fabs(maxLatitude));
    cosBelow_ = farthest < 89.0 ? std::max(0.0, std::cos(farthest * Vnt::degToRad) - 1e-12) : 0.0;
    buildFastCore();
}

namespace {
// A float no greater than the value.
float floatBelow(double value)
{
    const float f = float(value);
    return double(f) > value ? std::nextafter(f, -HUGE_VALF) : f;
}
} // namespace

void VntThermal::buildFastCore()
{
    fastSegments_ = 0;
    const double k = Vnt::degToRad;
    // The bound of reachAltitudes, under its conditions, at altitudes where a float holds
    // a centimetre.
    if (core.size() != size_t(kCorePoints) || radius <= 0.0f || !(cosBelow_ > 0.0) ||
        !((maxLatitude - minLatitude) * k < 0.1) || !((maxLongitude - minLongitude) * k < 0.1))
        return;
    BtkVec3d slopes[kCorePoints - 1]; // degrees per metre up
    for (int i = 1; i < kCorePoints; ++i) {
        const BtkVec3d& a = core[size_t(i) - 1];
        const BtkVec3d& b = core[size_t(i)];
        const double span = b.z - a.z;
        if (!(std::fabs(a.z) < 60000.0 && std::fabs(b.z) < 60000.0) || !(span >= 0.0) ||
            (!(span > 0.0) && (a.x != b.x || a.y != b.y)))
            return;
        slopes[i - 1] = span > 0.0 ? BtkVec3d((b.x - a.x) / span, (b.y - a.y) / span, 0.0) : BtkVec3d();
        if (!std::isfinite(slopes[i - 1].x) || !std::isfinite(slopes[i - 1].y))
            return;
    }
    for (int i = 0; i < kCorePoints; ++i)
        fastAltitudes_[i] = float(core[size_t(i)].z);
    // The float altitudes lie within half a centimetre of the core's: at an altitude
    // between two of them the core is on that segment, or up to a centimetre onto the next,
    // where it bends away by the change of drift over that centimetre.
    constexpr double slack = 0.01; // m
    constexpr double floatEpsilon = 1.0 / (1 << 23); // twice a float's rounding
    for (int i = 1; i < kCorePoints; ++i) {
        const BtkVec3d& a = core[size_t(i) - 1];
        const BtkVec3d& b = core[size_t(i)];
        const double reach = radius * (1.0 + (b.z + slack - base()) / 5000.0);
        const double rad = Vnt::earthRadius + a.z - slack;
        if (!(rad > 0.0) || !std::isfinite(reach))
            return;
        const BtkVec3d& slope = slopes[i - 1];
        const BtkVec3d& before = i > 1 ? slopes[i - 2] : slope;
        const BtkVec3d& after = i < kCorePoints - 1 ? slopes[i] : slope;
        // As in reachAltitudes: a point farther than 1.01 times the reach as an angle at
        // the segment's lower radius (the latitude cosine at its smallest in the box) is
        // farther than the reach, since both it and the core lie in the box.
        const double reachNorth = 1.01 * std::max(0.0, reach) / (rad * k);
        const double reachEast = reachNorth / cosBelow_;
        FastSegment& segment = fast_[i - 1];
        const double up = double(fastAltitudes_[i - 1]) - a.z;
        segment.north = float(a.x + up * slope.x - minLatitude);
        segment.east = float(a.y + up * slope.y - minLongitude);
        segment.northPerM = float(slope.x);
        segment.eastPerM = float(slope.y);
        const double span = double(fastAltitudes_[i]) - double(fastAltitudes_[i - 1]) + slack;
        auto inverse = [&](double distance, double change, float offset, double perM) {
            const double widened = (distance + change * slack + std::fabs(double(offset)) * floatEpsilon +
                                    std::fabs(perM) * span * floatEpsilon + 1e-9) *
                                   (1.0 + 1e-6);
            return widened > 0.0 && std::isfinite(widened) ? floatBelow(1.0 / widened) : 0.0f;
        };
        segment.inverseReachNorth = inverse(reachNorth, std::fabs(slope.x - before.x) + std::fabs(slope.x - after.x),
                                            segment.north, slope.x);
        segment.inverseReachEast = inverse(reachEast, std::fabs(slope.y - before.y) + std::fabs(slope.y - after.y),
                                           segment.east, slope.y);
        if (!std::isfinite(segment.north) || !std::isfinite(segment.east) || !std::isfinite(segment.northPerM) ||
            !std::isfinite(segment.eastPerM))
            return;
    }
    fastSegments_ = kCorePoints - 1;
}

VntThermal::~VntThermal() = default;

bool VntThermal::exactDistanceOnly = false;

namespace {
// The core's point at the altitude on its segment from point i - 1 up to point i; the
// base point below the core.
inline BtkVec3d coreOnSegment(const std::vector<BtkVec3d>& core, size_t i, double altitude)
{
    const BtkVec3d& lower = core[i - 1];
    if (altitude < lower.z)
        return core.front();
    const double span = core[i].z - lower.z;
    if (span <= 0.0)
        return lower;
    const double t = (altitude - lower.z) / span;
    return lower + (core[i] - lower) * t;
}

// The segment of a packed core (its altitudes ascend) that holds an altitude within the
// core's: the first point at or above it follows every point below it, as a walk up the
// core finds it.
template <size_t points>
inline size_t packedSegment(const std::vector<BtkVec3d>& core, double altitude)
{
    size_t i = 1;
    for (size_t j = 1; j < points - 1; ++j)
        i += core[j].z < altitude;
    return i;
}
} // namespace

BtkVec3d VntThermal::getCorePosition(double altitude) const
{
    if (core.empty())
        return {};
    if (fastSegments_ == kCorePoints - 1 && altitude <= core.back().z)
        return coreOnSegment(core, packedSegment<kCorePoints>(core, altitude), altitude);
    for (size_t i = 1; i < core.size(); ++i)
        if (altitude <= core[i].z)
            return coreOnSegment(core, i, altitude);
    return core.back();
}

double VntThermal::fade(double altitude) const
{
    return core.empty() ? 0.0 : fadeAt(altitude, ageNow().cloudFade);
}

double VntThermal::fadeAt(double altitude, double cloudFadeNow) const
{
    if (core.empty())
        return 0.0;
    const double h = altitude - base();
    const double height = top() - base();
    if (h < 0.0 || h > height)
        return 0.0;
    double f = h < 100.0 ? h / 100.0 : 1.0;
    if (h > height - 100.0)
        f *= (height - h) / 100.0;
    return f * cloudFadeNow;
}

double VntThermal::cloudFade() const
{
    return cloudFadeAt(now());
}

const VntThermal::AgeAt& VntThermal::ageNow() const
{
    const uint32_t time = now();
    if (!ageAt_.valid || ageAt_.now != time || ageAt_.birth != birth || ageAt_.life != life) {
        ageAt_.now = time;
        ageAt_.birth = birth;
        ageAt_.life = life;
        ageAt_.cloudFade = cloudFadeAt(time);
        ageAt_.ageFraction = ageFractionAt(time);
        ageAt_.blend = Vnt::thermalProfile().blendAt(ageAt_.ageFraction);
        ageAt_.valid = true;
    }
    return ageAt_;
}

double VntThermal::cloudFadeAt(uint32_t time) const
{
    const double remaining = double(int64_t(birth) + life - int64_t(time)) / 1000.0; // s
    if (remaining < 0.0)
        return 0.0;
    // A birth in the future counts as a very great age (unsigned difference).
    const double age = double(uint32_t(time - uint32_t(birth))) / 1000.0; // s
    double f = age < 60.0 ? age / 60.0 : 1.0;
    if (remaining < 60.0)
        f *= remaining / 60.0;
    return f;
}

void VntThermal::update()
{
    if (!cloudTransform)
        return;
    cloudOpacity = float(cloudFade());
    // setOpacity flags the impostors only when the opacity changed.
    if (cloudData)
        cloudData->setOpacity(cloudOpacity);
}

double VntThermal::ageFraction() const
{
    return ageNow().ageFraction;
}

double VntThermal::ageFractionAt(uint32_t time) const
{
    if (life <= 0)
        return 1.0;
    const uint32_t age = time - uint32_t(birth);
    return std::min(1.0, double(age) / double(uint32_t(life)));
}

// The cheap tests first (box, then altitude range), then the distance to the core as a
// fraction of the radius, which widens by a fifth per 1000 m. False outside the column.
bool VntThermal::relativeRadius(double latitude, double longitude, double altitude, double& r, double& f) const
{
    const BtkVec3d* const points = core.data();
    const size_t count = core.size();
    if (!boxContains(latitude, longitude) || count == 0 || altitude < points[0].z || altitude > points[count - 1].z ||
        radius <= 0.0f)
        return false;
    // As getCorePosition finds it, without its checks: the altitude is within the core's.
    const BtkVec3d c = fastSegments_ == kCorePoints - 1
                           ? coreOnSegment(core, packedSegment<kCorePoints>(core, altitude), altitude)
                           : getCorePosition(altitude);
    const double rad = altitude + Vnt::earthRadius;
    const double reach = radius * (1.0 + (altitude - points[0].z) / 5000.0);
    {
        // Most points in the box lie well outside the column: a lower bound of the
        // distance (sin x >= x - x^3 / 6) rules them out before the sines, with a margin
        // far above the rounding, so only points the exact test would refuse are refused.
        const double a = std::fabs(latitude - c.x) * Vnt::degToRad, b = std::fabs(longitude - c.y) * Vnt::degToRad;
        const double north = std::max(0.0, a - a * a * a / 6.0) * rad;
        const double east = std::max(0.0, b - b * b * b / 6.0) * rad * cosBelow_;
        const double limit = reach * (1.0 + 1e-9);
        if (!exactDistanceOnly && reach > 0.0 && north * north + east * east > limit * limit)
            return false;
    }
    const double east = std::sin(std::fabs(longitude - c.y) * Vnt::degToRad) * rad *
                        std::cos((c.x + latitude) * 0.5 * Vnt::degToRad);
    const double north = std::sin(std::fabs(latitude - c.x) * Vnt::degToRad) * rad;
    const double d = std::sqrt(east * east + north * north);
    r = d / reach;
    if (r > 1.0)
        return false;
    // Also brings the age of now in ageAt_ up to date.
    f = fadeAt(altitude, ageNow().cloudFade);
    return f != 0.0;
}

double VntThermal::verticalSpeed(double latitude, double longitude, double altitude)
{
    double r = 0.0, f = 0.0;
    if (!relativeRadius(latitude, longitude, altitude, r, f))
        return 0.0;
    return strength * f * Vnt::thermalProfile().lookup(ageAt_.blend, r); // of now, by relativeRadius
}

double VntThermal::turbulence(double latitude, double longitude, double altitude)
{
    double r = 0.0, f = 0.0;
    if (!relativeRadius(latitude, longitude, altitude, r, f))
        return 0.0;
    VntInterpTable2D& profile = Vnt::thermalProfile();
    const double a = ageFraction();
    return std::fabs(profile.lookup(a, r + 0.1) - profile.lookup(a, std::fabs(r - 0.1))) / 0.2 * strength * f;
}

double VntThermal::highestLift() const
{
    // The shared profile is built once and never changes.
    static const double largest = Vnt::largestProfileValue(Vnt::thermalProfile());
    return largest < HUGE_VAL ? std::fabs(double(strength)) * largest : HUGE_VAL;
}

bool VntThermal::reachAltitudes(double south, double west, double north, double east, double& lowest,
                                double& highest) const
{
    lowest = -HUGE_VAL;
    highest = HUGE_VAL;
    if (core.empty() || radius <= 0.0f)
        return false; // holds no point
    if (core.size() < 2)
        return true;
    // The bound below needs a small box (every angle under 0.1 rad) and a latitude cosine.
    const double k = Vnt::degToRad;
    if (!(cosBelow_ > 0.0) || !((maxLatitude - minLatitude) * k < 0.1) || !((maxLongitude - minLongitude) * k < 0.1))
        return true;
    // At an altitude in a segment the core lies in the box of the segment's ends. A point
    // farther from that box than 1.01 times the segment's largest reach (as an angle at the
    // segment's lower radius; the latitude cosine at its smallest in the box) is farther
    // than the reach: sin x >= 0.998 x for x < 0.1.
    bool reaches = false;
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (size_t i = 1; i < core.size(); ++i) {
        const BtkVec3d& a = core[i - 1];
        const BtkVec3d& b = core[i];
        const double reach = radius * (1.0 + (std::max(a.z, b.z) - base()) / 5000.0);
        const double rad = Vnt::earthRadius + std::min(a.z, b.z);
        if (!(rad > 0.0) || !std::isfinite(reach))
            return true;
        const double dLatitude = 1.01 * std::max(0.0, reach) / (rad * k), dLongitude = dLatitude / cosBelow_;
        if (std::min(a.x, b.x) - dLatitude > north || std::max(a.x, b.x) + dLatitude < south ||
            std::min(a.y, b.y) - dLongitude > east || std::max(a.y, b.y) + dLongitude < west)
            continue;
        double from = std::min(a.z, b.z), to = std::max(a.z, b.z);
        // Up the segment the core runs straight from end to end: only over part of it does
        // it pass within that distance of the box (a leaning column crosses most boxes in a
        // few hundred metres). Widened by a metre, far beyond the rounding of the core's
        // position at an altitude.
        const double span = b.z - a.z;
        if (span > 1.0 && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y)) {
            double s0 = 0.0, s1 = 1.0; // the fraction of the way up the segment
            auto clip = [&s0, &s1](double start, double change, double below, double above) {
                if (!(std::fabs(change) > 1e-12))
                    return; // the bound of the segment's box, as before
                double enter = (below - start) / change, leave = (above - start) / change;
                if (change < 0.0)
                    std::swap(enter, leave);
                s0 = std::max(s0, enter);
                s1 = std::min(s1, leave);
            };
            clip(a.x, b.x - a.x, south - dLatitude, north + dLatitude);
            clip(a.y, b.y - a.y, west - dLongitude, east + dLongitude);
            if (s0 > s1 + 1e-6)
                continue;
            from = std::max(from, a.z + s0 * span - 1.0);
            to = std::min(to, a.z + s1 * span + 1.0);
        }
        reaches = true;
        low = std::min(low, from);
        high = std::max(high, to);
    }
    lowest = low;
    highest = high;
    return reaches;
}

bool VntThermal::mayHoldIn(const VntLatLonBox& box, double lowest, double highest, VntLatLonBox& reach) const
{
    reach = {minLatitude, minLongitude, maxLatitude, maxLongitude};
    if (core.empty() || radius <= 0.0f)
        return false; // holds no point
    const double k = Vnt::degToRad;
    if (core.size() < 2 || !(cosBelow_ > 0.0) || !((maxLatitude - minLatitude) * k < 0.1) ||
        !((maxLongitude - minLongitude) * k < 0.1) || !(lowest <= highest))
        return true;
    const double low = std::max(lowest, base()), high = std::min(highest, top());
    if (low > high)
        return false; // the column ends below or starts above
    // Between the two altitudes the core runs along its polyline: its box is that of the
    // stretch's ends and the polyline points in between. A point farther from it than 1.01
    // times the largest reach there (as in reachAltitudes) is farther than the reach.
    const double reachM = radius * (1.0 + (high - base()) / 5000.0);
    const double rad = Vnt::earthRadius + low;
    if (!(rad > 0.0) || !std::isfinite(reachM))
        return true;
    const BtkVec3d from = getCorePosition(low), to = getCorePosition(high);
    double coreSouth = std::min(from.x, to.x), coreNorth = std::max(from.x, to.x);
    double coreWest = std::min(from.y, to.y), coreEast = std::max(from.y, to.y);
    for (const BtkVec3d& point : core) {
        if (point.z >= low && point.z <= high) {
            coreSouth = std::min(coreSouth, point.x);
            coreNorth = std::max(coreNorth, point.x);
            coreWest = std::min(coreWest, point.y);
            coreEast = std::max(coreEast, point.y);
        }
    }
    const double dLatitude = 1.01 * std::max(0.0, reachM) / (rad * k), dLongitude = dLatitude / cosBelow_;
    reach = {coreSouth - dLatitude, coreWest - dLongitude, coreNorth + dLatitude, coreEast + dLongitude};
    return !(reach.south > box.north || reach.north < box.south || reach.west > box.east || reach.east < box.west);
}

void VntThermal::buildCoreShape()
{
    coreShapeBuilt_ = true;
    const BtkVec3d& origin = core.front();
    const double scale = Vnt::earthRadius * Vnt::degToRad;
    const double cosLatitude = std::cos(origin.x * Vnt::degToRad);
    auto local = [&](double altitude) {
        const BtkVec3d c = getCorePosition(altitude);
        return BtkVec3d((c.x - origin.x) * scale, cosLatitude * (c.y - origin.y) * scale, -(altitude - origin.z));
    };
    auto twist = [&](double altitude, double width) {
        const double phi = (altitude - origin.z) * M_PI / 700.0;
        return BtkVec3d(width * std::sin(phi), width * std::cos(phi), 0.0);
    };
    for (double l = base(); l < top() - 200.0; l += 400.0) {
        std::vector<BtkVec3d> strip;
        for (int k = 0; k <= 10; ++k) {
            const double m = l + 20.0 * k;
            strip.push_back(local(m) + twist(m, 25.0));
            strip.push_back(local(m) - twist(m, 25.0));
        }
        coreShape_.strips.push_back(strip);
        const double head = l + 200.0;
        coreShape_.triangles.push_back(local(head) + twist(head, 50.0));
        coreShape_.triangles.push_back(local(head) - twist(head, 50.0));
        coreShape_.triangles.push_back(local(l + 250.0));
    }
}

void VntThermal::drawCore(const BtkVec3d& eye, VntAtmospherePainter& painter)
{
    if (strength < 1.0f || core.empty())
        return;
    if (!coreShapeBuilt_)
        buildCoreShape();
    static const float colour[4] = {1.0f, 0.0f, 0.0f, 0.4f};
    painter.drawLocalShape(basePoint - eye, core.front().x, core.front().y, colour, coreShape_);
}
