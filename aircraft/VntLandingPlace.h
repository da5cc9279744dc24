// Where an AI glider lands when it can reach neither lift nor its goal: an airfield of the
// scenery's waypoints that it reaches with a circuit's height to spare, else an outlanding
// field among them, else the flattest open strip the terrain query finds within reach. A
// strip is open when the ground of its approach does not rise into the glide, and landable
// when neither it nor its approach is steeper than a glider can land on.
#pragma once

#include <string>
#include <vector>

class VntTerrainSurface;
class VntWaypoint;

struct VntLandingPlace
{
    enum class Kind { none, airfield, outlanding, field };

    static constexpr double maxSlope = 0.05;     // rise over run a landing takes
    static constexpr double stripLength = 400.0; // m from 100 m before the touchdown point
    static constexpr double touchdownInto = 100.0; // m of the strip before the touchdown point

    Kind kind = Kind::none;
    std::string name;
    double latitude = 0.0, longitude = 0.0; // deg, the touchdown point
    double elevation = 0.0;                 // m
    double heading = 0.0;                   // deg, the landing direction
    double slope = 1.0;                     // the steepest rise over run of the strip and its approach
    double distance = 0.0;                  // m from where it was picked

    bool landable() const { return slope <= maxSlope; }
};

class VntLandingPlaceFinder
{
public:
    // Where the glider is and how far its glide carries.
    struct Glide
    {
        double latitude = 0.0, longitude = 0.0; // deg
        double altitude = 0.0;                  // m
        double glideRatio = 20.0;               // through the air, positive
        double airspeed = 25.0;                 // m/s of that glide
        double windNorth = 0.0, windEast = 0.0; // m/s, where the air moves to
    };

    // Height (m) the glider keeps for its circuit over the place it picks.
    static constexpr double circuitHeight = 120.0;
    // Farthest (m) the terrain is searched.
    static constexpr double searchRadius = 6000.0;

    explicit VntLandingPlaceFinder(VntTerrainSurface* terrain) : terrain_(terrain) {}

    // The place to land; Kind::none only without terrain.
    VntLandingPlace find(const Glide& glide, const std::vector<VntWaypoint>* waypoints);

    // Ground distance (m) the glide covers towards the bearing (deg) arriving at the
    // elevation (m) with the circuit height left; negative when it cannot.
    static double reach(const Glide& glide, double bearing, double elevation);
    // Glide ratio over the ground towards the bearing (deg) in the glide's wind.
    static double groundGlide(const Glide& glide, double bearing);
    // Whether the straight glide towards the bearing (deg) keeps clear of the ground over
    // the distance (m).
    bool clearOnTheWay(const Glide& glide, double bearing, double distance);
    // The strip through the touchdown point (deg) in the landing direction (deg), with its
    // steepest slope; the ground 300 m before it must not rise above the glide into it.
    VntLandingPlace strip(double latitude, double longitude, double heading);
    // The landing direction at the point: the flattest within 90 deg of into the wind, and
    // with no more than a light crosswind (any direction in calm air); the strip it gives.
    VntLandingPlace bestStrip(double latitude, double longitude, const Glide& glide);

private:
    double elevationAt(double latitude, double longitude, double bearing, double distance);
    // The place of a waypoint with its best strip, Kind::none beyond reach.
    VntLandingPlace fromWaypoint(const VntWaypoint& waypoint, const Glide& glide);
    VntLandingPlace searchTerrain(const Glide& glide);

    VntTerrainSurface* terrain_;
};
