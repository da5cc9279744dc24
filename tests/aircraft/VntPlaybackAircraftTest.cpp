/*
 * Checks how raw fixes become a smoothed track and how a position is found for a time. Each
 * appendFix stores a raw fix and may extend the track. A point between two fixes is computed by
 * arcInterpolate from those two and one neighbour on either side, which is why the subdivided
 * track lags behind the raw fixes and positionAt fails near both ends. findSegment picks the raw
 * interval for a time, starting from a hint that must not affect the answer.
 */
#include "aircraft/VntPlaybackAircraft.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double radius = 6378000.0; // m

// Fixes every 4 s, 0.001 degrees apart along the equator (lat 0) or a meridian (lon 8).
VntRawFix equatorFix(int i) { return {float(36000 + 4 * i), 0.0f, float(8.0 + 0.001 * i), 1000.0f}; }
VntRawFix meridianFix(int i) { return {float(36000 + 4 * i), float(0.5 + 0.001 * i), 8.0f, 1000.0f}; }

void fill(VntPlaybackAircraft& aircraft, int count, VntRawFix (*make)(int) = equatorFix)
{
    for (int i = 0; i < count; ++i)
        aircraft.appendFix(make(i));
}

TEST(PlaybackAircraft, WithoutSubdivisionsEveryRawFixIsATrackFix)
{
    // Both 0 and 1 mean no inserted points, so the track does not wait for later neighbours.
    for (int subdivisions : {0, 1}) {
        VntPlaybackAircraft aircraft("test");
        aircraft.subdivisions = subdivisions;
        for (int i = 0; i < 3; ++i) {
            aircraft.appendFix(equatorFix(i));
            ASSERT_EQ(aircraft.trackFixes.size(), size_t(i + 1));
            const VntTrackFix& fix = aircraft.trackFixes.back();
            EXPECT_FLOAT_EQ(fix.time, equatorFix(i).time);
            EXPECT_FLOAT_EQ(float(fix.lon), equatorFix(i).lon);
            EXPECT_FLOAT_EQ(float(fix.alt), 1000.0f);
            EXPECT_EQ(fix.flags, 0);
        }
    }
}

TEST(PlaybackAircraft, SubdivisionsRunTheTrackOneRawFixBehind)
{
    VntPlaybackAircraft aircraft("test");
    aircraft.subdivisions = 5;
    // Raw fix 3 is the first to give the interval from 1 to 2 a neighbour on both sides, so it
    // adds the first five points. The interval from 0 to 1 has no earlier neighbour and gets none.
    const size_t expected[] = {0, 0, 0, 5, 10, 15};
    for (int i = 0; i < 6; ++i) {
        aircraft.appendFix(equatorFix(i));
        EXPECT_EQ(aircraft.trackFixes.size(), expected[i]) << "after raw fix " << i;
    }
    // Between raw fixes 1 and 2: four points 0.8 s apart, then raw fix 2 itself.
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(aircraft.trackFixes[k].time, 36004.0 + 0.8 * (k + 1), 1e-2);
        // The ends are read back from the fixes because they are rounded to float: near 8 degrees
        // that shifts them by up to 5e-7, far more than the 1e-9 allowed here.
        const double lon1 = equatorFix(1).lon, lon2 = equatorFix(2).lon;
        EXPECT_NEAR(aircraft.trackFixes[k].lon, lon1 + (lon2 - lon1) * 0.2 * (k + 1), 1e-9);
    }
    EXPECT_FLOAT_EQ(float(aircraft.trackFixes[4].lon), equatorFix(2).lon);
}

// Equally spaced fixes on a great circle at one altitude: the circles through three of
// them are the great circle itself, so every interpolated point stays on it, at its share.
TEST(PlaybackAircraft, PointsOnAGreatCircleStayOnIt)
{
    struct Case
    {
        const char* name;
        VntRawFix (*make)(int);
        // The normal is a unit vector, so its dot product with a position is the distance in
        // metres from the great circle's plane.
        BtkVec3d planeNormal;
    } cases[] = {{"equator", equatorFix, {0, 0, 1}},
                 {"meridian", meridianFix, {-std::sin(8.0 * M_PI / 180), std::cos(8.0 * M_PI / 180), 0}}};
    for (const Case& c : cases) {
        VntPlaybackAircraft aircraft("test");
        fill(aircraft, 4, c.make);
        const VntRawFix p1 = c.make(1), p2 = c.make(2);
        for (double s : {0.1, 0.25, 0.5, 0.9}) {
            BtkVec3d geo, cartesian;
            ASSERT_TRUE(VntPlaybackAircraft::arcInterpolate(p1.time + 4.0 * s, c.make(0), p1, p2, c.make(3), geo,
                                                            cartesian));
            EXPECT_NEAR(cartesian.dot(c.planeNormal), 0.0, 1e-3) << c.name << " s " << s;
            EXPECT_NEAR(cartesian.length(), radius + 1000.0, 1e-3) << c.name;
            EXPECT_NEAR(geo.z, 1000.0, 1e-3) << c.name;
            const bool east = c.make == equatorFix;
            const double along = east ? geo.y - p1.lon : geo.x - p1.lat;
            const double spacing = east ? double(p2.lon) - p1.lon : double(p2.lat) - p1.lat;
            EXPECT_NEAR(along, spacing * s, 1e-9) << c.name << " s " << s;
        }
    }
}

// A turning path bends: the point half-way between p1 and p2 lies off their chord, on the
// outside of the turn, by the circle's sagitta.
TEST(PlaybackAircraft, ArcsFollowTheNeighbouringPoints)
{
    // Four points of a circle of 1000 m radius about (0, 8.02) on the equatorial plane
    // at 30 degree steps.
    const double centreLon = 8.02, circle = 1000.0;
    VntRawFix fixes[4];
    for (int i = 0; i < 4; ++i) {
        const double a = (i * 30.0) * M_PI / 180.0;
        // The path starts at the circle's west point and runs clockwise to its north point. Time
        // 115 falls midway between fixes 1 and 2, at 45 degrees.
        const double north = circle * std::sin(a), east = -circle * std::cos(a);
        fixes[i] = {float(100 + 10 * i), float(north / radius * 180.0 / M_PI),
                    float(centreLon + east / radius * 180.0 / M_PI), 500.0f};
    }
    BtkVec3d geo, cartesian;
    ASSERT_TRUE(VntPlaybackAircraft::arcInterpolate(115.0, fixes[0], fixes[1], fixes[2], fixes[3], geo, cartesian));
    const BtkVec3d centre = VntPlaybackAircraft::cartesianOf(0.0, centreLon, 500.0);
    // The fixes were laid out with the bare radius but lie 500 m higher, which widens the circle
    // by only 0.08 m; that and the float rounding fit within the 1 m tolerance.
    EXPECT_NEAR((cartesian - centre).length(), circle, 1.0); // the chord's middle is 34 m inside
}

TEST(PlaybackAircraft, ArcInterpolateRefusesEqualTimesAndTimesOutside)
{
    const VntRawFix p0 = equatorFix(0), p1 = equatorFix(1), p2 = equatorFix(2), p3 = equatorFix(3);
    BtkVec3d geo, cartesian;
    // Passing p1 twice makes an interval of zero length, which has no share of time to interpolate
    // by.
    EXPECT_FALSE(VntPlaybackAircraft::arcInterpolate(p1.time, p0, p1, p1, p3, geo, cartesian));
    EXPECT_FALSE(VntPlaybackAircraft::arcInterpolate(p1.time - 0.1, p0, p1, p2, p3, geo, cartesian));
    EXPECT_FALSE(VntPlaybackAircraft::arcInterpolate(p2.time + 0.1, p0, p1, p2, p3, geo, cartesian));
    EXPECT_TRUE(VntPlaybackAircraft::arcInterpolate(p2.time, p0, p1, p2, p3, geo, cartesian));
    EXPECT_NEAR(geo.y, p2.lon, 1e-7);
}

TEST(PlaybackAircraft, FindSegmentFromAnyHint)
{
    VntPlaybackAircraft aircraft("test");
    fill(aircraft, 6); // times 36000 ... 36020
    struct Case
    {
        double time;
        // Six fixes make intervals 0 to 4. A time on a fix belongs to the interval it starts, so
        // 36004 gives 1, but the last fix starts none and gives 4. Times outside are clamped to
        // the first or last interval, and a hint of 5, the last fix, is accepted.
        int hint, expected;
    } cases[] = {{35000, 0, 0}, {35000, 5, 0}, {36000, 3, 0}, {36003.9, 0, 0}, {36004, 0, 1},
                 {36009, 4, 2}, {36009, 0, 2}, {36016, 2, 4}, {36020, 0, 4}, {99999, 0, 4}, {99999, 5, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(aircraft.findSegment(c.time, c.hint), c.expected) << c.time << " from " << c.hint;

    VntPlaybackAircraft one("test");
    EXPECT_EQ(one.findSegment(1.0, 0), -1);
    one.appendFix(equatorFix(0));
    // With a single fix the result is 0 although no fix follows it, so a result of 0 or more does
    // not promise that the next index exists.
    EXPECT_EQ(one.findSegment(99999.0, 0), 0);
    EXPECT_EQ(one.findSegment(1.0, 0), 0);
}

TEST(PlaybackAircraft, PositionAtNeedsANeighbourOnBothSides)
{
    VntPlaybackAircraft aircraft("test");
    fill(aircraft, 5); // times 36000 ... 36016
    struct Case
    {
        double time;
        // With five fixes only 36004 to 36012 has a neighbour on both sides: 36011.9 lies between
        // fixes 2 and 3 and uses 1 and 4, while 36012.1 would need a fix 5.
        bool ok;
    } cases[] = {{35999, false}, {36002, false}, {36004, true}, {36010, true}, {36011.9, true},
                 {36012.1, false}, {36016, false}, {36100, false}};
    for (const Case& c : cases) {
        BtkVec3d geo, cartesian;
        EXPECT_EQ(aircraft.positionAt(c.time, geo, cartesian), c.ok) << c.time;
        if (!c.ok)
            continue;
        // Truncation gives the fix before the time: 11.9 / 4 = 2.975 becomes 2.
        const int i = int((c.time - 36000.0) / 4.0);
        const double lon = equatorFix(i).lon, next = equatorFix(i + 1).lon;
        EXPECT_NEAR(geo.y, lon + (next - lon) * (c.time - equatorFix(i).time) / 4.0, 1e-9) << c.time;
    }
}

TEST(PlaybackAircraft, StartAndEndTimes)
{
    VntPlaybackAircraft aircraft("test");
    // Without fixes both times are 0 rather than an error.
    EXPECT_EQ(aircraft.rawStartTime(), 0.0);
    EXPECT_EQ(aircraft.rawEndTime(), 0.0);
    fill(aircraft, 3);
    EXPECT_EQ(aircraft.rawStartTime(), 36000.0);
    EXPECT_EQ(aircraft.rawEndTime(), 36008.0);
}

} // namespace
