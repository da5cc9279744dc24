// The air's velocity and turbulence at a point, and the layer wind.
#include "weather/VntAtmosphere.h"

#include "base/BtkLogger.h"
#include "weather/VntAirmassClock.h"
#include "weather/VntLogForm.h"
#include "weather/VntSink.h"
#include "weather/VntWave.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

void VntAtmosphere::getLayerWind(double altitude, BtkVec3d& direction, double& strength) const
{
    size_t upper = 0;
    for (size_t i = 1; i < windLayers.size(); ++i) {
        if (windLayers[i].altitude >= altitude) {
            upper = i;
            break;
        }
    }
    if (upper == 0) {
        strength = 0.0;
        return;
    }
    const VntWindLayer& below = windLayers[upper - 1];
    const VntWindLayer& above = windLayers[upper];
    const double span = double(above.altitude) - double(below.altitude);
    if (span < 1e-4) {
        strength = 0.0;
        return;
    }
    // Below the lowest layer t is negative: the line through the two lowest continues.
    const double t = (altitude - below.altitude) / span;
    direction = below.direction * (1.0 - t) + above.direction * t;
    strength = (1.0 - t) * below.strength + t * above.strength;
}

// ln(x) from the table at unit spacing, clamped to 0..1000: the table's own interpolation,
// indexed directly so that alternating arguments do not walk the table.
double VntAtmosphere::tableLog(double x) const
{
    const std::vector<double>& values = logTable_.y;
    if (!(x > 0.0))
        return values.front();
    if (x >= double(values.size() - 1))
        return values.back();
    const size_t i = size_t(x);
    return values[i] + (x - double(i)) * (values[i + 1] - values[i]);
}

void VntAtmosphere::getLayerWind(double altitudeM, BtkVec3d& vector, float& strength)
{
    double value = strength;
    static_cast<const VntAtmosphere*>(this)->getLayerWind(altitudeM, vector, value);
    strength = float(value);
}

void VntAtmosphere::collectItems(double latitude, double longitude, double altitude)
{
    items_.clear();
    fromNeighbourhood_ = nullptr;
    if (!airmassTree_)
        return;
    if (exhaustiveQueries) {
        airmassTree_->root->queryWholeLeaf(latitude, longitude, VntSpatialItem::AIRMASS, items_);
        return;
    }
    // The box of the run the query belongs to; else a query within a quarter of a box of
    // the one before starts a run of queries close together (an aircraft's panels): make a
    // box there for the run, in place of the one longest unused. Several boxes serve
    // aircraft whose sub-steps take turns (a towplane and its glider, other gliders).
    // The box of the query before first: a run's queries follow one another. (Any box
    // that covers the point answers alike.)
    VntAirmassNeighbourhood* box = lastBox_ && lastBox_->covers(latitude, longitude, altitude) ? lastBox_ : nullptr;
    for (size_t i = 0; !box && i < std::size(neighbourhoods_); ++i)
        if (neighbourhoods_[i].covers(latitude, longitude, altitude))
            box = &neighbourhoods_[i];
    if (!box) {
        const double halfLatitude = VntAirmassNeighbourhood::halfWidthM * Vnt::degPerM;
        // The cosine only where the latitude is near enough (a query far off is common).
        if (std::fabs(latitude - lastLatitude_) < 0.25 * halfLatitude &&
            std::fabs(longitude - lastLongitude_) < 0.25 * (halfLatitude / std::cos(latitude * Vnt::degToRad)) &&
            std::fabs(altitude - lastAltitude_) < 0.25 * VntAirmassNeighbourhood::halfHeightM) {
            VntAirmassNeighbourhood* oldest = &neighbourhoods_[0];
            for (VntAirmassNeighbourhood& kept : neighbourhoods_)
                if (kept.lastUse < oldest->lastUse)
                    oldest = &kept;
            if (oldest->make(*airmassTree_->root, latitude, longitude, altitude))
                box = oldest;
        }
    }
    lastLatitude_ = latitude;
    lastLongitude_ = longitude;
    lastAltitude_ = altitude;
    lastBox_ = box;
    if (box) {
        box->lastUse = ++queryCount_;
        box->queryAt(latitude, longitude, VntSpatialItem::AIRMASS, items_);
        fromNeighbourhood_ = box;
    } else {
        airmassTree_->root->queryAt(latitude, longitude, altitude, VntSpatialItem::AIRMASS, items_);
    }
}

bool VntAtmosphere::leftOutHolds(double latitude, double longitude, double altitude, int32_t kindMask) const
{
    if (exhaustiveQueries || !airmassTree_)
        return false;
    if (fromNeighbourhood_)
        return fromNeighbourhood_->leftOutHolds(latitude, longitude, kindMask);
    return airmassTree_->root->leftOutHolds(latitude, longitude, altitude, kindMask);
}

// An invalid stage result (not a number, or faster than 200 m/s) is logged and zeroed; the
// following stages go on from zero.
bool VntAtmosphere::resetInvalidWind(BtkVec3d& v, const char* tag) const
{
    logWarning() << "VntAtmosphere::getWinds() (" << tag << ") Invalid wind vector: " << Vnt::vectorLogForm(v);
    v = BtkVec3d();
    return false;
}

VntAtmosphere::WaveSums VntAtmosphere::sumWaves(double latitude, double longitude, double altitude)
{
    WaveSums sums;
    int32_t lastLine = 0;
    for (VntSpatialItem* item : items_) {
        if (!(item->kind & VntSpatialItem::WAVE))
            continue;
        VntWave* wave = static_cast<VntWave*>(item);
        BtkVec3d velocity;
        double turbulence = 0.0, weight = 0.0, lateral = 0.0;
        if (!wave->getWind(latitude, longitude, altitude, velocity, turbulence, weight, lateral))
            continue;
        if (sums.count > 0 && wave->lineIndex != lastLine)
            sums.mixed = true;
        lastLine = wave->lineIndex;
        ++sums.count;
        sums.velocity += velocity * (weight * lateral);
        sums.turbulence += turbulence * weight * lateral;
        sums.weight += lateral * weight;
        sums.lateral = lateral;
    }
    return sums;
}

BtkVec3d VntAtmosphere::getWinds(double latitude, double longitude, double altitude, const VntSurfaceQuery& query)
{
    // Every item of the query ages by the same instant, and the clocks are read once.
    const VntAirmassClock::Hold instant;
    // The strongest vertical air of the thermals and sinks at the point wins.
    collectItems(latitude, longitude, altitude);
    double lift = 0.0;
    bool anyWave = false; // no waves, no wave sums
    if (!items_.empty()) {
        const int32_t lifting = VntSpatialItem::THERMAL | VntSpatialItem::SINK;
        // Most thermals the tree finds are far from their core at the altitude: they
        // answer +0. (The items of a box are those within reach already.) Where one does,
        // the strongest vertical air is +0 at least, and the sinks that only sink at the
        // altitude need not be asked (which most points of the field are in).
        uint64_t ruledOut = 0;
        const bool sortedOut = !fromNeighbourhood_ && items_.size() <= 64;
        if (sortedOut)
            for (size_t i = 0; i < items_.size(); ++i) {
                VntSpatialItem* item = items_[i];
                if ((item->kind & lifting) && item->thermalColumn &&
                    static_cast<VntThermal*>(item)->ruledOut(latitude, longitude, altitude))
                    ruledOut |= uint64_t(1) << i;
            }
        const bool zeroHeld = ruledOut != 0 && !exhaustiveQueries;
        bool skipped = false, negativeZero = false;
        // Locals, which the items' calls cannot change.
        VntSpatialItem* const* const list = items_.data();
        const size_t count = items_.size();
        const bool fromTree = !fromNeighbourhood_, exhaustive = exhaustiveQueries;
        auto strongest = [&, list, count, fromTree, exhaustive](auto skipSinks) {
            double strongestLift = -9999.0;
            bool waves = false;
            for (size_t i = 0; i < count; ++i) {
                VntSpatialItem* item = list[i];
                waves |= (item->kind & VntSpatialItem::WAVE) != 0;
                if (!(item->kind & lifting))
                    continue;
                if (sortedOut ? ((ruledOut >> i) & 1) != 0
                              : fromTree && item->thermalColumn &&
                                    static_cast<VntThermal*>(item)->ruledOut(latitude, longitude, altitude)) {
                    strongestLift = std::max(strongestLift, 0.0);
                    continue;
                }
                if (skipSinks() && item->sinkCylinder && static_cast<VntSink*>(item)->sinksOnlyAt(altitude)) {
                    skipped = true;
                    continue;
                }
                // Behind an answer of 0 or more a sink that only sinks changes nothing, not
                // even which zero comes first.
                if (!skipSinks() && strongestLift >= 0.0 && !exhaustive && item->sinkCylinder &&
                    static_cast<VntSink*>(item)->sinksOnlyAt(altitude))
                    continue;
                auto* mass = static_cast<VntAirmass*>(item);
                // An item that cannot beat the lift found so far changes nothing.
                if (strongestLift > 0.0 && !exhaustive && mass->highestLift() < strongestLift)
                    continue;
                const double vertical = mass->verticalSpeed(latitude, longitude, altitude);
                if (skipSinks())
                    negativeZero |= vertical == 0.0 && std::signbit(vertical);
                strongestLift = std::max(strongestLift, vertical);
            }
            anyWave |= waves;
            return strongestLift;
        };
        lift = zeroHeld ? strongest(std::true_type()) : strongest(std::false_type());
        // A sink left out might have been the first zero before a -0 answer.
        if (skipped && negativeZero && lift == 0.0)
            lift = strongest(std::false_type());
        if (lift == -9999.0)
            lift = 0.0;
        // Sinking air wins only where no item left out holds the point: that one would
        // have answered 0.
        if (lift < 0.0 && leftOutHolds(latitude, longitude, altitude, lifting))
            lift = 0.0;
    }

    BtkVec3d direction;
    double strength = 0.0;
    getLayerWind(altitude, direction, strength);
    BtkVec3d v = direction * strength;

    // Lee waves: within one scan line's waves the wave wind blends into the layer wind
    // across the line; waves of neighbouring lines are averaged. Where the waves' weights
    // have all but vanished (the ends and sides of a train) the layer wind blows on, not a
    // calm.
    const WaveSums waves = anyWave ? sumWaves(latitude, longitude, altitude) : WaveSums();
    if (waves.count > 0 && waves.velocity.length() > 1e-6 && std::fabs(waves.weight) > 1e-6) {
        if (waves.mixed)
            v = waves.velocity / waves.weight;
        else
            v = waves.velocity * (waves.lateral / waves.weight) + direction * ((1.0 - waves.lateral) * strength);
    }
    checkWind(v, "waves");

    // Ridge deflection: near the ground the wind follows the slope at unchanged speed,
    // fading out quadratically up to the ridge height scale.
    const double height = altitude - query.elevation;
    const double weight = 1.0 - (height / ridgeHeightScale) * (height / ridgeHeightScale);
    // The normal only within the ridge band, where it can matter.
    const bool deflects = strength > 1e-5 && direction.length2() > 1e-5 && weight > 0.0;
    const BtkVec3d normal = deflects || exhaustiveQueries ? terrain_->getNormal(query) : BtkVec3d();
    // The speed before the deflection, which the ground profile uses too; only where needed.
    double speed = -1.0;
    if (deflects && normal.length2() > 0.0) {
        speed = v.length();
        const BtkVec3d along = normal.cross(v.cross(normal));
        if (along.length2() > 1e-5)
            v = v * (1.0 - weight) + along * (weight * speed / along.length());
    }
    checkWind(v, "hang");

    // Logarithmic ground profile, roughness 0.1 m, full strength from about 93 m up. At
    // full strength (gradient 1) the speed is left as it is, and from 100 m up the gradient
    // is 1 but for the rounding, which scales nothing (only one under 0.99 does).
    const double gradient = height >= 100.0 ? 1.0 : tableLog(std::max(1.0, height) / 0.1) / tableLog(1000.0);
    if (gradient < 1.0) {
        if (speed < 0.0)
            speed = v.length();
        if (speed * 0.99 > gradient * speed)
            v *= gradient;
    }

    v.z -= lift;
    checkWind(v, "total");
    return v;
}

double VntAtmosphere::getTurbulence(double latitude, double longitude, double altitude, const VntSurfaceQuery& query)
{
    const VntAirmassClock::Hold instant;
    collectItems(latitude, longitude, altitude);
    double largest = 0.0; // as the items left out answer
    for (VntSpatialItem* item : items_) {
        if (!(item->kind & (VntSpatialItem::THERMAL | VntSpatialItem::SINK)))
            continue;
        if (!fromNeighbourhood_ && item->thermalColumn &&
            static_cast<VntThermal*>(item)->ruledOut(latitude, longitude, altitude))
            largest = std::max(largest, 0.0);
        else
            largest = std::max(largest, static_cast<VntAirmass*>(item)->turbulence(latitude, longitude, altitude));
    }
    double total = 0.01 * largest;

    // Lee turbulence: air descending along a lee slope.
    const double height = altitude - query.elevation;
    BtkVec3d direction;
    double strength = 0.0;
    getLayerWind(height, direction, strength);
    if (strength > 1e-5 && direction.length2() > 1e-5) {
        const BtkVec3d normal = terrain_->getNormal(query);
        const double weight = 1.0 - (height / ridgeHeightScale) * (height / ridgeHeightScale);
        double used = direction.z;
        if (weight >= 0.0) {
            const double m = normal.dot(direction) * weight;
            BtkVec3d c((1.0 - m) * direction.x, (1.0 - m) * direction.y, m);
            c = c / c.length();
            if (c.length2() > 100000.0) {
                logWarning() << "VntAtmosphere::calcGndWind() Invalid wind vector: " << Vnt::vectorLogForm(c);
                used = 0.0;
            } else {
                used = c.z;
            }
        }
        if (used > 0.0)
            total += used;
    }

    // Wind shear over 20 m (near the ground the lower sample stays at 0.1 m).
    double lower = height - 10.0, halfSpacing = 10.0;
    if (lower < 0.1) {
        lower = 0.1;
        halfSpacing = height + 10.0 - 0.1;
    }
    BtkVec3d ignored;
    double upperStrength = 0.0, lowerStrength = 0.0;
    getLayerWind(height + 10.0, ignored, upperStrength);
    getLayerWind(lower, ignored, lowerStrength);
    total += std::fabs(upperStrength - lowerStrength) / (2.0 * halfSpacing);

    // Rotor turbulence under lee waves.
    const WaveSums waves = sumWaves(latitude, longitude, altitude);
    if (waves.count > 0 && std::fabs(waves.turbulence) > 1e-6 && std::fabs(waves.weight) > 1e-6)
        total += waves.mixed ? waves.turbulence / waves.weight : waves.lateral * waves.turbulence / waves.weight;

    if (std::isnan(total) || std::isnan(turbulenceStrength)) {
        logWarning() << "VntAtmosphere::getTurbulence() (waves) Invalid value: " << total;
        return 0.0;
    }
    return total * turbulenceStrength;
}
