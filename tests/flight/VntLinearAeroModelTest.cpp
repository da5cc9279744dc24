/*
 * Checks the linear aerodynamic model, from the keys of its file to the force and moment in body
 * axes. A rig writes the file, initializes the model and keeps the log; a test then sets air and
 * controls, calls compute and reads the result from the model. Expected forces build on qS,
 * dynamic pressure times wing area. The 12.0 and 17.0 in them are the built-in span and area.
 */
#include "FlightTestSupport.h"
#include "flight/VntLinearAeroModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Has to agree with the density the model uses for the fake aircraft, since forces of thousands of
// newtons are compared to within 1e-9.
constexpr double rho0 = 1.2255; // kg/m^3 at sea level

// The constructor stores the outcome in loaded because a gtest ASSERT can't be used in a
// constructor, so tests check it before computing. Stderr is captured around initialize only, and
// log holds just the load messages.
struct LinearRig
{
    explicit LinearRig(const std::string& contents)
    {
        const std::string path = dir.write("aero.dat", contents);
        testing::internal::CaptureStderr();
        loaded = model.initialize(path, &aircraft);
        log = testing::internal::GetCapturedStderr();
    }

    // Air arriving along the body x axis tilted by alpha and beta (rad) at a speed (m/s).
    void setAir(double speed, double alpha, double beta)
    {
        aircraft.airVelocity = {speed * std::cos(alpha) * std::cos(beta), speed * std::sin(beta),
                                speed * std::sin(alpha) * std::cos(beta)};
        aircraft.trueAirspeed = speed;
        aircraft.alpha = alpha;
        aircraft.beta = beta;
    }

    void compute() { model.compute(0.02, &aircraft, nullptr); }

    TempDir dir;
    FakeAircraft aircraft;
    VntLinearAeroModel model;
    bool loaded = false;
    std::string log;
};

} // namespace

// An empty file is valid. Span 12 and area 17 give the aspect ratio 144 / 17 = 8.4706 and the mean
// chord 17 / 12 = 1.41667.
TEST(LinearAeroModel, EmptyFileProcessesTheBuiltInCoefficients)
{
    LinearRig rig("");
    ASSERT_TRUE(rig.loaded);
    const VntLinearAeroModel& m = rig.model;
    struct Case
    {
        const char* name;
        double value, expected, tolerance;
    };
    const Case cases[] = {
        {"aspectRatio", m.aspectRatio, 8.4706, 5e-5},      {"cLiftAlpha", m.cLiftAlpha, 5.0830, 5e-5},
        {"cDragInduced", m.cDragInduced, 0.048852, 5e-7},  {"meanChord", m.meanChord, 1.41667, 5e-6},
        {"pitchDamping", m.pitchDamping, -8.7833, 5e-5},   {"rollDamping", m.rollDamping, -2.82, 5e-7},
        {"yawDamping", m.yawDamping, -0.594, 5e-7},        {"cPitchElevator", m.cPitchElevator, 0.34208, 5e-6},
        {"cLiftElevator", m.cLiftElevator, -0.16616, 5e-6}, {"cRoll", m.cRoll, 0.062134, 5e-7},
        {"cSideRudder", m.cSideRudder, -0.052220, 5e-7},   {"cYawRudder", m.cYawRudder, 0.046272, 5e-7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.name;
}

// c_lift_a and c_drag_i from the file are overwritten by values worked out from the wing. The
// aspect ratio 15 * 15 / 15 = 15 gives a lift slope of about 5.544 instead of 10.
TEST(LinearAeroModel, LiftSlopeAndInducedDragAlwaysComeFromTheAspectRatio)
{
    LinearRig rig("c_lift_a = 10\nc_drag_i = 3\nwing_span = 15\nwing_area = 15\nk_factor = 1\n");
    ASSERT_TRUE(rig.loaded);
    const double f = M_PI * 15.0;
    EXPECT_DOUBLE_EQ(rig.model.aspectRatio, 15.0);
    EXPECT_DOUBLE_EQ(rig.model.cLiftAlpha, 2.0 * M_PI / (2.0 * M_PI / f + 1.0));
    EXPECT_DOUBLE_EQ(rig.model.cDragInduced, 1.0 / f);
    EXPECT_DOUBLE_EQ(rig.model.meanChord, 1.0);
}

// qS is 0.5 * 1.2255 * 900 * 17, about 9375 N. Lift is 0.41 of it, about 3844 N. The drag
// coefficient is 0.08 plus 0.41 squared times the induced factor, about 0.0882, which makes 827 N
// pointing backward.
TEST(LinearAeroModel, LevelAirGivesLiftDragAndPitchOfTheZeroCoefficients)
{
    LinearRig rig("");
    ASSERT_TRUE(rig.loaded);
    rig.setAir(30.0, 0.0, 0.0);
    rig.compute();
    const VntLinearAeroModel& m = rig.model;
    const double qS = rho0 * 0.5 * 900.0 * 17.0;
    EXPECT_NEAR(m.force.x, -qS * (0.41 * 0.41 * m.cDragInduced + 0.08), 1e-9);
    EXPECT_NEAR(m.force.y, 0.0, 1e-12);
    EXPECT_NEAR(m.force.z, -qS * 0.41, 1e-9);
    EXPECT_NEAR(m.moment.x, 0.0, 1e-12);
    EXPECT_NEAR(m.moment.y, qS * 0.02 * m.meanChord, 1e-9);
    EXPECT_NEAR(m.moment.z, 0.0, 1e-12);
}

TEST(LinearAeroModel, LiftCoefficientStopsAtTwo)
{
    LinearRig rig("");
    ASSERT_TRUE(rig.loaded);
    const double alpha = 0.5; // rad: 0.41 + 0.5 * 5.08 is well above 2
    rig.setAir(30.0, alpha, 0.0);
    rig.compute();
    const VntLinearAeroModel& m = rig.model;
    const double qS = rho0 * 0.5 * 900.0 * 17.0;
    // Induced drag uses the limited lift coefficient, not the 2.95 the slope would give: 4 *
    // 0.048852 + 0.08 = 0.2754.
    const double lift = qS * 2.0, drag = qS * (4.0 * m.cDragInduced + 0.08);
    // back from body axes into wind axes
    const double windX = std::cos(alpha) * m.force.x + std::sin(alpha) * m.force.z;
    const double windZ = -std::sin(alpha) * m.force.x + std::cos(alpha) * m.force.z;
    EXPECT_NEAR(windX, -drag, 1e-6);
    EXPECT_NEAR(windZ, -lift, 1e-6);
}

// One rig serves all the parts, so each input is set back before the next is tried; otherwise the
// effects would add up.
TEST(LinearAeroModel, ControlsAndRatesMoveTheirAxes)
{
    LinearRig rig("");
    ASSERT_TRUE(rig.loaded);
    rig.setAir(30.0, 0.0, 0.0);
    VntAircraftControls& c = rig.aircraft.ownControls;
    const VntLinearAeroModel& m = rig.model;
    const double qS = rho0 * 0.5 * 900.0 * 17.0;

    c.aileron = 1.0;
    rig.compute();
    EXPECT_NEAR(m.moment.x, qS * m.cRoll * 12.0, 1e-9);
    c.aileron = 0.0;

    c.elevator = 0.8;
    c.trim = 0.5; // together limited to 1
    rig.compute();
    EXPECT_NEAR(m.moment.y, qS * (0.02 + m.cPitchElevator) * m.meanChord, 1e-9);
    c.elevator = c.trim = 0.0;

    // The rate enters as rate / speed * span, here 0.3 / 30 * 12 = 0.12. yawDamping is negative,
    // so the moment works against the turn.
    rig.aircraft.bodyRates = {0.0, 0.0, 0.3};
    rig.compute();
    EXPECT_NEAR(m.moment.z, qS * m.yawDamping * 0.3 / 30.0 * 12.0, 1e-9);
    rig.aircraft.bodyRates = {};

    c.airbrakes = 1.0;
    c.flaps = 0.5;
    rig.compute();
    EXPECT_NEAR(m.force.x, -qS * (0.41 * 0.41 * m.cDragInduced + 0.08 + 0.15), 1e-9);
}

// The first compute leaves real forces behind, so the zeros show that slow air clears them rather
// than keeping the last result.
TEST(LinearAeroModel, NoForceBelowTheSmallestAirSpeed)
{
    LinearRig rig("");
    ASSERT_TRUE(rig.loaded);
    rig.setAir(30.0, 0.0, 0.0);
    rig.compute();
    rig.setAir(0.03, 0.1, 0.0); // below sqrt(0.001) m/s
    rig.compute();
    EXPECT_EQ(rig.model.force, BtkVec3d());
    EXPECT_EQ(rig.model.moment, BtkVec3d());
}

// An illegal area or span is logged and replaced by 1, and loading goes on. A limits list without
// exactly two numbers makes loading fail.
TEST(LinearAeroModel, BadValuesAreReplacedOrRefused)
{
    LinearRig area("wing_area = -3\n");
    EXPECT_TRUE(area.loaded);
    EXPECT_NE(area.log.find("linear aero.dat: illegal wing area definition"), std::string::npos);
    EXPECT_EQ(area.model.wingArea, 1.0);
    // The replacement comes before the derived values are worked out: 12 * 12 / 1 = 144.
    EXPECT_DOUBLE_EQ(area.model.aspectRatio, 144.0);

    LinearRig span("wing_span = 0\n");
    EXPECT_TRUE(span.loaded);
    EXPECT_NE(span.log.find("linear aero.dat: illegal wing span definition"), std::string::npos);
    EXPECT_EQ(span.model.span, 1.0);

    struct Case
    {
        const char* contents;
        const char* message;
    };
    const Case cases[] = {
        {"aileron_limits = [ -23 20 5 ]\n", "linear aero.dat: syntax error in aileron limits values"},
        {"elevator_limits = [ 10 ]\n", "linear aero.dat: syntax error in elevator limits values"},
        {"rudder_limits = [ ]\n", "linear aero.dat: syntax error in rudder limits values"},
    };
    for (const Case& c : cases) {
        LinearRig rig(c.contents);
        EXPECT_FALSE(rig.loaded) << c.contents;
        EXPECT_NE(rig.log.find(c.message), std::string::npos) << rig.log;
    }

    LinearRig limits("elevator_limits = [ -10 30 ]\nc_pitch_elev = -1\n");
    ASSERT_TRUE(limits.loaded);
    EXPECT_NEAR(limits.model.elevatorMin, -10.0 * M_PI / 180.0, 1e-12);
    // The file's coefficient is scaled by the upper limit in radians and changes sign: -1 with 30
    // degrees becomes +0.5236.
    EXPECT_NEAR(limits.model.cPitchElevator, 30.0 * M_PI / 180.0, 1e-12);

    VntLinearAeroModel model;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.initialize("/nonexistent/aero.dat", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open config file"), std::string::npos);
}
