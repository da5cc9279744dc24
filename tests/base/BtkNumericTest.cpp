/*
 * Checks the numeric helpers: polygon containment and file reading, geometry, filters, random
 * numbers, noise, the atmosphere tables and range checks. Expected values are worked out by hand
 * or by an independent formula, and many cases sit on an edge such as a polygon border, a half
 * turn or a non-finite number. The random generator, the noise tables and Btk::renderOrigin are
 * shared state, so the tests that use them set them first.
 */
#include "base/BtkMath.h"
#include "base/BtkNoise.h"
#include "base/BtkPolygonSet.h"
#include "base/BtkRandom.h"
#include "base/VntLowPass.h"
#include "base/VntRateLimiter.h"
#include "base/VntStdAtmosphere.h"
#include "base/BtkValueRanges.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Adds the corners counterclockwise as one ring. The set is taken by value and returned, so calls
// can be nested to build several rings.
BtkPolygonSet square(double lo, double hi, BtkPolygonSet set = {}, size_t ring = 0)
{
    set.addPoint(ring, {lo, lo, 0});
    set.addPoint(ring, {hi, lo, 0});
    set.addPoint(ring, {hi, hi, 0});
    set.addPoint(ring, {lo, hi, 0});
    return set;
}

// Low byte first, whatever the byte order of the host; putRaw below copies the host's own order.
void putU16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

template <class T>
void putRaw(std::string& out, T v)
{
    char bytes[sizeof(T)];
    memcpy(bytes, &v, sizeof(T));
    out.append(bytes, sizeof(T));
}

} // namespace

TEST(PolygonSet, UnitSquareEdgesAndHoles)
{
    BtkPolygonSet unit = square(0, 1);
    struct Case { double x, y; bool inside; };
    // Points on the left and bottom edges count as inside, those on the right and top edges as
    // outside. Squares laid side by side therefore never both claim a point on their common edge.
    const Case cases[] = {{0.5, 0.5, true}, {1.5, 0.5, false}, {0.5, 0.0, true}, {0.0, 0.5, true},
                          {0.5, 1.0, false}, {1.0, 0.5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(unit.contains(c.x, c.y), c.inside) << c.x << "," << c.y;

    // The inner call runs first and makes ring 0 from 0 to 5, then ring 1 from 2 to 3 is added.
    // Both rings turn the same way, so the hole comes from being inside two rings, not from
    // opposite direction.
    BtkPolygonSet nested = square(2, 3, square(0, 5), 1);
    EXPECT_TRUE(nested.contains(1, 1));
    EXPECT_FALSE(nested.contains(2.5, 2.5)); // the inner ring is a hole
    EXPECT_FALSE(BtkPolygonSet().contains(0, 0));
}

TEST(PolygonSet, ReadsFloatAndDoubleRecordsAndStopsOnShortOnes)
{
    TempDir dir;
    std::string floats, doubles;
    // The header is three 16-bit numbers: the polygon count, 0 for float or 1 for double
    // coordinates, and the point count of the polygon. Then follow x, y and z for each point.
    putU16(floats, 1);
    putU16(floats, 0);
    putU16(floats, 4);
    putU16(doubles, 1);
    putU16(doubles, 1);
    putU16(doubles, 4);
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (auto& c : corners) {
        putRaw<float>(floats, static_cast<float>(c[0]));
        putRaw<float>(floats, static_cast<float>(c[1]));
        putRaw<float>(floats, 0.f);
        putRaw<double>(doubles, c[0]);
        putRaw<double>(doubles, c[1]);
        putRaw<double>(doubles, 0.0);
    }
    std::string empty;
    putU16(empty, 0);
    putU16(empty, 0);

    struct Case { std::string bytes; bool ok; size_t points; };
    // The double record has 6 + 4 * 3 * 8 = 102 bytes. Without the last 5, the z of the fourth
    // point is incomplete, so three points remain. Three bytes of the float record end inside the
    // second header number, before any point.
    const Case cases[] = {{floats, true, 4},
                          {doubles, true, 4},
                          {empty, true, 0},
                          {doubles.substr(0, doubles.size() - 5), false, 3}, // what was read stays
                          {floats.substr(0, 3), false, 0}};
    for (const Case& c : cases) {
        std::string path = dir.write("poly.bin", c.bytes);
        FILE* file = fopen(path.c_str(), "rb");
        BtkPolygonSet set;
        EXPECT_EQ(set.read(file), c.ok) << c.bytes.size();
        // read() leaves the file open; closing it stays with the caller.
        fclose(file);
        // A failed or empty read may leave no polygon at all, so the first one is looked at only
        // if it exists.
        size_t points = set.polygons().empty() ? 0 : set.polygons()[0].size();
        EXPECT_EQ(points, c.points) << c.bytes.size();
        if (c.points == 4) {
            EXPECT_TRUE(set.contains(0.5, 0.5));
        }
    }
}

TEST(Numeric, NearestPowerOfTwo)
{
    struct Case { int n, expected; };
    // Ties go up: 3 lies midway between 2 and 4 and gives 4, and 6 gives 8, while 5 is nearer to
    // 4. Zero and negative numbers give 1, and 1 << 30 is the largest power of two an int holds.
    const Case cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 4}, {6, 8}, {1000, 1024}, {1 << 30, 1 << 30}};
    for (const Case& c : cases)
        EXPECT_EQ(nearestPowerOfTwo(c.n), c.expected) << c.n;
}

TEST(Numeric, CircumcenterOfRightTriangleAndDegenerateCases)
{
    BtkVec3d out(7, 7, 7);
    // The circumcenter of a right triangle is the middle of its longest side, here between (2, 0,
    // 0) and (0, 2, 0).
    ASSERT_TRUE(circumcenter({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, out));
    EXPECT_NEAR(out.x, 1, 1e-12);
    EXPECT_NEAR(out.y, 1, 1e-12);
    EXPECT_NEAR(out.z, 0, 1e-12);

    BtkVec3d kept(7, 7, 7);
    // Points on one line, and two equal points, have no single circumcircle. The call then returns
    // false and must leave the output as it was, which the 7s show.
    EXPECT_FALSE(circumcenter({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, kept));
    EXPECT_FALSE(circumcenter({1, 1, 1}, {1, 1, 1}, {2, 0, 0}, kept));
    EXPECT_EQ(kept, BtkVec3d(7, 7, 7));
}

TEST(Numeric, GeoToCartesianSetsRenderOrigin)
{
    struct Case { double lat, lon, alt; BtkVec3d expected; };
    // The earth is a sphere of 6378000 m with x through latitude 0, longitude 0, y through
    // longitude 90 and z through the north pole. Altitude adds to the radius.
    const Case cases[] = {{0, 0, 0, {6378000, 0, 0}}, {0, 90, 100, {0, 6378100, 0}}, {90, 0, 0, {0, 0, 6378000}}};
    for (const Case& c : cases) {
        double z = geoToCartesian(c.lat, c.lon, c.alt);
        EXPECT_NEAR(Btk::renderOrigin.x, c.expected.x, 1e-6);
        EXPECT_NEAR(Btk::renderOrigin.y, c.expected.y, 1e-6);
        EXPECT_NEAR(Btk::renderOrigin.z, c.expected.z, 1e-6);
        EXPECT_EQ(z, Btk::renderOrigin.z);
    }
}

TEST(Numeric, LowPassMovesHalfWayPerTimeConstant)
{
    VntLowPass filter;
    // From a start at 0, each step covers half of the remaining way: 0.5, then 0.5 + 0.5 * 0.5 =
    // 0.75. An exact exponential over one time constant would give about 0.632 instead.
    EXPECT_DOUBLE_EQ(filter.step(1.0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(filter.step(1.0, 1.0), 0.75);
}

TEST(Numeric, RateLimiterStopsExactlyOnTargetWithinSpeedLimit)
{
    VntRateLimiter limiter;
    double maxSpeed = 0;
    bool slowedBeforeTarget = false;
    double previousSpeed = 0;
    // The exact comparison is deliberate: the limiter has to land on 10.0 itself, not swing around
    // it. At a speed near 1 this takes about 1000 steps of 0.01, so 2000 leave ample room.
    for (int i = 0; i < 2000 && limiter.p != 10.0; ++i) {
        limiter.step(10.0, 0.01);
        maxSpeed = std::max(maxSpeed, std::fabs(limiter.v));
        // Looks for braking while still short of the target, since the drop to zero on arrival
        // alone would prove nothing. The 1e-9 keeps rounding noise from counting as braking.
        if (limiter.v < previousSpeed - 1e-9 && limiter.p < 10.0)
            slowedBeforeTarget = true;
        previousSpeed = limiter.v;
    }
    EXPECT_EQ(limiter.p, 10.0);
    EXPECT_EQ(limiter.v, 0.0);
    // Allows the speed limit of 1 plus what an acceleration of 9.81 adds in one step, 1.0981 in
    // total.
    EXPECT_LE(maxSpeed, 1.0 + 9.81 * 0.01);
    EXPECT_TRUE(slowedBeforeTarget);
}

TEST(Numeric, RateLimiterWrapsTheShortWayInDegrees)
{
    VntRateLimiter limiter;
    limiter.wrap = true;
    limiter.degrees = true;
    limiter.vmax = 50;
    limiter.a = 100;
    limiter.reset(170);
    // The plain difference is -340 degrees, the short way +20. The position runs on past 180
    // instead of jumping to -180.
    double p = limiter.step(-170, 0.05);
    EXPECT_GT(p, 170.0); // moving up towards 190, not down through 0
}

// Whole turns come off in one step: the result is the short way round whatever the
// number of turns, and the ends match the stepwise rule (above the half turn lands in
// (-h, h], below it in [-h, h)).
TEST(Numeric, RateLimiterWrapTakesWholeTurnsOffAtOnce)
{
    struct Case { double p; double target; double expectedTarget; };
    const Case cases[] = {
        {170, -170, 190},
        {0, 540, 180},   // 3 half turns up: ends on +180, not -180
        {0, -540, -180}, // and down: ends on -180
        {0, 1e12 + 90, 10}, // 1e12 = 2777777777 turns + 280 degrees
        {10, 370, 10},
    };
    for (const Case& c : cases) {
        VntRateLimiter limiter;
        limiter.wrap = true;
        limiter.degrees = true;
        limiter.vmax = 1e6;
        limiter.a = 1e9;
        // The result is the start plus the short way and is not folded into one turn: from 170
        // towards -170 it ends on 190. From 10, a target of 370 is a whole turn away, so nothing
        // moves.
        limiter.reset(c.p);
        // A step long enough to reach any target within half a turn lands on it.
        EXPECT_DOUBLE_EQ(limiter.step(c.target, 1.0), c.expectedTarget) << c.target;
    }
}

TEST(Numeric, RateLimiterHoldsOnNonFiniteTargetAndLogsOnce)
{
    // The finite value comes first, so the reset after it cannot fall between the non-finite steps
    // whose log lines are counted.
    const double targets[] = {1e12, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), std::nan("")};
    for (bool wrap : {false, true}) {
        VntRateLimiter limiter;
        limiter.wrap = wrap;
        limiter.reset(0.5);
        limiter.step(1.0, 0.1);
        const double held = limiter.p;
        testing::internal::CaptureStderr();
        for (double target : targets) {
            if (std::isfinite(target)) {
                limiter.step(target, 0.1); // returns: no turn-by-turn loop
                // The finite step moved the position, so it is put back for the comparisons that
                // follow.
                limiter.reset(held);
                continue;
            }
            EXPECT_EQ(limiter.step(target, 0.1), held);
            EXPECT_EQ(limiter.step(target, 0.1), held);
        }
        std::string log = testing::internal::GetCapturedStderr();
        size_t first = log.find("not finite");
        EXPECT_NE(first, std::string::npos);
        // Six non-finite steps leave a single log line. The limiter of the second pass logs its
        // own, so the memory of having logged is not shared between limiters.
        EXPECT_EQ(log.find("not finite", first + 1), std::string::npos) << log;
    }
}

TEST(Numeric, GaussRandomHasUnitSpreadAndReproducesWithSeed)
{
    Btk::srand(1234);
    double first = gaussRandom();
    double sum = 0, sum2 = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        double g = gaussRandom();
        sum += g;
        sum2 += g * g;
    }
    // The mean of 20000 draws scatters by about 1 / sqrt(20000) = 0.007, so 0.05 is wide enough
    // not to fail by chance yet still shows a real bias.
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    EXPECT_NEAR(std::sqrt(sum2 / n), 1.0, 0.05);
    Btk::srand(1234); // also drops the value left cached by the odd number of draws
    EXPECT_EQ(gaussRandom(), first);
}

TEST(Numeric, PerlinNoiseIsSmoothBoundedAndZeroOnLattice)
{
    setPerlinNoiseSize(64);
    // Whole-number coordinates are lattice points, where gradient noise is zero because the offset
    // to the point's own gradient is zero.
    double lattice = perlinNoise2(3.0, 5.0);
    EXPECT_NEAR(lattice, 0.0, 1e-12);
    double a = perlinNoise2(3.25, 5.5);
    double b = perlinNoise2(3.2501, 5.5);
    EXPECT_NEAR(a, b, 1e-3);
    // The samples run up to x = 369.63, far beyond the size of 64, so the bound is also checked
    // outside the first 64 cells.
    for (int i = 0; i < 1000; ++i) {
        double v = perlinNoise2(i * 0.37, i * 0.11);
        EXPECT_LE(std::fabs(v), 1.0);
    }
    // The tables are rebuilt from a fixed seed, so the pattern repeats.
    setPerlinNoiseSize(64);
    EXPECT_EQ(perlinNoise2(3.25, 5.5), a);
}

// Every tabulated row against the standard atmosphere's barometric formula, computed here:
// a linear lapse of 6.5 K/km to 11 km, isothermal above.
TEST(StdAtmosphere, EveryRowToTwentyKilometresFollowsTheBarometricFormula)
{
    const double g = 9.80665, gasConstant = 287.053, lapse = 0.0065; // m/s^2, J/(kg K), K/m
    // Writes temperature and pressure through its reference parameters. The two branches meet at
    // 11000 m: 288.15 - 0.0065 * 11000 = 216.65 K, and the power formula gives about 22632 Pa
    // there, the start value of the exponential.
    auto isa = [&](double altitude, double& kelvin, double& pascal) {
        if (altitude <= 11000.0) {
            kelvin = 288.15 - lapse * altitude;
            pascal = 101325.0 * std::pow(kelvin / 288.15, g / (gasConstant * lapse));
        } else {
            kelvin = 216.65;
            pascal = 22632.06 * std::exp(-g * (altitude - 11000.0) / (gasConstant * kelvin));
        }
    };
    VntStdAtmosphere atmosphere;
    double seaKelvin = 0, seaPascal = 0;
    isa(0.0, seaKelvin, seaPascal);
    // Density follows from the gas law, pressure / (gas constant * temperature): about 1.225
    // kg/m^3 at sea level.
    const double seaDensity = seaPascal / (gasConstant * seaKelvin);
    std::vector<double> altitudes;
    // Steps of 500 are exact in a double, so the loop does reach 10000.
    for (double a = -500.0; a <= 10000.0; a += 500.0)
        altitudes.push_back(a);
    for (double a : {11000.0, 12000.0, 13000.0, 14000.0, 15000.0, 20000.0})
        altitudes.push_back(a);
    for (double altitude : altitudes) {
        double kelvin = 0, pascal = 0;
        isa(altitude, kelvin, pascal);
        const double density = pascal / (gasConstant * kelvin);
        // The rows are rounded to 4-5 digits: 0.3 % holds them, a wrong row is off by more.
        EXPECT_NEAR(atmosphere.pressure.lookup(altitude) / pascal, 1.0, 3e-3) << altitude;
        EXPECT_NEAR(atmosphere.density.lookup(altitude) / density, 1.0, 3e-3) << altitude;
        EXPECT_NEAR(atmosphere.getSqrtDensityRatio(altitude), std::sqrt(density / seaDensity), 2e-3) << altitude;
        if (altitude <= 20000.0) {
            // The table is in degrees Celsius, hence the 273.15. The limit is absolute because
            // temperatures pass through zero, where a ratio says nothing.
            EXPECT_NEAR(atmosphere.temperature.lookup(altitude), kelvin - 273.15, 0.06) << altitude;
        }
    }
}

TEST(ValueRanges, BoundsAreInsideAndNonFiniteValuesNever)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case
    {
        double value, low, high;
        bool within;
    };
    const Case cases[] = {
        {1.0, 1.0, 2.0, true},   {2.0, 1.0, 2.0, true},   {1.5, 1.0, 2.0, true},
        {std::nextafter(2.0, 3.0), 1.0, 2.0, false},      {std::nextafter(1.0, 0.0), 1.0, 2.0, false},
        {nan, 1.0, 2.0, false},  {inf, 1.0, inf, false},  {-inf, -inf, 2.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Btk::isWithin(c.value, c.low, c.high), c.within) << c.value << " in " << c.low << ".." << c.high;

    struct Position
    {
        double latitude, longitude;
        bool valid;
    };
    const Position positions[] = {
        {90.0, 180.0, true},  {-90.0, -180.0, true}, {0.0, 0.0, true},     {90.0001, 0.0, false},
        {0.0, -180.0001, false}, {nan, 0.0, false},  {0.0, inf, false},
    };
    for (const Position& p : positions)
        EXPECT_EQ(Btk::isGeoPosition(p.latitude, p.longitude), p.valid) << p.latitude << " " << p.longitude;
    EXPECT_TRUE(Btk::isTimeOfDay(0.0));
    // 1.5 days are 129600 s: a time may run past midnight without being folded back, but it may
    // not be negative.
    EXPECT_TRUE(Btk::isTimeOfDay(1.5 * 86400.0));
    EXPECT_FALSE(Btk::isTimeOfDay(-0.5));
}
