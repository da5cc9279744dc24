/*
 * Checks distance and bearing calculations on the sphere against known values and against each
 * other. greatCircleDistBearing() takes radians and gives a course that grows counter-clockwise
 * from north, so callers subtract it from 360 degrees to get a compass bearing. destinationPoint()
 * and surfaceDistance() take degrees, and all distances are in metres.
 */
#include "base/BtkGeodesy.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Geodesy, GreatCircleCourseToTheEastIsThreeHalvesPi)
{
    double course = -1, distance = -1;
    greatCircleDistBearing(0, 0, 0, 0.01, course, distance);
    EXPECT_NEAR(course, 3 * M_PI / 2, 1e-9);
    EXPECT_NEAR(360 - course * 180 / M_PI, 90, 1e-7); // as callers turn it into a bearing
    // 3437.75 nautical miles per radian times 1852 m: 0.01 rad is about 63667 m.
    EXPECT_NEAR(distance, 0.01 * 3437.746770784939 * 1852, 1e-6);
}

TEST(Geodesy, GreatCircleCourseTable)
{
    struct Case { double lat2, lon2; double bearingDeg; };
    const Case cases[] = {{0.01, 0, 0}, {-0.01, 0, 180}, {0, -0.01, 270}, {0.01, 0.01, 45}};
    for (const Case& c : cases) {
        double course, distance;
        greatCircleDistBearing(0, 0, c.lat2, c.lon2, course, distance);
        // Due north gives course 0 and so 360 - 0 = 360, which fmod() brings back to 0.
        double bearing = std::fmod(360 - course * 180 / M_PI, 360.0);
        EXPECT_NEAR(bearing, c.bearingDeg, 0.01) << c.lat2 << "," << c.lon2;
    }
    double course = 5, distance = 5;
    greatCircleDistBearing(0.3, 0.2, 0.3, 0.2, course, distance);
    // Identical points have no direction, so both outputs must be overwritten with exactly 0.
    EXPECT_EQ(course, 0);
    EXPECT_EQ(distance, 0);
}

TEST(Geodesy, DestinationOneNauticalMileEastIsOneArcMinute)
{
    double lat2, lon2;
    destinationPoint(0, 0, 90, 1852, lat2, lon2);
    EXPECT_NEAR(lat2, 0, 1e-9);
    EXPECT_NEAR(lon2, 1.0 / 60.0, 1e-8);
}

TEST(Geodesy, DestinationThenDistanceAndBearingReturnsTheInputs)
{
    struct Case { double lat, lon, bearing, distance; };
    const Case cases[] = {{47.5, 11.2, 35, 25000}, {-33.9, 18.4, 200, 5000}, {10, -70, 300, 120000}};
    for (const Case& c : cases) {
        double lat2, lon2;
        destinationPoint(c.lat, c.lon, c.bearing, c.distance, lat2, lon2);
        double course, distance;
        const double rad = M_PI / 180;
        // The result of destinationPoint() is in degrees and has to be converted before it goes in
        // here.
        greatCircleDistBearing(c.lat * rad, c.lon * rad, lat2 * rad, lon2 * rad, course, distance);
        EXPECT_NEAR(distance, c.distance, c.distance * 1e-6);
        EXPECT_NEAR(360 - course / rad, c.bearing, 1e-4);
    }
}

TEST(Geodesy, SurfaceDistanceUses111195MetresPerDegree)
{
    EXPECT_NEAR(surfaceDistance(0, 0, 1, 0), 111195, 1e-6);
    EXPECT_NEAR(surfaceDistance(0, 0, 0, 2), 2 * 111195, 1e-6);
    EXPECT_EQ(surfaceDistance(45, 7, 45, 7), 0);
    EXPECT_NEAR(surfaceDistance(0, 0, 0, 180), 180 * 111195, 1e-3);
}
