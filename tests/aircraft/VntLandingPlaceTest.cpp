// Where an AI glider lands out: the finder over small made-up grounds, with waypoints of its
// own, a glide of known reach and a wind.
#include "aircraft/VntLandingPlace.h"
#include "base/BtkGeodesy.h"
#include "base/VntTerrainSurface.h"
#include "navdata/VntWaypoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double lat0 = 46.0, lon0 = 8.0;   // the glider's position
constexpr double metresPerDegree = 111120.0; // of latitude, near enough for these grounds

// Ground whose elevation (m) is a function of the offset (north, east in m) from the glider.
class ShapedTerrain : public VntTerrainSurface
{
public:
    explicit ShapedTerrain(std::function<double(double, double)> shape) : shape_(std::move(shape)) {}
    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        const double north = (latitude - lat0) * metresPerDegree;
        const double east = (longitude - lon0) * metresPerDegree * std::cos(lat0 * M_PI / 180.0);
        query.elevation = shape_(north, east);
        query.level = 0;
        return true;
    }
    void calcNormal(VntSurfaceQuery&) override {}

private:
    std::function<double(double, double)> shape_;
};

// The point (deg) north and east (m) of the glider.
void offset(double north, double east, double& latitude, double& longitude)
{
    latitude = lat0 + north / metresPerDegree;
    longitude = lon0 + east / (metresPerDegree * std::cos(lat0 * M_PI / 180.0));
}

double metresBetween(double lat1, double lon1, double lat2, double lon2)
{
    double courseRad = 0.0, distance = 0.0;
    greatCircleDistBearing(lat1 * M_PI / 180.0, lon1 * M_PI / 180.0, lat2 * M_PI / 180.0, lon2 * M_PI / 180.0,
                           courseRad, distance);
    return distance;
}

// 580 m above the circuit height over ground at 0 m: 11.6 km of reach in calm air.
VntLandingPlaceFinder::Glide glideAt(double altitude = 700.0, double windNorth = 0.0, double windEast = 0.0)
{
    VntLandingPlaceFinder::Glide glide;
    glide.latitude = lat0;
    glide.longitude = lon0;
    glide.altitude = altitude;
    glide.glideRatio = 20.0;
    glide.airspeed = 25.0;
    glide.windNorth = windNorth;
    glide.windEast = windEast;
    return glide;
}

VntWaypoint waypointAt(const char* name, int flags, double north, double east)
{
    double latitude = 0.0, longitude = 0.0;
    offset(north, east, latitude, longitude);
    VntWaypoint waypoint(latitude, longitude, name, 0.0);
    waypoint.flags = flags;
    return waypoint;
}

} // namespace

TEST(LandingPlace, ReachStretchesDownwindAndEndsAtTheCircuitHeight)
{
    struct Case
    {
        double altitude, windNorth, bearing; // m, m/s towards the north, deg
        double reach;                        // m; negative: none
    } cases[] = {
        {700.0, 0.0, 0.0, 11600.0},   // calm: the height over the circuit times the glide
        {700.0, 5.0, 0.0, 13920.0},   // a fifth of the airspeed behind it
        {700.0, 5.0, 180.0, 9280.0},  // and against it
        {700.0, 5.0, 90.0, 11600.0},  // across it
        {100.0, 0.0, 0.0, -1.0},      // below the circuit height
    };
    for (const Case& c : cases) {
        const double reach = VntLandingPlaceFinder::reach(glideAt(c.altitude, c.windNorth), c.bearing, 0.0);
        if (c.reach < 0.0) {
            EXPECT_LT(reach, 0.0) << c.altitude;
        } else {
            EXPECT_NEAR(reach, c.reach, 1.0) << c.altitude << " " << c.windNorth << " " << c.bearing;
        }
    }
}

// An airfield within reach first, the nearest of them; then an outlanding field; then the
// ground itself. Flat ground everywhere: each is landable.
TEST(LandingPlace, AnAirfieldInReachComesBeforeAFieldAndTheGround)
{
    const VntWaypoint airfield8k = waypointAt("Airfield 8k", VntWaypoint::AIRFIELD, 8000.0, 0.0);
    const VntWaypoint airfield5k = waypointAt("Airfield 5k", VntWaypoint::AIRFIELD, 0.0, -5000.0);
    const VntWaypoint airfield15k = waypointAt("Airfield 15k", VntWaypoint::AIRFIELD, 15000.0, 0.0);
    const VntWaypoint field2k = waypointAt("Field 2k", VntWaypoint::OUTLANDING, 2000.0, 0.0);
    const VntWaypoint mountain = waypointAt("Summit", VntWaypoint::MOUNTAIN, 500.0, 0.0);
    struct Case
    {
        std::vector<VntWaypoint> waypoints;
        const char* name;
        VntLandingPlace::Kind kind;
    } cases[] = {
        {{field2k, airfield8k, airfield15k}, "Airfield 8k", VntLandingPlace::Kind::airfield},
        {{airfield8k, airfield5k, field2k}, "Airfield 5k", VntLandingPlace::Kind::airfield},
        {{field2k, airfield15k, mountain}, "Field 2k", VntLandingPlace::Kind::outlanding},
        {{airfield15k, mountain}, "Field", VntLandingPlace::Kind::field},
    };
    ShapedTerrain flat([](double, double) { return 0.0; });
    for (const Case& c : cases) {
        VntLandingPlaceFinder finder(&flat);
        const VntLandingPlace place = finder.find(glideAt(), &c.waypoints);
        EXPECT_EQ(place.name, c.name);
        EXPECT_EQ(place.kind, c.kind) << c.name;
        EXPECT_TRUE(place.landable()) << c.name;
        for (const VntWaypoint& waypoint : c.waypoints) {
            if (waypoint.name != c.name)
                continue;
            // The touchdown in the first half of the field: its middle 150 m ahead.
            double courseRad = 0.0, distance = 0.0;
            greatCircleDistBearing(place.latitude * M_PI / 180.0, place.longitude * M_PI / 180.0,
                                   waypoint.lat * M_PI / 180.0, waypoint.lon * M_PI / 180.0, courseRad, distance);
            EXPECT_NEAR(distance, 150.0, 1.0) << c.name;
            EXPECT_NEAR(std::remainder(-courseRad * 180.0 / M_PI - place.heading, 360.0), 0.0, 0.5) << c.name;
        }
    }
}

// Ground that leans 10 % to the east everywhere but a level patch to the north: the search
// finds the patch within reach; beyond it, though within the search, nothing landable, and
// it says so.
TEST(LandingPlace, TheGroundSearchFindsTheLevelPatchWithinReach)
{
    struct Case
    {
        double patchNorth; // m
        double altitude;   // m: 11.6 km of reach at 700 m, 3.6 km at 300 m
        bool found;
    } cases[] = {{3000.0, 700.0, true}, {5000.0, 700.0, true}, {5000.0, 300.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.patchNorth << " m north from " << c.altitude << " m");
        ShapedTerrain ground([&c](double north, double east) {
            return std::hypot(north - c.patchNorth, east) < 500.0 ? 0.0 : 0.1 * east;
        });
        VntLandingPlaceFinder finder(&ground);
        const VntLandingPlace place = finder.find(glideAt(c.altitude), nullptr);
        EXPECT_EQ(place.kind, VntLandingPlace::Kind::field);
        EXPECT_EQ(place.landable(), c.found) << place.slope;
        double patchLat = 0.0, patchLon = 0.0;
        offset(c.patchNorth, 0.0, patchLat, patchLon);
        if (c.found) {
            EXPECT_LT(metresBetween(place.latitude, place.longitude, patchLat, patchLon), 500.0);
        }
    }
}

// Ground 40 m higher from 330 m east of the touchdown point on: the strips landed towards
// the west, whose approach comes in over it, are no landing places though level themselves.
// A light wind from the west takes a direction further across it; a strong one leaves none
// with no more than a light crosswind.
TEST(LandingPlace, AnApproachOverRisingGroundIsRefused)
{
    ShapedTerrain ground([](double, double east) { return east > 330.0 ? 40.0 : 0.0; });
    VntLandingPlaceFinder finder(&ground);
    EXPECT_FALSE(finder.strip(lat0, lon0, 270.0).landable()) << "approached from the east, over the rise";
    EXPECT_TRUE(finder.strip(lat0, lon0, 90.0).landable());
    struct Case
    {
        double windEast; // m/s, from the west
        bool landable;
    } cases[] = {{5.0, true}, {12.0, false}};
    for (const Case& c : cases) {
        const VntLandingPlace place = finder.bestStrip(lat0, lon0, glideAt(700.0, 0.0, c.windEast));
        EXPECT_EQ(place.landable(), c.landable) << c.windEast << " m/s: " << place.heading;
        const double across = std::fabs(std::remainder(place.heading - 270.0, 360.0)); // deg off the wind
        if (c.landable) {
            EXPECT_GE(across, 60.0) << "clear of the rise";
            EXPECT_LE(across, 90.0) << "not downwind";
        }
    }
}

// Over level ground the landing goes into the wind; a strong wind leaves no direction with
// more than a light crosswind, and calm air takes any.
TEST(LandingPlace, LevelGroundIsLandedIntoTheWind)
{
    struct Case
    {
        double windNorth, windEast; // m/s, where the air goes
        double heading;             // deg
    } cases[] = {{-6.0, 10.4, 300.0}, {0.0, -5.0, 90.0}, {5.0, 0.0, 180.0}, {0.0, 0.0, 0.0}};
    ShapedTerrain flat([](double, double) { return 0.0; });
    VntLandingPlaceFinder finder(&flat);
    for (const Case& c : cases) {
        const VntLandingPlace place = finder.bestStrip(lat0, lon0, glideAt(700.0, c.windNorth, c.windEast));
        EXPECT_NEAR(place.heading, c.heading, 0.5) << c.windNorth << " " << c.windEast;
        EXPECT_TRUE(place.landable());
    }
}

// A ridge 2 km east stands higher than the glide: the outlanding field behind it, though
// within reach on paper, is not flown to; the one the other way is.
TEST(LandingPlace, AFieldBehindARidgeIsNotFlownTo)
{
    ShapedTerrain ground([](double, double east) { return east > 1800.0 && east < 2200.0 ? 800.0 : 0.0; });
    const std::vector<VntWaypoint> waypoints = {waypointAt("Behind", VntWaypoint::OUTLANDING, 0.0, 4000.0),
                                                waypointAt("Open", VntWaypoint::OUTLANDING, 0.0, -6000.0)};
    VntLandingPlaceFinder finder(&ground);
    EXPECT_FALSE(finder.clearOnTheWay(glideAt(), 90.0, 4000.0));
    EXPECT_TRUE(finder.clearOnTheWay(glideAt(), 270.0, 6000.0));
    EXPECT_EQ(finder.find(glideAt(), &waypoints).name, "Open");
}
