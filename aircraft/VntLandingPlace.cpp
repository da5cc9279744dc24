#include "aircraft/VntLandingPlace.h"

#include "base/BtkGeodesy.h"
#include "base/VntTerrainSurface.h"
#include "navdata/VntWaypoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double degToRad = M_PI / 180.0;
constexpr double approachLength = 300.0; // m of ground before the strip that must be clear
constexpr double approachClearance = 15.0; // m the approach may rise over the strip
constexpr double halfWidth = 25.0;       // m either side of the strip's centre line
constexpr double searchSpacing = 400.0;  // m between the points the terrain search tries
constexpr double calmWind = 2.0;         // m/s below which the wind picks no direction
constexpr double maxCrosswind = 6.0;     // m/s of wind across a landing direction at most
constexpr double roughSpan = 100.0;      // m over which a point's rough slope is taken
constexpr size_t stripsTried = 16;       // points of the terrain search whose strips are laid out
constexpr double distancePenalty = 0.01; // slope a field counts worse at the search's edge
constexpr double pathSpacing = 500.0;    // m between the points the glide there is checked over
constexpr double pathClearance = 50.0;   // m the glide there keeps over the ground on its way

// Bearing (deg) and distance (m) from the first point to the second.
void courseTo(double lat1, double lon1, double lat2, double lon2, double& bearing, double& distance)
{
    double courseRad = 0.0;
    greatCircleDistBearing(lat1 * degToRad, lon1 * degToRad, lat2 * degToRad, lon2 * degToRad, courseRad, distance);
    bearing = 360.0 - courseRad / degToRad;
}

} // namespace

double VntLandingPlaceFinder::groundGlide(const Glide& glide, double bearing)
{
    const double along = glide.windNorth * std::cos(bearing * degToRad) + glide.windEast * std::sin(bearing * degToRad);
    // Over the ground the glide stretches with a tailwind and shrinks into a headwind.
    const double groundShare = std::max(0.2, (glide.airspeed + along) / std::max(1.0, glide.airspeed));
    return glide.glideRatio * groundShare;
}

double VntLandingPlaceFinder::reach(const Glide& glide, double bearing, double elevation)
{
    const double height = glide.altitude - elevation - circuitHeight;
    if (height <= 0.0)
        return -1.0;
    return height * groundGlide(glide, bearing);
}

bool VntLandingPlaceFinder::clearOnTheWay(const Glide& glide, double bearing, double distance)
{
    const double ratio = groundGlide(glide, bearing);
    for (double x = pathSpacing; x < distance; x += pathSpacing) {
        const double ground = elevationAt(glide.latitude, glide.longitude, bearing, x);
        if (glide.altitude - x / ratio < ground + pathClearance)
            return false;
    }
    return true;
}

double VntLandingPlaceFinder::elevationAt(double latitude, double longitude, double bearing, double distance)
{
    double lat = latitude, lon = longitude;
    if (distance != 0.0)
        destinationPoint(latitude, longitude, bearing, distance, lat, lon);
    VntSurfaceQuery query;
    if (!terrain_->querySurface(lat, lon, query))
        return 1e9; // beyond the scenery: no place to land
    return query.elevation;
}

VntLandingPlace VntLandingPlaceFinder::strip(double latitude, double longitude, double heading)
{
    VntLandingPlace place;
    place.kind = VntLandingPlace::Kind::field;
    place.latitude = latitude;
    place.longitude = longitude;
    place.heading = heading;
    place.elevation = elevationAt(latitude, longitude, 0.0, 0.0);
    double slope = 0.0, previous = 0.0;
    const double step = VntLandingPlace::stripLength / 4.0; // m
    for (int i = 0; i <= 4; ++i) {
        const double along = i * step - VntLandingPlace::touchdownInto;
        const double centre = elevationAt(latitude, longitude, heading, along);
        if (i > 0)
            slope = std::max(slope, std::fabs(centre - previous) / step);
        previous = centre;
        if (i % 2 == 1) { // across the strip at two places
            double lat = 0.0, lon = 0.0;
            destinationPoint(latitude, longitude, heading, along, lat, lon);
            for (double side : {-90.0, 90.0}) {
                const double beside = elevationAt(lat, lon, heading + side, halfWidth);
                slope = std::max(slope, std::fabs(beside - centre) / halfWidth);
            }
        }
    }
    // Open: the ground before the strip stays below the glide that comes down onto it.
    const double before = elevationAt(latitude, longitude, heading, -VntLandingPlace::touchdownInto - approachLength);
    if (before > place.elevation + approachClearance)
        slope = std::max(slope, (before - place.elevation) / approachLength);
    place.slope = slope;
    return place;
}

VntLandingPlace VntLandingPlaceFinder::bestStrip(double latitude, double longitude, const Glide& glide)
{
    const double wind = std::hypot(glide.windNorth, glide.windEast);
    // The direction the wind comes from: the landing goes into it.
    const double into = std::atan2(-glide.windEast, -glide.windNorth) / degToRad;
    VntLandingPlace best;
    const bool calm = wind < calmWind;
    for (double turn = 0.0; turn <= (calm ? 150.0 : 90.0); turn += 30.0) {
        if (!calm && turn > 0.0 && wind * std::sin(turn * degToRad) > maxCrosswind)
            break;
        for (double sign : {1.0, -1.0}) {
            if (turn == 0.0 && sign < 0.0)
                continue;
            const double heading = std::fmod((calm ? 0.0 : into) + sign * turn + 360.0, 360.0);
            VntLandingPlace candidate = strip(latitude, longitude, heading);
            // Into the wind first: another direction has to be clearly flatter.
            const double penalty = calm ? 0.0 : 0.01 * turn / 90.0;
            if (best.kind == VntLandingPlace::Kind::none || candidate.slope + penalty < best.slope)
                best = candidate;
        }
        if (!calm && turn == 0.0 && best.slope <= VntLandingPlace::maxSlope * 0.5)
            break; // flat into the wind: no need to look further
    }
    return best;
}

VntLandingPlace VntLandingPlaceFinder::fromWaypoint(const VntWaypoint& waypoint, const Glide& glide)
{
    double bearing = 0.0, distance = 0.0;
    courseTo(glide.latitude, glide.longitude, waypoint.lat, waypoint.lon, bearing, distance);
    const double elevation = elevationAt(waypoint.lat, waypoint.lon, 0.0, 0.0);
    if (distance > reach(glide, bearing, elevation) || !clearOnTheWay(glide, bearing, distance))
        return {};
    VntLandingPlace place = bestStrip(waypoint.lat, waypoint.lon, glide);
    // The field's middle is the waypoint: touch down in its first half.
    destinationPoint(waypoint.lat, waypoint.lon, place.heading, -150.0, place.latitude, place.longitude);
    place.elevation = elevationAt(place.latitude, place.longitude, 0.0, 0.0);
    place.kind = waypoint.flags == VntWaypoint::AIRFIELD ? VntLandingPlace::Kind::airfield
                                                           : VntLandingPlace::Kind::outlanding;
    place.name = waypoint.name;
    place.distance = distance;
    return place;
}

VntLandingPlace VntLandingPlaceFinder::searchTerrain(const Glide& glide)
{
    VntLandingPlace best = bestStrip(glide.latitude, glide.longitude, glide); // right below, reached at least
    best.distance = 0.0;
    double bestScore = best.slope;
    // Every point within reach, by the ground's rough slope there; the strips are laid out
    // only at the likeliest few.
    struct Candidate
    {
        double latitude, longitude, bearing, radius, score;
    };
    std::vector<Candidate> candidates;
    for (double radius = searchSpacing; radius <= searchRadius; radius += searchSpacing) {
        const int points = int(std::ceil(2.0 * M_PI * radius / searchSpacing));
        for (int i = 0; i < points; ++i) {
            const double bearing = 360.0 * i / points;
            double lat = 0.0, lon = 0.0;
            destinationPoint(glide.latitude, glide.longitude, bearing, radius, lat, lon);
            const double elevation = elevationAt(lat, lon, 0.0, 0.0);
            if (radius > reach(glide, bearing, elevation))
                continue;
            const double rough = std::max(std::fabs(elevationAt(lat, lon, 0.0, roughSpan) - elevation),
                                          std::fabs(elevationAt(lat, lon, 90.0, roughSpan) - elevation)) /
                                 roughSpan;
            candidates.push_back({lat, lon, bearing, radius, rough + distancePenalty * radius / searchRadius});
        }
    }
    const size_t tried = std::min(candidates.size(), stripsTried);
    std::partial_sort(candidates.begin(), candidates.begin() + tried, candidates.end(),
                      [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
    for (size_t i = 0; i < tried; ++i) {
        const Candidate& c = candidates[i];
        if (!clearOnTheWay(glide, c.bearing, c.radius))
            continue;
        VntLandingPlace candidate = bestStrip(c.latitude, c.longitude, glide);
        candidate.distance = c.radius;
        // The flattest, and of nearly as flat ones the nearer.
        const double score = candidate.slope + distancePenalty * c.radius / searchRadius;
        if (score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    best.name = "Field";
    return best;
}

VntLandingPlace VntLandingPlaceFinder::find(const Glide& glide, const std::vector<VntWaypoint>* waypoints)
{
    if (!terrain_)
        return {};
    VntLandingPlace chosen;
    if (waypoints) {
        for (int wanted : {int(VntWaypoint::AIRFIELD), int(VntWaypoint::OUTLANDING)}) {
            for (const VntWaypoint& waypoint : *waypoints) {
                if (waypoint.flags != wanted)
                    continue;
                VntLandingPlace place = fromWaypoint(waypoint, glide);
                if (place.kind != VntLandingPlace::Kind::none && place.landable() &&
                    (chosen.kind == VntLandingPlace::Kind::none || place.distance < chosen.distance))
                    chosen = place;
            }
            if (chosen.kind != VntLandingPlace::Kind::none)
                return chosen;
        }
    }
    return searchTerrain(glide);
}
