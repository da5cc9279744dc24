/*
 * Checks spherical distance, course and destination formulas against known values and against each
 * other. greatCircleDistBearing takes radians and gives the course in radians as two pi minus the
 * true course, while destinationPoint and surfaceDistance take degrees and work in metres. The
 * round trip therefore converts units between its two calls.
 */
#include "base/BtkGeodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double deg = M_PI / 180.0;
}

TEST(Geodesy, GreatCircleCourseIsTwoPiMinusTrueCourse)
{
    struct Case { double lat2, lon2, trueCourseDeg; };
    const Case cases[] = {{0, 0.01, 90}, {0.01, 0, 0}, {0, -0.01, 270}, {-0.01, 0, 180}};
    for (const Case& c : cases) {
        double course = -1, distance = -1;
        greatCircleDistBearing(0, 0, c.lat2, c.lon2, course, distance);
        // A point due east gives a course of 270 degrees, and 360 - 270 = 90. For due north, fmod
        // folds 360 to 0.
        double bearing = std::fmod(360.0 - course / deg, 360.0);
        EXPECT_NEAR(bearing, c.trueCourseDeg, 1e-6) << c.lat2 << "," << c.lon2;
        // 0.01 rad is about 0.573 degrees, or 34.38 nautical miles of 1852 m: about 63667 m.
        EXPECT_NEAR(distance, 0.01 / deg * 60 * 1852, 1e-3);
    }
    // Starting from 1 shows that identical points write zeros rather than leave the outputs alone.
    double course = 1, distance = 1;
    greatCircleDistBearing(0.3, 0.2, 0.3, 0.2, course, distance);
    EXPECT_EQ(course, 0);
    EXPECT_EQ(distance, 0);
}

TEST(Geodesy, DestinationPointOneNauticalMileEast)
{
    double lat = 1, lon = 1;
    destinationPoint(0, 0, 90, 1852, lat, lon);
    EXPECT_NEAR(lat, 0, 1e-9);
    EXPECT_NEAR(lon, 1.0 / 60.0, 1e-6);
}

TEST(Geodesy, DestinationRoundTripsThroughDistanceAndBearing)
{
    struct Case { double lat, lon, bearing, distance; };
    // The third case crosses the date line: about 0.53 degrees east of 179.9 is 180.43, which has
    // to come back as about -179.57.
    const Case cases[] = {{47.0, 11.0, 35.0, 20000}, {-33.9, 18.4, 250.0, 150000}, {60.0, 179.9, 80.0, 30000}};
    for (const Case& c : cases) {
        double lat2, lon2, course, distance;
        destinationPoint(c.lat, c.lon, c.bearing, c.distance, lat2, lon2);
        greatCircleDistBearing(c.lat * deg, c.lon * deg, lat2 * deg, lon2 * deg, course, distance);
        EXPECT_NEAR(distance, c.distance, c.distance * 1e-4) << c.lat;
        EXPECT_NEAR(std::fmod(360.0 - course / deg + 360.0, 360.0), c.bearing, 0.01) << c.lat;
        EXPECT_LE(std::fabs(lon2), 180.0);
    }
}

TEST(Geodesy, SurfaceDistanceUses111195MetresPerDegree)
{
    EXPECT_NEAR(surfaceDistance(0, 0, 1, 0), 111195.0, 1e-6);
    EXPECT_NEAR(surfaceDistance(0, 0, 0, -2), 2 * 111195.0, 1e-6);
    EXPECT_NEAR(surfaceDistance(47, 11, 47, 11), 0.0, 0.2); // acos near 1 rounds to about 0.1 m
}
