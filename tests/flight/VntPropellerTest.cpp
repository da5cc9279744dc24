/*
 * Checks a blade-element propeller model against hand-worked geometry, momentum theory and its own
 * sums. Most tests build the same five-element propeller, call solve with airspeed, shaft speed,
 * air density and a pitch offset, then read the public results. Induced velocity carries over from
 * one solve to the next, so tests that need a settled state repeat the call with constant inputs,
 * and reset has to drop that history.
 */
#include "flight/VntBladeElement.h"
#include "flight/VntPropeller.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double rho0 = 1.2255; // kg/m^3

VntPropeller builtPropeller()
{
    VntPropeller propeller;
    propeller.build(5, 1.4835298641951802, 2.0, 0.2, 0.005, 2);
    return propeller;
}

} // namespace

TEST(Propeller, BuildCutsTheDiscFromAQuarterRadiusToTheTip)
{
    const VntPropeller propeller = builtPropeller();
    // Mid-radii of five equal annuli between root 0.25 and tip 1.0: the width is 0.75 / 5 = 0.15,
    // so the first centre is 0.25 + 0.075 = 0.325.
    const double radii[] = {0.325, 0.475, 0.625, 0.775, 0.925};
    ASSERT_EQ(propeller.elements.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const VntBladeElement& element = propeller.elements[i];
        EXPECT_NEAR(element.radius, radii[i], 1e-12) << i;
        EXPECT_NEAR(element.width, 0.15, 1e-12) << i;
        EXPECT_DOUBLE_EQ(element.tipRadius, 1.0);
        EXPECT_DOUBLE_EQ(element.rootRadius, 0.25);
        EXPECT_EQ(element.blades, 2);
        // The blade is twisted to one geometric pitch, so the angle falls towards the tip: at
        // 0.325 the ratio is 1.4835 / 2.0420 = 0.7265, which is 36.0 degrees.
        EXPECT_DOUBLE_EQ(element.pitchAngle, std::atan(1.4835298641951802 / (2.0 * M_PI * radii[i])));
    }
    EXPECT_NEAR(propeller.elements[0].pitchAngle * 180.0 / M_PI, 36.0, 0.05);
    EXPECT_DOUBLE_EQ(propeller.diameter, 2.0);
}

TEST(Propeller, BladeStallsAboveLiftCoefficientOnePointThree)
{
    struct Case
    {
        double cl, effective;
    };
    // The values fit a cap at 1.0 up to 1.3, then a loss of one for one down to a floor of 0.1:
    // 1.5 gives 1.0 - 0.2 = 0.8 and 2.2 gives 0.1. Negative lift is held at -0.2.
    const Case cases[] = {{1.5, 0.8}, {0.5, 0.5}, {-0.5, -0.2}, {1.2, 1.0}, {1.3, 1.0}, {3.0, 0.1}, {2.2, 0.1}};
    for (const Case& c : cases)
        EXPECT_NEAR(VntBladeElement::effectiveLift(c.cl), c.effective, 1e-12) << c.cl;
}

// Each annulus settles where its blade thrust is the momentum its induced velocity w gives
// the air: dT/dr = 4 pi r rho (v + w) w, standing still as in flight.
TEST(Propeller, AnnuliSettleOnTheMomentumBalance)
{
    for (double v : {0.0, 10.0, 33.3}) {
        VntPropeller propeller = builtPropeller();
        // One call only moves the induced velocity part of the way, so the balance is checked
        // after many.
        for (int i = 0; i < 50; ++i)
            propeller.solve(v, 250.0, rho0, 0.0);
        for (const VntBladeElement& e : propeller.elements) {
            const double momentum = 4.0 * M_PI * e.radius * rho0 * (v + e.inducedVelocity) * e.inducedVelocity;
            EXPECT_NEAR(e.thrustPerRadius, momentum, 0.01 * std::fabs(e.thrustPerRadius)) << v << " m/s";
            EXPECT_GT(e.inducedVelocity, 0.0);
            // The induction factor is w / v, which has no value at rest, so zero is expected
            // there.
            EXPECT_DOUBLE_EQ(e.axialInduction, v != 0.0 ? e.inducedVelocity / v : 0.0);
        }
    }
}

// No propeller beats an ideal actuator disc absorbing the same power at rest, thrust
// (2 rho A P^2)^(1/3); a real one gets a good share of it. Without induced inflow the
// stalled blades at rest gave much less thrust and torque, and the engine over-sped.
TEST(Propeller, StaticThrustStaysWithinTheActuatorDiscLimit)
{
    for (double omega : {150.0, 250.0, 350.0}) {
        VntPropeller propeller = builtPropeller();
        for (int i = 0; i < 50; ++i)
            propeller.solve(0.0, omega, rho0, 0.0);
        const double power = propeller.torque * omega;
        // The tip radius is 1, so the disc area A is simply pi.
        const double ideal = std::cbrt(2.0 * rho0 * M_PI * power * power);
        EXPECT_LT(propeller.thrust, ideal) << omega;
        EXPECT_GT(propeller.thrust, 0.6 * ideal) << omega;
    }
}

TEST(Propeller, ResetStartsTheInductionAfresh)
{
    VntBladeElement element;
    element.solve(0.0, 200.0, rho0, 0.0);
    EXPECT_GT(element.inducedVelocity, 1.0);
    element.reset();
    EXPECT_EQ(element.inducedVelocity, 0.0);
    EXPECT_EQ(element.swirlInduction, 0.0);
    EXPECT_EQ(element.elementThrust, 0.0);
}

TEST(Propeller, ResetRepeatsTheSolutionsOfAFreshPropeller)
{
    VntPropeller fresh = builtPropeller();
    VntPropeller used = builtPropeller();
    // A different speed and shaft rate leave a history that would show in the comparison if reset
    // kept any of it.
    for (int i = 0; i < 20; ++i)
        used.solve(40.0, 150.0, rho0, 0.0);
    used.reset();
    for (int i = 0; i < 5; ++i) {
        fresh.solve(25.0, 120.0, rho0, 0.0);
        used.solve(25.0, 120.0, rho0, 0.0);
        // Compared after every call and not just at the end, because both propellers would settle
        // to the same state anyway and hide a leftover start value.
        EXPECT_DOUBLE_EQ(used.thrust, fresh.thrust) << i;
        EXPECT_DOUBLE_EQ(used.torque, fresh.torque) << i;
    }
}

TEST(Propeller, ThrustAndTorqueAreTheSumsOfTheElements)
{
    VntPropeller propeller = builtPropeller();
    for (int i = 0; i < 10; ++i)
        propeller.solve(30.0, 180.0, rho0, 0.0);
    double thrust = 0.0, torque = 0.0;
    for (const VntBladeElement& element : propeller.elements) {
        thrust += element.elementThrust;
        torque += element.elementTorque;
        EXPECT_DOUBLE_EQ(element.elementThrust, element.width * element.thrustPerRadius);
    }
    EXPECT_DOUBLE_EQ(propeller.thrust, thrust);
    EXPECT_DOUBLE_EQ(propeller.torque, torque);
    EXPECT_GT(propeller.thrust, 0.0);
    EXPECT_GT(propeller.torque, 0.0);
    // Revolutions per second, about 28.65, which makes the advance ratio 30 / (2 * 28.65) = 0.524.
    // The 16 below is the diameter to the fourth power.
    const double n = 180.0 / (2.0 * M_PI);
    EXPECT_NEAR(propeller.advanceRatio, 30.0 / (2.0 * n), 1e-12);
    EXPECT_NEAR(propeller.thrustCoefficient, thrust / (rho0 * n * n * 16.0), 1e-12);
    EXPECT_GT(propeller.efficiency, 0.3);
    // The strict bound also rules out the value 1 that stands in for an efficiency out of range.
    EXPECT_LT(propeller.efficiency, 1.0);
}

TEST(Propeller, StoppedPropellerKeepsItsCoefficients)
{
    VntPropeller propeller = builtPropeller();
    propeller.solve(30.0, 180.0, rho0, 0.0);
    const double efficiency = propeller.efficiency, ct = propeller.thrustCoefficient;
    const double cq = propeller.torqueCoefficient, j = propeller.advanceRatio;
    // At zero shaft speed the coefficients would divide by zero, so the last ones must stay
    // exactly as they were.
    propeller.solve(30.0, 0.0, rho0, 0.0);
    EXPECT_EQ(propeller.efficiency, efficiency);
    EXPECT_EQ(propeller.thrustCoefficient, ct);
    EXPECT_EQ(propeller.torqueCoefficient, cq);
    EXPECT_EQ(propeller.advanceRatio, j);
    EXPECT_NE(propeller.thrust, 0.0); // the stopped blades still feel the air
}

// Efficiency out of 0..1 (a windmilling or braking propeller) is reported as 1.
TEST(Propeller, EfficiencyOutsideZeroToOneIsReportedAsOne)
{
    struct Case
    {
        double v, omega;
    };
    const Case cases[] = {{30.0, 180.0}, {60.0, 40.0}, {80.0, 60.0}, {45.0, 100.0}, {10.0, 200.0}, {-10.0, 150.0}};
    int outside = 0;
    for (const Case& c : cases) {
        VntPropeller propeller = builtPropeller();
        for (int i = 0; i < 10; ++i)
            propeller.solve(c.v, c.omega, rho0, 0.0);
        const double raw =
            propeller.thrustCoefficient / propeller.torqueCoefficient * propeller.advanceRatio / (2.0 * M_PI);
        // A NaN fails both comparisons and so counts as outside.
        const bool inside = raw >= 0.0 && raw <= 1.0;
        outside += inside ? 0 : 1;
        EXPECT_DOUBLE_EQ(propeller.efficiency, inside ? raw : 1.0) << c.v << " m/s " << c.omega << " rad/s";
    }
    // Makes sure the cases really reach the replaced value; otherwise the loop could pass without
    // testing it.
    EXPECT_GT(outside, 0);
}

TEST(Propeller, PitchOffsetAddsToEveryBladeAngle)
{
    VntPropeller flat = builtPropeller();
    VntPropeller coarse = builtPropeller();
    for (int i = 0; i < 10; ++i) {
        flat.solve(30.0, 150.0, rho0, 0.0);
        // The offset is in radians, about 2.8 degrees, and is the only difference between the two
        // propellers.
        coarse.solve(30.0, 150.0, rho0, 0.04908738521234052);
    }
    EXPECT_GT(coarse.thrust, flat.thrust);
    EXPECT_GT(coarse.torque, flat.torque);
}
