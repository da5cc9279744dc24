// The field of thermals and sinks around the aircraft: placement, refresh and searches.
#include "weather/VntAtmosphere.h"

#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "base/BtkMath.h"
#include "base/BtkRandom.h"
#include "base/BtkSimContext.h"
#include "base/BtkTimer.h"
#include "weather/VntCloudData.h"
#include "weather/VntCloudHost.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

// u: uniform in [0, 1] from the process-wide generator, single precision.
float uniform()
{
    // The remainder runs from 0 to 32767, so both ends can come up. Callers test p > uniform()
    // strictly: a p of zero or less never passes, and a p of 1 fails only on a draw of exactly 1.
    return float(Btk::rand() % 32768) / 32767.0f;
}

float uniform(float low, float high)
{
    return low + (high - low) * uniform();
}

// value + G x spread x value, drawn again until it reaches the minimum. A mean that cannot
// reach it (a zero or negative setting) must not hang the flight: after a hundred draws the
// minimum is taken.
double normalAtLeast(double mean, double spread, double minimum)
{
    for (int i = 0; i < 100; ++i) {
        // The spread is a fraction of the mean: 500 with 0.4 scatters by 200 for each unit of
        // gaussRandom. A mean of zero yields zero on every draw, so only the loop's limit ends it.
        const double value = mean + gaussRandom() * spread * mean;
        if (value >= minimum)
            return value;
    }
    return minimum;
}

// Degrees clockwise from north in [0, 360).
double wrapBearing(double degrees)
{
    // fmod keeps the sign of its argument: -90 stays -90 and becomes 270, while 450 becomes 90.
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

// True when the bearing lies strictly inside the sector from..to (clockwise), also when the
// sector runs across north; a sector of 360 degrees or more holds every bearing.
bool inSector(double bearing, double from, double to)
{
    // This must come before the wrapping: -9999..9999 would otherwise shrink to the sector
    // 81..279.
    if (to - from >= 360.0)
        return true;
    // A sector across north wraps to a start above its end: for 350..10, bearing 355 passes the
    // first half of the last test and 5 the second.
    const double start = wrapBearing(from), end = wrapBearing(to);
    if (start <= end)
        return start < bearing && bearing < end;
    return bearing > start || bearing < end;
}

// Great-circle distance (m) and true bearing (degrees) from the point to the thermal's core.
void distanceAndBearing(double latitude, double longitude, const BtkVec3d& core, double& distance, double& bearing)
{
    double course = 0.0;
    // The core holds latitude in x and longitude in y, both in degrees, while the call works in
    // radians. Its course is turned round by 360 - course to count clockwise, and wrapBearing
    // brings a result of 360 back to 0.
    greatCircleDistBearing(latitude * Vnt::degToRad, longitude * Vnt::degToRad, core.x * Vnt::degToRad,
                           core.y * Vnt::degToRad, course, distance);
    bearing = wrapBearing(360.0 - course / Vnt::degToRad);
}

} // namespace

void VntAtmosphere::randomPoint(double latitude, double longitude, double& pointLatitude, double& pointLongitude) const
{
    // Draws of 0 and 1 land on the two edges of the box, centre minus and centre plus the
    // half-width.
    pointLatitude = 2.0 * uniform() * thermalAreaLatitude + latitude - thermalAreaLatitude;
    pointLongitude = 2.0 * uniform() * thermalAreaLongitude + longitude - thermalAreaLongitude;
}

// Besides the score, this leaves the query filled at the point; creatThermal relies on that and
// does not fill it again. Without terrain the 0.5 gives thermals and sinks even odds, since
// refreshSinks tests 1 - p.
double VntAtmosphere::thermalProbability(double latitude, double longitude, VntSurfaceQuery& query)
{
    if (!terrain_->querySurface(latitude, longitude, query))
        return 0.5;
    // Slopes facing the sun score higher; ground facing away never starts a thermal.
    return thermalMap.lookup(latitude, longitude) * terrain_->getNormal(query).dot(sunDirection);
}

// Walks at most 50 steps, accepting a point only if the ground there is no lower than the height
// reached so far. The in-out values are those of the last accepted point, whereas the query has
// been refilled for the last point tried, which may lie one step further.
void VntAtmosphere::climbSlope(double& latitude, double& longitude, double& height, VntTerrainSurface& terrain,
                               VntSurfaceQuery& query, double azimuth)
{
    double step = 50.0; // m
    const double course = azimuth * Vnt::degToRad;
    for (int i = 0; i < 50; ++i) {
        // One step along the great circle, one nautical mile per arc minute.
        const double delta = step * 0.0005399568 * 0.0002908882086657216;
        const double lat1 = latitude * Vnt::degToRad, lon1 = longitude * Vnt::degToRad;
        const double lat2 = std::asin(std::cos(lat1) * std::sin(delta) * std::cos(course) +
                                      std::cos(delta) * std::sin(lat1));
        double lon2 = lon1;
        // At a pole the cosine goes to zero and the division would blow up, so the longitude is
        // kept.
        if (std::fabs(std::cos(lat2)) >= 1e-9)
            lon2 = lon1 + std::asin(std::sin(course) * std::sin(delta) / std::cos(lat2));
        // Brings the longitude back into -180..180 degrees after a step over the date line.
        lon2 = std::remainder(lon2, 2.0 * M_PI);
        const double nextLatitude = lat2 / Vnt::degToRad, nextLongitude = lon2 / Vnt::degToRad;
        if (!terrain.querySurface(nextLatitude, nextLongitude, query))
            break;
        const double ground = query.elevation;
        // The normal's z is negative upwards, so level ground gives acos(1) = 0 degrees. The clamp
        // stops a rounding error just beyond 1 from turning the angle into NaN.
        const double slope = std::acos(std::clamp(-terrain.getNormal(query).z, -1.0, 1.0)) / Vnt::degToRad;
        // From placeTrigger the height starts 5 m above the ground, so the first step has to gain
        // at least 5 m: from ground at 300 m it needs 305 m. After that the height is the bare
        // ground and level steps are accepted too.
        if (height > ground)
            break; // the ground no longer rises
        height = ground;
        latitude = nextLatitude;
        longitude = nextLongitude;
        // Steeper ground lengthens the next step, 30 degrees giving 75 m; at 5 degrees or less the
        // previous step length stays.
        if (slope > 5.0)
            step = slope * 2.5;
    }
}

bool VntAtmosphere::placeTrigger(double& latitude, double& longitude, double& base, VntTerrainSurface& terrain,
                                 VntSurfaceQuery& query, bool fillQuery)
{
    if (fillQuery && !terrain.querySurface(latitude, longitude, query))
        return false;
    base = query.elevation + 5.0;
    const BtkVec3d normal = terrain.getNormal(query);
    if (std::acos(std::clamp(-normal.z, -1.0, 1.0)) > 5.0 * Vnt::degToRad) {
        // The horizontal part of the normal points downhill, so the opposite bearing is uphill. On
        // a south-facing slope x is negative and y zero: atan2 gives 180, and adding 180 wraps to
        // 0, north.
        const double uphill = wrapBearing(std::atan2(normal.y, normal.x) / Vnt::degToRad + 180.0);
        climbSlope(latitude, longitude, base, terrain, query, uphill);
    }
    return true;
}

// Expects the query already filled at the point, as thermalProbability leaves it. Position and
// base may move uphill before the thermal is sized, so the height is worked out from the moved
// base.
VntThermal* VntAtmosphere::creatThermal(double latitude, double longitude, VntSurfaceQuery& query)
{
    double base = 0.0;
    placeTrigger(latitude, longitude, base, *terrain_, query, false);
    const double life = uniform(float(thermalLifeMin), float(thermalLifeMax));
    const double radius = normalAtLeast(thermalRadius, 0.4, 150.0);
    const double strength = normalAtLeast(thermalStrength, 0.2, 1.0);
    const double extra = uniform(0.0f, float(thermalStrength));
    // The ceiling is an altitude, so a higher trigger makes a shorter column: base 600 under a
    // ceiling of 2100 gives 1500 m. A mean tile elevation of 500 m then adds 100 m. A missing tile
    // costs only this addition, not the thermal.
    double height = thermalCeiling - base;
    float meanElevation = 0.0f;
    if (terrain_->tileMeanElevation(query, meanElevation))
        height += 0.2 * meanElevation; // higher over high ground
    else
        logWarning() << "creatThermal: No tile found at (" << latitude << ", " << longitude << ")";
    return addThermal(latitude, longitude, base, height, radius, strength, extra, life, -1.0);
}

VntThermal* VntAtmosphere::addThermal(double latitude, double longitude, double base, double height, double radius,
                                      double strength, double extra, double life, double birth)
{
    if (!airmassTree_)
        return nullptr;
    // Capped before the cloud is worked out, so the cumulus takes its size and height from the
    // limited values.
    radius = std::min(radius, maxThermalRadiusM);
    height = std::min(height, maxThermalHeightM);
    VntThermal* thermal = new VntThermal(this, latitude, longitude, base, float(height), float(radius),
                                         float(strength), float(extra), float(life), float(birth));
    // Height above the base at which the cloud sits.
    const double cloudHeight = height - (thermalCeiling - cumulusBase);
    // Only the stronger thermals carry a cumulus (all of them at probability 1); it starts
    // invisible and the thermal fades it in.
    if (cloudGroup_ && strength / thermalStrength > 2.0 * (1.0 - cumulusProbability) && cumulusProbability > 0.0 &&
        cloudHeight > 200.0) {
        // With the defaults the strength must exceed 2 x (1 - 0.5) = 1 times thermalStrength, that
        // is 5 m/s. A height of 1500 m puts the cloud 1500 - (2100 - 1800) = 1200 m above the
        // base.
        const BtkVec3d point = thermal->getCorePosition(base + cloudHeight);
        VntCloudHandle cumulus;
        if (cloudGroup_->createCumulus(radius, point.x, point.y, point.z, cumulus)) {
            cumulus.data->setOpacity(0.0f);
            thermal->cloud = cumulus.cloud;
            thermal->cloudTransform = cumulus.holder;
            thermal->cloudData = cumulus.data;
        }
    }
    thermal->cloudBase = base + cloudHeight;
    // The list holds the counted reference, while the tree is handed the plain pointer. A thermal
    // must therefore leave the tree before its list entry goes.
    thermals.push_back(thermal);
    airmassTree_->root->insert(thermal);
    return thermal;
}

VntSink* VntAtmosphere::createSink(double latitude, double longitude)
{
    if (!airmassTree_)
        return nullptr;
    // The sink column reaches from 5 m above the ground to 4000 m above that. Its life is drawn
    // from the thermals' range, so initThermals' temporary minimum applies here as well.
    const double base = terrain_->getElevation(latitude, longitude, 5.0f) + 5.0;
    const float life = uniform(float(thermalLifeMin), float(thermalLifeMax));
    const float radius = uniform(float(minSinkRadius), float(maxSinkRadius));
    const double strength = sinkStrength + gaussRandom() * 0.4 * sinkStrength;
    VntSink* sink = new VntSink(latitude, longitude, base, base + 4000.0, radius, float(strength), life);
    sinks.push_back(sink);
    airmassTree_->root->insert(sink);
    return sink;
}

// Takes the thermal out of the cloud group and the tree but not out of the list. The caller drops
// the list entry afterwards, as that reference keeps the object alive during this call.
void VntAtmosphere::removeThermal(VntThermal* thermal)
{
    if (cloudGroup_ && thermal->cloudTransform)
        cloudGroup_->removeCloud(thermal->cloudTransform.get());
    airmassTree_->root->remove(thermal);
}

void VntAtmosphere::refreshThermals(double latitude, double longitude)
{
    if (!airmassTree_)
        return;
    const int64_t now = VntThermal::now();
    size_t kept = 0;
    for (size_t i = 0; i < thermals.size(); ++i) {
        VntThermal* thermal = thermals[i].get();
        // Birth is in seconds of the day. After midnight now is smaller than the births of the
        // evening before, and those thermals are removed rather than kept for almost a day. The
        // 64-bit sum cannot overflow.
        if (now > int64_t(thermal->birth) + thermal->life || now < thermal->birth) {
            removeThermal(thermal);
            continue;
        }
        thermal->update();
        // Survivors close up towards the front in their old order; the test avoids moving an entry
        // onto itself. The resize below then releases what is left at the end.
        if (kept != i)
            thermals[kept] = std::move(thermals[i]);
        ++kept;
    }
    thermals.resize(kept);

    if (BtkSimContext::current().isMultiplayer())
        return; // the server places the thermals
    VntSurfaceQuery query;
    query.maximumError = 20.0f;
    const int64_t target = int64_t(maxThermals * timeOfDayFactor);
    // Two tries for each missing thermal, since many points fail the probability test: 990 alive
    // of 1000 gives 20 tries. With the field full or over target the number is zero or negative
    // and the loop does not run.
    const int64_t tries = (target - int64_t(thermals.size())) * 2;
    for (int64_t i = 0; i < tries && int64_t(thermals.size()) < target; ++i) {
        double pointLatitude, pointLongitude;
        randomPoint(latitude, longitude, pointLatitude, pointLongitude);
        // Without placeholders, a flight near the terrain's edge would crowd the whole target onto
        // the part of the area that has ground.
        if (!bounds_.contains(pointLatitude, pointLongitude)) {
            // A placeholder off the terrain: no lift, but it counts towards the target.
            VntThermal* placeholder = new VntThermal(this, pointLatitude, pointLongitude, 0.0, 0.0f, 0.0f, 0.0f, 0.0f,
                                                     uniform(float(thermalLifeMin), float(thermalLifeMax)), -1.0f);
            thermals.push_back(placeholder);
            airmassTree_->root->insert(placeholder);
            continue;
        }
        if (thermalProbability(pointLatitude, pointLongitude, query) > uniform())
            creatThermal(pointLatitude, pointLongitude, query);
    }
}

void VntAtmosphere::refreshSinks(double latitude, double longitude)
{
    if (!airmassTree_)
        return;
    const double now = VntSink::timeOfDayMs();
    const double scale = BtkSimContext::current().timeScale();
    int removed = 0;
    size_t kept = 0;
    for (size_t i = 0; i < sinks.size(); ++i) {
        VntSink* sink = sinks[i].get();
        // Life counts simulated seconds and age clock milliseconds: a life of 600 s at time scale
        // 2 ends after 300000 ms.
        if (sink->ageMs(now) > std::trunc(sink->life * 1000.0 / scale)) {
            airmassTree_->root->remove(sink);
            ++removed;
            continue;
        }
        if (kept != i)
            sinks[kept] = std::move(sinks[i]);
        ++kept;
    }
    sinks.resize(kept);

    if (BtkSimContext::current().isMultiplayer())
        return;
    VntSurfaceQuery query;
    query.maximumError = 20.0f;
    // Replacement is tied to the sinks that just expired: three removed allow six tries, and a
    // step without removals creates none, even below maxSinks.
    for (int i = 0; i < 2 * removed && int64_t(sinks.size()) < maxSinks; ++i) {
        double pointLatitude, pointLongitude;
        randomPoint(latitude, longitude, pointLatitude, pointLongitude);
        if (!bounds_.contains(pointLatitude, pointLongitude))
            continue;
        // Sinks are likelier where thermals are unlikely.
        if (1.0 - thermalProbability(pointLatitude, pointLongitude, query) > uniform())
            createSink(pointLatitude, pointLongitude);
    }
}

void VntAtmosphere::initThermals(double latitude, double longitude)
{
    const int64_t n = int64_t(maxThermals * timeOfDayFactor);
    std::fprintf(stderr, "initializing thermals (%lld):", static_cast<long long>(n));
    VntSurfaceQuery query;
    query.maximumError = 5.0f;
    // A minimum of zero mixes short lives into the first field. The member is shared with
    // creatThermal and createSink, so it must be put back on every way out of this function.
    const int32_t savedLifeMin = thermalLifeMin;
    thermalLifeMin = 0;

    // Nothing stops this loop at n thermals; the number made follows from the probability, about n
    // where it averages 0.5.
    for (int64_t i = 0; i < 2 * n; ++i) {
        double pointLatitude, pointLongitude;
        randomPoint(latitude, longitude, pointLatitude, pointLongitude);
        if (!bounds_.contains(pointLatitude, pointLongitude))
            continue;
        if (!(thermalProbability(pointLatitude, pointLongitude, query) > uniform()))
            continue;
        VntThermal* thermal = creatThermal(pointLatitude, pointLongitude, query);
        if (!thermal)
            continue;
        // The field starts with thermals of every age.
        thermal->birth -= int32_t(uniform() * float(thermal->life));
        // Updated after its birth was moved back, so that its state fits the new age: a life of
        // 1200 s and a draw of 0.25 make it 300 s old.
        thermal->update();
        if (thermals.size() % 100 == 0)
            std::fputc('.', stderr);
    }

    for (int64_t i = 0; i < 2 * int64_t(maxSinks) && int64_t(sinks.size()) < maxSinks; ++i) {
        double pointLatitude, pointLongitude;
        randomPoint(latitude, longitude, pointLatitude, pointLongitude);
        if (!bounds_.contains(pointLatitude, pointLongitude))
            continue;
        double p = 0.5;
        if (terrain_->querySurface(pointLatitude, pointLongitude, query))
            p = thermalMap.lookup(pointLatitude, pointLongitude) * terrain_->getNormal(query).dot(sunDirection);
        // The order matters: a sink is created only if the draw passes, and the count for the
        // progress dot is read after it was added.
        if (1.0 - p > uniform() && createSink(pointLatitude, pointLongitude) && sinks.size() % 100 == 0)
            std::fputc('.', stderr);
    }
    std::fputc('\n', stderr);
    thermalLifeMin = savedLifeMin;
}

void VntAtmosphere::getAirmassItems(double latitude, double longitude, std::vector<VntSpatialItem*>& out) const
{
    if (airmassTree_)
        airmassTree_->root->query(latitude, longitude, VntSpatialItem::AIRMASS, out);
}

VntThermal* VntAtmosphere::findThermalInSector(double latitude, double longitude, double altitude, double& distance,
                                               const VntThermal* excluded, double from, double to)
{
    // Stays at this value when null is returned, so callers should test the pointer first.
    distance = DBL_MAX;
    double bestScore = DBL_MAX;
    VntThermal* result = nullptr;
    for (const BtkRefPtr<VntThermal>& thermal : thermals) {
        // A placeholder off the terrain has no lift to fly to.
        if (thermal.get() == excluded || thermal->searchExcluded || !(thermal->strength > 0.0f))
            continue;
        double d = 0.0, bearing = 0.0;
        distanceAndBearing(latitude, longitude, thermal->getCorePosition(altitude), d, bearing);
        if (!inSector(bearing, from, to))
            continue;
        // A clouded thermal at 5 km scores 500 and beats a clear one at 600 m. The score only
        // ranks; the distance handed back is the real one.
        const double score = thermal->hasCloud() ? d * 0.1 : d;
        if (score < bestScore && d > 500.0) {
            bestScore = score;
            distance = d;
            result = thermal.get();
        }
    }
    return result;
}

VntThermal* VntAtmosphere::findThermalAhead(double latitude, double longitude, double altitude, double& distance,
                                            double heading, double glideRatio, const VntThermal* excluded,
                                            double from, double to)
{
    double bestCost = DBL_MAX;
    VntThermal* result = nullptr;
    for (const BtkRefPtr<VntThermal>& thermal : thermals) {
        // A placeholder off the terrain has no lift to fly to.
        if (thermal.get() == excluded || thermal->searchExcluded || !(thermal->strength > 0.0f))
            continue;
        double d = 0.0, bearing = 0.0;
        distanceAndBearing(latitude, longitude, thermal->getCorePosition(altitude), d, bearing);
        // At 1500 m over a base of 500 and a glide ratio of 30 the reach is (1500 - 500 - 20) x 30
        // = 29400 m. Below base + 20 m it is negative and nothing counts as reachable.
        const bool reachable = d < (altitude - thermal->base() - 20.0) * glideRatio;
        if (!reachable || !inSector(bearing, from, to))
            continue;
        // The plain difference, not brought into 0..180: near north a thermal across north
        // from the heading counts as far off it.
        const double deviation = std::fabs(bearing - heading);
        // Ten degrees off at 5 km costs 400000, or 12000 with a cloud. The factor 8 is common to
        // all candidates and does not alter their ranking.
        double cost = deviation * d * 8.0;
        if (thermal->hasCloud())
            cost *= 0.03;
        if (cost < bestCost && d > 1000.0) {
            bestCost = cost;
            distance = d;
            result = thermal.get();
        }
    }
    if (result)
        return result;
    // The fallback drops both the caller's sector and the glide test, so its thermal may lie
    // behind the aircraft or out of reach. It also sets the distance, which the loop leaves
    // untouched when it finds nothing.
    return findThermalInSector(latitude, longitude, altitude, distance, excluded, -9999.0, 9999.0);
}
