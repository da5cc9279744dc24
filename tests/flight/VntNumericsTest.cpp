/*
 * Checks four numeric helpers: the atmosphere tables, a PID controller, one-dimensional noise and
 * the pilot's response to load. Expected values come from hand calculation or from the formula
 * written out again. The controller and the pilot carry state between calls, so the order of calls
 * in their tests matters.
 */
#include "flight/VntHumanPilot.h"
#include "flight/VntNoise1D.h"
#include "flight/VntPidController.h"
#include "base/VntStdAtmosphere.h"

#include "FlightTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// Beyond its ends the table holds the end values: -2000 m gives the same 1.0241 as -500 m, and 2e6
// m still gives 0. Code that divides by this root has to allow for the zero.
TEST(StdAtmosphere, DensityRatioRootAtTheTableEndsAndInside)
{
    struct Case
    {
        double altitude, expected, tolerance;
    };
    const Case cases[] = {
        {0.0, 1.0, 1e-12},
        {5000.0, std::sqrt(0.7361 / 1.2255), 1e-12},
        {-2000.0, std::sqrt(1.2854 / 1.2255), 1e-12},
        {80000.0, 0.0, 0.0},
        {500000.0, 0.0, 0.0},
        {2e6, 0.0, 0.0},
    };
    VntStdAtmosphere atmosphere;
    for (const Case& c : cases)
        EXPECT_NEAR(atmosphere.getSqrtDensityRatio(c.altitude), c.expected, c.tolerance) << c.altitude;
    EXPECT_NEAR(atmosphere.getSqrtDensityRatio(5000.0), 0.7750, 5e-5);
    EXPECT_NEAR(atmosphere.getSqrtDensityRatio(-500.0), 1.0241, 5e-5);
}

TEST(StdAtmosphere, TablesHaveTheirPointCountsAndSutherlandViscosity)
{
    VntStdAtmosphere atmosphere;
    EXPECT_EQ(atmosphere.temperature.size(), 11u);
    EXPECT_EQ(atmosphere.pressure.size(), 35u);
    EXPECT_EQ(atmosphere.viscosity.size(), 161u);
    EXPECT_EQ(atmosphere.densityRatioSqrt.size(), 1601u);
    EXPECT_EQ(atmosphere.densityRatioSqrt.x.back(), 799500.0);
    const double kelvin = 288.15;
    EXPECT_DOUBLE_EQ(atmosphere.viscosity.lookup(0.0),
                     1.71e-5 * std::pow(kelvin / 273.0, 1.5) * 383.4 / (kelvin + 110.4));
    EXPECT_DOUBLE_EQ(atmosphere.temperature.lookup(5500.0), -20.75);
}

TEST(PidController, FreshControllerSaturatesAndKeepsTheIntegral)
{
    VntPidController pid;
    EXPECT_DOUBLE_EQ(pid.step(1.0, 0.0, 0.0, 0.1), 1.0);
    EXPECT_EQ(pid.integral, 0.0);
}

TEST(PidController, WiderLimitsLetTheIntegralGrow)
{
    VntPidController pid;
    pid.outputMax = 10.0;
    pid.outputMin = -10.0;
    EXPECT_DOUBLE_EQ(pid.step(1.0, 0.0, 0.0, 0.1), 1.1);
    EXPECT_DOUBLE_EQ(pid.integral, 0.1);
}

// The first step leaves history in the controller. A step with zero error must then return exactly
// 0.4, so none of that history may survive resetTo.
TEST(PidController, ResetToTakesOverAtTheGivenOutput)
{
    VntPidController pid;
    pid.step(0.5, -0.3, 0.2, 0.05);
    pid.resetTo(0.4);
    EXPECT_DOUBLE_EQ(pid.step(0.0, 0.0, 0.0, 0.1), 0.4);
    pid.reset();
    EXPECT_EQ(pid.integral, 0.0);
    EXPECT_EQ(pid.derivativeFilter.value, 0.0);
    EXPECT_EQ(pid.derivativeFilter.tau, 0.0025); // the filter's time constant stays
}

TEST(PidController, DerivativeActsOnTheMeasurementByDefault)
{
    VntPidController pid;
    pid.outputMax = 1e9;
    pid.outputMin = -1e9;
    pid.iEnabled = false;
    pid.pEnabled = false;
    // A reference step alone gives no derivative kick with gamma = 0.
    EXPECT_DOUBLE_EQ(pid.step(5.0, 0.0, 0.0, 0.1), 0.0);
    // A measurement step does: d = filtered(-y), k = dt / tau = 40.
    const double d = (40.0 * -1.0 + 0.0) / 41.0;
    // The step before left the filter at 0, the + 0.0 in d. So d is -40 / 41 = -0.9756 and the
    // output 2.5 * d, about -2.439.
    EXPECT_DOUBLE_EQ(pid.step(5.0, 1.0, 0.0, 0.1), 0.25 / 0.1 * d);
}

// A change that would pass a limit is left out whole, so the output stays at 0.55 instead of
// moving to the limit. With D off, the 123 has no influence.
TEST(PidController, IncrementPastALimitIsDropped)
{
    VntPidController pid;
    pid.dEnabled = false;
    double u = pid.stepIncremental(0.5, 0.0, 123.0, 0.1); // P 0.5 + I 0.05
    EXPECT_DOUBLE_EQ(u, 0.55);
    EXPECT_DOUBLE_EQ(pid.stepIncremental(5.0, u, 0.0, 0.1), 0.55); // would pass +1
    EXPECT_DOUBLE_EQ(pid.stepIncremental(-5.0, u, 0.0, 0.1), 0.55);
}

// The formula is repeated in uint32_t, where overflow wraps by definition; in int32_t it would be
// undefined. The mask keeps q below 2^31, so the result stays above -1 and reaches 1 only for q =
// 0.
TEST(Noise1D, IntegerNoiseUsesWrappingUnsignedArithmetic)
{
    struct Case
    {
        int32_t n;
    };
    const Case cases[] = {{0}, {1}, {-1}, {12345}, {INT32_MAX}, {INT32_MIN}};
    for (const Case& c : cases) {
        uint32_t m = static_cast<uint32_t>(c.n);
        m ^= m << 13;
        const uint32_t q = (m * (m * m * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
        EXPECT_DOUBLE_EQ(VntNoise1D::integerNoise(c.n), 1.0 - q / 1073741824.0) << c.n;
        EXPECT_GT(VntNoise1D::integerNoise(c.n), -1.0);
        EXPECT_LE(VntNoise1D::integerNoise(c.n), 1.0);
    }
    // n = 0: q = -771171059 mod 2^31 = 1376312589
    EXPECT_DOUBLE_EQ(VntNoise1D::integerNoise(0), 1.0 - 1376312589.0 / 1073741824.0);
}

TEST(Noise1D, ValueAtIntegersIsTheSmoothedNoiseWithZeroSlope)
{
    VntNoise1D noise;
    for (int n : {0, 1, 7, 1000}) {
        EXPECT_NEAR(noise.value(n), VntNoise1D::smoothedNoise(n), 1e-12) << n;
        // The cosine weight at h is about (pi * h)^2 / 4 = 2.5e-8. Divided by h this leaves 2.5e-4
        // times the neighbours' difference, well below 1e-2.
        const double h = 1e-4;
        // Cosine interpolation: flat on both sides of an integer (slope O(h)).
        EXPECT_NEAR((noise.value(n + h) - noise.value(n)) / h, 0.0, 1e-2) << n;
        EXPECT_NEAR((noise.value(n) - noise.value(n - h)) / h, 0.0, 1e-2) << n;
    }
    noise.octaveCount = 1;
    EXPECT_EQ(noise.value(3.3), 0.0);
}

// Both phases lie outside the int32_t range of about 2.1e9, where a direct conversion would be
// undefined.
TEST(Noise1D, LargePhasesStayFinite)
{
    VntNoise1D noise;
    EXPECT_TRUE(std::isfinite(noise.value(999999999999.0 + 634432235.64)));
    EXPECT_TRUE(std::isfinite(noise.value(-5e10)));
}

TEST(HumanPilot, SteadyLoadDrivesStrainAndLevel)
{
    struct Case
    {
        double g, strain, level;
    };
    // The level stays 0 until the strain leaves the band of 0.5 either side of zero, then takes
    // the excess with its sign reversed: -1.6 gives 1.1 and 0.9 gives -0.4. Strain grows by 0.6
    // per g from 5 to 7 g but stops at -2, where 8.5 g would otherwise give -2.5.
    const Case cases[] = {{7.0, -1.6, 1.1}, {8.5, -2.0, 1.5}, {-3.0, 0.9, -0.4}, {5.0, -0.4, 0.0}, {-1.0, 0.1, 0.0}};
    for (const Case& c : cases) {
        FakeAircraft aircraft;
        aircraft.loadFactor = {0.0, 0.0, -c.g};
        VntHumanPilot pilot;
        for (int i = 0; i < 50 * 600; ++i)
            pilot.update(0.02, &aircraft, nullptr);
        EXPECT_NEAR(pilot.strain, c.strain, 1e-3) << c.g << " g";
        EXPECT_NEAR(pilot.blackoutLevel, c.level, 1e-3) << c.g << " g";
    }
}

TEST(HumanPilot, ViewStaysDarkAfterThePullUntilTheStrainRecovers)
{
    FakeAircraft aircraft;
    VntHumanPilot pilot;
    aircraft.loadFactor = {0.0, 0.0, -7.0};
    for (int i = 0; i < 50 * 300; ++i)
        pilot.update(0.02, &aircraft, nullptr);
    aircraft.loadFactor = {0.0, 0.0, -1.0};
    pilot.update(0.02, &aircraft, nullptr);
    EXPECT_GT(pilot.blackoutLevel, 1.0);
    const double strain = pilot.strain;
    pilot.update(1.0, &aircraft, nullptr);
    EXPECT_NEAR(pilot.strain, strain * 0.7, 1e-12); // 30 % per second
    for (int i = 0; i < 50 * 60; ++i)
        pilot.update(0.02, &aircraft, nullptr);
    EXPECT_NEAR(pilot.strain, 0.0, 1e-3);
    // Near -0.5 one step changes the strain by 0.5 * 0.3 * 0.02 = 0.003, so the level left over is
    // smaller than the tolerance of 0.01.
    EXPECT_NEAR(pilot.blackoutLevel, 0.0, 0.01); // last set as the strain crossed -0.5
}
