// The needle gauges on the demo instrument models (and tiny models written here for the
// gauges the demo glider does not carry): what each reads, its unit, limits and table,
// and the matrices it writes.
#include "engine/GngLinearControl.h"
#include "engine/GngNativeIO.h"
#include "engine/GngVertexArrayGroup.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntCombustionEngine.h"
#include "instruments/VntAirspeedInd.h"
#include "instruments/VntAltimeter.h"
#include "instruments/VntAttitudeIndicator.h"
#include "instruments/VntCompass.h"
#include "instruments/VntFuelGauge.h"
#include "instruments/VntGMeter.h"
#include "instruments/VntOilTempGauge.h"
#include "instruments/VntTachometer.h"
#include "instruments/VntTurnSlipIndicator.h"
#include "instruments/VntVariometer.h"
#include "instruments/VntYawString.h"
#include "support/LogCapture.h"

#include "InstrumentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shared placement for nearly every gauge below. The yaw string test passes its own non-zero
// position instead.
const float origin[3] = {0, 0, 0};

std::string model(const char* name)
{
    return Btk::dataDir + "/instruments/" + name;
}

// Passes on findNode's result unchecked, and callers dereference it at once, so call it only after
// initialize has passed an ASSERT_TRUE and with a name the model is known to hold.
GngTransform* node(VntInstrument& instrument, const char* name)
{
    return static_cast<GngTransform*>(instrument.findNode(name, GngTypeId::Transform));
}

// A model of one node of each given name: transforms, or linear controls when asked,
// each holding a small triangle.
std::string writeModel(TempDir& dir, const char* file, std::initializer_list<const char*> names, bool controls)
{
    // Declared before the ref pointers, so it is destroyed after them and the nodes never outlive
    // the scene they were built with.
    GngScene scene;
    BtkRefPtr<GngGroup> root = new GngGroup(&scene);
    root->setName("root");
    for (const char* name : names) {
        BtkRefPtr<GngTransform> holder;
        if (controls) {
            auto* control = new GngLinearControl(&scene, GngLinearControl::Rotation);
            // Axis x matches the angles the transform needles are read by. With a range of 0 to 1,
            // time() is directly the fraction of full deflection, so tests can compare it with
            // 0.25 or 0.75. The pivot is non-zero so that scaling it gives a visible result.
            control->axis[0] = 1;
            control->pivot[0] = control->pivot[1] = control->pivot[2] = 0.5f;
            control->rangeStart = 0;
            control->rangeEnd = 1;
            holder = control;
        } else {
            holder = new GngTransform(&scene);
        }
        holder->setName(name);
        BtkRefPtr<GngVertexArrayGroup> mesh = new GngVertexArrayGroup(&scene);
        auto* vertices = new GngVertexArray3f;
        vertices->append(GngVec3d(0, 0, 0));
        vertices->append(GngVec3d(0, 1, 0));
        vertices->append(GngVec3d(0, 0, -1));
        mesh->vertices = vertices;
        holder->addChild(mesh.get());
        root->addChild(holder.get());
    }
    const std::string path = dir.file(file);
    GngNativeIO writer;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do
    // not compile in a function that returns a string.
    EXPECT_TRUE(writer.write(root.get(), path));
    return path;
}

} // namespace

// Each needle turns once per 1000, 10000 and 100000 display units. For the first case 1334 - 100 =
// 1234 m: the hundred needle shows 234/1000 of a turn, 84.24 degrees, the thousand needle
// 1234/10000, 44.424, and the last 4.4424. Heights below the reference turn the needles backwards:
// -50 m gives -18 degrees.
TEST(NeedleGauges, AltimeterTurnsItsNeedlesByTheHeightAboveItsReference)
{
    struct Case
    {
        double altitude;  // m
        float reference;  // m, the aircraft's altimeter reference
        int units;        // 1 imperial
        double hundred, thousand, tenThousand; // degrees
    };
    // The fractions pin down the rounding: 1234.7 m reads as 1234, and 1.9 m in imperial is cut to
    // 1 m before conversion, then 3.28 ft is cut to 3. Converting first would give 6 ft and 2.16
    // degrees on the hundred needle.
    const Case cases[] = {
        {1334.0, 100.0f, 0, 84.24, 44.424, 4.4424},
        {50.0, 100.0f, 0, -18.0, -1.8, -0.18},
        {1234.7, 0.0f, 0, 84.24, 44.424, 4.4424}, // whole metres
        {1.9, 0.0f, 1, 1.08, 0.108, 0.0108},      // 1 m, then 3 ft
        {3048.0, 0.0f, 1, 0.0, 360.0, 36.0},      // 10000 ft
    };
    for (const Case& c : cases) {
        PanelFixture f;
        f.options.units = c.units;
        VntAltimeter altimeter(&f.scene);
        ASSERT_TRUE(altimeter.initialize(model("vt_altimeter.gng"), origin, 1, 1));
        f.aircraft.altitude = c.altitude;
        f.aircraft.airfieldElevation = c.reference;
        altimeter.update(0.02, &f.flight);
        // Applied to the difference, not to each angle, so that an expected 360 matches a measured
        // 0 and values either side of the half turn do not fail by a whole turn.
        auto wrap = [](double a) { return std::remainder(a, 360.0); };
        EXPECT_NEAR(wrap(angleAboutX(node(altimeter, "hundred needle")) - c.hundred), 0.0, 1e-3) << c.altitude;
        EXPECT_NEAR(wrap(angleAboutX(node(altimeter, "thousand needle")) - c.thousand), 0.0, 1e-3) << c.altitude;
        EXPECT_NEAR(wrap(angleAboutX(node(altimeter, "ten thousand needle")) - c.tenThousand), 0.0, 1e-3);
    }
}

// The offset is subtracted from the height: 510 m with an offset of 10 shows 500.
TEST(NeedleGauges, AltimeterDragRightReadsLower)
{
    PanelFixture f;
    VntAltimeter altimeter(&f.scene);
    ASSERT_TRUE(altimeter.initialize(model("vt_altimeter.gng"), origin, 1, 1));
    testing::internal::CaptureStderr();
    altimeter.mousePress(100, 10, 1, node(altimeter, "hundred needle"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Altimeter clicked! (hundred needle)\n");
    // Right by four pixels, then back by two: the expected offset of 10 corresponds to the net two
    // pixels at 5 m each, so moving back must undo part of the setting rather than add to it.
    altimeter.mouseDrag(104, 10, nullptr);
    altimeter.mouseDrag(102, 10, nullptr);
    EXPECT_DOUBLE_EQ(altimeter.settingOffset, 10.0);
    f.aircraft.altitude = 510.0;
    altimeter.update(0.02, &f.flight);
    // 500 m: the long needle at six o'clock.
    EXPECT_NEAR(std::fabs(angleAboutX(node(altimeter, "hundred needle"))), 180.0, 1e-3);
}

// One radian of attack or sideslip halves the reading whatever its sign, and the two factors
// multiply, so both together leave a quarter: 25 m/s is 90 km/h, then 45, then 22.5. The result is
// held between 0 and 250 before it goes to the table.
TEST(NeedleGauges, AirspeedFallsAwayWithAngleOfAttackAndSideslipAndHoldsItsRange)
{
    struct Case
    {
        double ias;   // m/s
        double alpha; // rad
        double beta;  // rad
        int units;
        double shown; // display units fed to the table
    };
    const Case cases[] = {
        {25.0, 0.0, 0.0, 0, 90.0},
        {25.0, 1.0, 0.0, 0, 45.0},
        {25.0, 0.0, -1.0, 0, 45.0},
        {25.0, 1.0, 1.0, 0, 22.5},
        {25.0, 0.0, 0.0, 1, 25.0 * 1.9438446603753485},
        {100.0, 0.0, 0.0, 0, 250.0}, // beyond the maximum
        {-3.0, 0.0, 0.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        f.options.units = c.units;
        VntAirspeedInd airspeed(&f.scene);
        ASSERT_TRUE(airspeed.initialize(model("vt_airspeed.gng"), origin, 1, 1, {0, 250}, {0, 300}, 0, 250));
        f.aircraft.indicatedAirspeed = c.ias;
        f.aircraft.alpha = c.alpha;
        f.aircraft.beta = c.beta;
        airspeed.update(0.02, &f.flight);
        // The table runs straight from 0 to 300 degrees over 0 to 250 units, 1.2 degrees each, so
        // 90 km/h stands at 108. The remainder is needed for the top end, where 300 degrees may be
        // measured as -60.
        EXPECT_NEAR(std::remainder(angleAboutX(node(airspeed, "needle")) - c.shown * 300.0 / 250.0, 360.0), 0.0, 1e-3)
            << c.ias << " " << c.alpha << " " << c.beta;
    }
}

// The order of steps matters: convert to display units, hold to -5..5, then divide by the scale.
// With divisor 2, -9 m/s is first held to -5 and then shown as -2.5. Dividing first would show
// -4.5. Likewise -4 m/s passes the limit only once it is in knots, about -7.8.
TEST(NeedleGauges, VariometerHoldsItsLimitsShowsKnotsInImperialAndDividesByItsScale)
{
    struct Case
    {
        double vario; // m/s
        int units;
        double shown;
        double divisor = 1.0; // the flight computer's scale
    };
    for (const Case& c : {Case{-5.0, 0, -5.0}, Case{-7.0, 0, -5.0}, Case{-30.0, 0, -5.0}, Case{2.5, 0, 2.5},
                          Case{9.0, 0, 5.0}, Case{2.0, 1, 2.0 * 1.9438446603753485}, Case{-4.0, 1, -5.0},
                          Case{4.0, 0, 2.0, 2.0}, Case{-9.0, 0, -2.5, 2.0}, Case{1.5, 0, 3.0, 0.5}}) {
        PanelFixture f;
        f.options.units = c.units;
        VntVariometer vario(&f.scene);
        ASSERT_TRUE(vario.initialize(model("vt_vario.gng"), origin, 1, 1, {-5, 5}, {-250, 70}, -5, 5));
        vario.scaleDivisor = c.divisor;
        f.aircraft.vario = c.vario;
        vario.update(0.02, &f.flight);
        EXPECT_NEAR(vario.shownValue, c.shown, 1e-9) << c.vario;
        // The table spreads 320 degrees over 10 units, so 32 degrees per unit, with zero at -90. A
        // shown value of 2.5 stands at -10 degrees.
        const double angle = -250.0 + (c.shown + 5.0) * 32.0;
        EXPECT_NEAR(std::remainder(angleAboutX(node(vario, "needle")) - angle, 360.0), 0.0, 1e-3) << c.vario;
    }
}

// The ring turns by minus the heading: 90 degrees of heading gives -90 about z.
TEST(NeedleGauges, CompassRingTurnsAgainstTheHeadingAboutItsVerticalAxis)
{
    for (double heading : {0.0, 90.0, 200.0, 359.0}) {
        PanelFixture f;
        VntCompass compass(&f.scene);
        ASSERT_TRUE(compass.initialize(model("vt_compass.gng"), origin, 1));
        f.aircraft.heading = heading * M_PI / 180.0;
        compass.update(0.02, &f.flight);
        GngTransform* ring = node(compass, "compass_ring");
        EXPECT_NEAR(std::remainder(angleAboutZ(ring) + heading, 360.0), 0.0, 1e-3) << heading;
        // A rotation about z leaves this element at one, so the check catches a ring that is
        // tilted or turned about another axis.
        EXPECT_FLOAT_EQ(ring->matrix.at(2, 2), 1.0f);
    }
}

// Upward load is negative z in the aircraft's load vector, so -4.2 reads as +4.2 g. The extremes
// are taken from the lagged load, not the raw one, which is why the test runs long enough for the
// lag to settle before it compares them.
TEST(NeedleGauges, GMeterKeepsItsExtremesUntilClicked)
{
    PanelFixture f;
    VntGMeter meter(&f.scene);
    ASSERT_TRUE(meter.initialize(model("vt_gmeter.gng"), origin, 1, 1, {-5, 5}, {-240, 60}, -5, 5));
    // The needle table covers -5..5 g with -240..60 degrees, so 30 degrees per g and zero at -90:
    // 4.2 g stands at 36 and 1 g at -60.
    auto table = [](double g) { return -90.0 + g * 30.0; };
    GngTransform* maximum = node(meter, "max_needle");
    GngTransform* minimum = node(meter, "min_needle");
    GngTransform* current = node(meter, "curr_needle");

    f.aircraft.load = {0, 0, -4.2};
    for (int i = 0; i < 500; ++i)
        meter.update(0.02, &f.flight); // 10 s: the 0.5 s lag has settled
    EXPECT_NEAR(meter.maximumMemory, 4.2, 1e-6);
    EXPECT_NEAR(angleAboutX(maximum), table(4.2), 1e-3);
    f.aircraft.load = {0, 0, -1.0};
    for (int i = 0; i < 500; ++i)
        meter.update(0.02, &f.flight);
    EXPECT_NEAR(angleAboutX(current), table(1.0), 1e-3);
    EXPECT_NEAR(angleAboutX(maximum), table(4.2), 1e-3);
    // Below one g the minimum follows at once; the first half-second lag step.
    f.aircraft.load = {0, 0, -0.5};
    // One step as long as the lag's time constant goes half-way: from 1.0 towards 0.5 gives 0.75,
    // and the minimum needle stands at -67.5 degrees.
    meter.update(0.5, &f.flight);
    EXPECT_NEAR(meter.minimumMemory, 0.75, 1e-6);
    EXPECT_NEAR(angleAboutX(minimum), table(0.75), 1e-3);

    testing::internal::CaptureStderr();
    meter.mousePress(0, 0, 1, current);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "G-Meter clicked! (curr_needle) -> reset \n ");
    // The click resets the memory to 1 g but writes no matrix. The needle keeps its old angle
    // until the next update, as the following check shows.
    EXPECT_DOUBLE_EQ(meter.maximumMemory, 1.0);
    EXPECT_NEAR(angleAboutX(maximum), table(4.2), 1e-3); // still there
    f.aircraft.load = {0, 0, -1.5};
    // The lagged load starts this second at 0.75 and has to climb past 1 g before the maximum
    // moves, so a single short frame would not be enough.
    for (int i = 0; i < 50; ++i)
        meter.update(0.02, &f.flight);
    EXPECT_GT(meter.maximumMemory, 1.0);
    EXPECT_NEAR(angleAboutX(maximum), table(meter.maximumMemory), 1e-3);
}

// The limits of -3..3 are narrower than the table's -5..5, which shows that the clamp comes from
// the limits and not from the ends of the table.
TEST(NeedleGauges, GMeterWaitsForAPlayerAircraftAndClampsToItsRange)
{
    PanelFixture f;
    VntGMeter meter(&f.scene);
    ASSERT_TRUE(meter.initialize(model("vt_gmeter.gng"), origin, 1, 1, {-5, 5}, {-240, 60}, -3, 3));
    f.aircraft.load = {0, 0, -9.0};
    // Without a player aircraft the update must leave the lag at its starting 1 g, even over a
    // full second and with a 9 g load waiting. The pointer is put back before the loop, which then
    // lets the lag settle over 10 s.
    f.flight.playerAircraft = nullptr;
    meter.update(1.0, &f.flight);
    EXPECT_DOUBLE_EQ(meter.loadLag.value, 1.0);
    f.flight.playerAircraft = &f.aircraft;
    for (int i = 0; i < 200; ++i)
        meter.update(0.05, &f.flight);
    EXPECT_NEAR(meter.maximumMemory, 3.0, 1e-9);
}

// Both pointers are linear controls whose time is set within their own range, with 0.5 as the
// centre. The needle moves linearly with turn rate and reaches either end at 6 deg/s, so 3 gives
// 0.75 and 12 is held at 1.
TEST(NeedleGauges, TurnSlipBallFollowsTheLateralForceAndTheNeedleTheTurnRate)
{
    PanelFixture f;
    VntTurnSlipIndicator indicator(&f.scene);
    ASSERT_TRUE(indicator.initialize(model("vt_turnslip.gng"), origin, 1, 1, 60, 2));
    auto* ball = static_cast<GngLinearControl*>(indicator.findNode("ball control", GngTypeId::LinearControl));
    auto* needle = static_cast<GngLinearControl*>(indicator.findNode("needle control", GngTypeId::LinearControl));
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(needle, nullptr);
    // Normalises the control's time by its range, so the expectations do not depend on the range
    // stored in the demo model.
    auto fraction = [](const GngLinearControl* c) { return (c->time() - c->rangeStart) / (c->rangeEnd - c->rangeStart); };
    // Runs 20 s of frames, many time constants, so that the remaining lag error is far below the
    // 1e-6 tolerance.
    auto settle = [&] {
        for (int i = 0; i < 1000; ++i)
            indicator.update(0.02, &f.flight);
    };

    f.aircraft.totalForce = BtkVec3d(0, 0, -5000);
    settle();
    EXPECT_NEAR(fraction(ball), 0.5, 1e-6);
    EXPECT_NEAR(fraction(needle), 0.5, 1e-6);

    // Force to the right: 0.5 + 0.5 x ball scale x Fy / |F|, reached through a 1 s lag.
    f.aircraft.totalForce = BtkVec3d(0, 1000, -5000);
    // Works out to 0.5 + 1000 / 5099.02, about 0.696, so the single step below should stop near
    // 0.598.
    const double target = 0.5 + 0.5 * 2.0 * 1000.0 / std::sqrt(1000.0 * 1000.0 + 5000.0 * 5000.0);
    indicator.update(1.0, &f.flight); // a step of one time constant goes half-way
    EXPECT_NEAR(fraction(ball), 0.5 + (target - 0.5) / 2, 1e-6);
    settle();
    EXPECT_NEAR(fraction(ball), target, 1e-6);

    struct Case
    {
        double rate; // deg/s
        double needle;
    };
    // The zero rate comes last on purpose: it leaves the needle centred, and the checks after the
    // loop compare against that 0.5.
    for (const Case& c : {Case{3.0, 0.75}, Case{-6.0, 0.0}, Case{12.0, 1.0}, Case{0.0, 0.5}}) {
        f.aircraft.turnRate = c.rate;
        settle();
        EXPECT_NEAR(fraction(needle), c.needle, 1e-6) << c.rate;
    }
    // A frame too short to measure, or no force at all, moves nothing.
    f.aircraft.turnRate = 6.0;
    indicator.update(1e-7, &f.flight);
    f.aircraft.totalForce = BtkVec3d(0, 0, 0);
    // The ball's value divides by the size of the force, so zero force has to be skipped. The skip
    // covers the needle too: it stays at 0.5 although a rate of 6 would send it to the end of its
    // range.
    indicator.update(0.5, &f.flight);
    EXPECT_NEAR(fraction(needle), 0.5, 1e-6);
}

TEST(NeedleGauges, YawStringHangsUpTo5Point5MetresASecondThenStreamsAndFlutters)
{
    PanelFixture f;
    VntYawString yaw(&f.scene);
    const float pos[3] = {1, 2, 3};
    // Asking for more segments than the model holds is not an error. The search yields the ones
    // that exist, named from 1 while the vector counts from 0.
    ASSERT_TRUE(yaw.initialize(model("vt_yawstring.gng"), pos, 0.12, 7)); // the model has five
    ASSERT_EQ(yaw.segments.size(), 5u);
    EXPECT_FALSE(yaw.dockable);
    EXPECT_EQ(yaw.segments[0]->name(), "yaw string 1");
    EXPECT_EQ(yaw.segments[4]->name(), "yaw string 5");

    f.aircraft.beta = 0.2;
    // Exactly 5.5 still counts as hanging: every segment takes the same fixed bend and the flutter
    // phase does not advance.
    f.aircraft.trueAirspeed = 5.5;
    yaw.update(0.1, &f.flight);
    for (const auto& segment : yaw.segments)
        EXPECT_DOUBLE_EQ(segment->time(), 0.1);
    EXPECT_DOUBLE_EQ(yaw.flutterPhase, 0.0);

    f.aircraft.trueAirspeed = 5.6;
    yaw.update(0.1, &f.flight);
    // The phase grows by speed times 5 times the frame time, here 2.8 rad, starting from the zero
    // left by the hanging frame.
    const double phase = 5.6 * 5.0 * 0.1;
    EXPECT_NEAR(yaw.flutterPhase, phase, 1e-12);
    const double flutter = std::sin(phase) * 5.6 * 0.0005;
    const double beta = 0.2;
    // The first segment carries the sideslip with its sign reversed, about -0.39968 for 0.2 rad.
    // Of the rest, those at odd indices go to zero, which also clears the 0.1 left from hanging,
    // and those at even indices share one small flutter value.
    EXPECT_NEAR(yaw.segments[0]->time(), -(beta + beta / (beta * beta * beta * beta + 1.0)), 1e-12);
    EXPECT_DOUBLE_EQ(yaw.segments[1]->time(), 0.0);
    EXPECT_NEAR(yaw.segments[2]->time(), flutter, 1e-12);
    EXPECT_DOUBLE_EQ(yaw.segments[3]->time(), 0.0);
    EXPECT_NEAR(yaw.segments[4]->time(), flutter, 1e-12);

    // A hostile segment count costs a bounded search.
    VntYawString huge(&f.scene);
    ASSERT_TRUE(huge.initialize(model("vt_yawstring.gng"), pos, 0.12, 2000000000));
    EXPECT_EQ(huge.segments.size(), 5u);

    // Fast: speed capped at 33.3 m/s, the phase kept below a full turn.
    f.aircraft.trueAirspeed = 60.0;
    yaw.update(0.5, &f.flight);
    // The phase carries on from the 2.8 rad of the earlier frame: 2.8 + 83.33 = 86.13, less 13
    // full turns, leaves about 4.45. The capped speed is used here, since the raw 60 m/s would add
    // 150.
    EXPECT_NEAR(yaw.flutterPhase, std::fmod(phase + 33.333333333333336 * 5.0 * 0.5, 2 * M_PI), 1e-9);
}

TEST(NeedleGauges, AttitudeIndicatorSlidesWithPitchAndTurnsAgainstRoll)
{
    PanelFixture f;
    TempDir dir;
    VntAttitudeIndicator indicator(&f.scene);
    ASSERT_TRUE(indicator.initialize(writeModel(dir, "ai.gng", {"pitch transform", "roll transform"}, false), origin,
                                     1, 1));
    indicator.pitchScale = 0.3;
    f.aircraft.pitch = 50.0 * M_PI / 180.0; // beyond the 30 degree stop
    f.aircraft.roll = 0.5;
    indicator.update(0.02, &f.flight);
    GngTransform* pitch = node(indicator, "pitch transform");
    EXPECT_NEAR(pitch->matrix.at(2, 3), 30.0 * M_PI / 180.0 * 0.3, 1e-6);
    EXPECT_FLOAT_EQ(pitch->matrix.at(1, 3), 0.0f);
    EXPECT_NEAR(angleAboutX(node(indicator, "roll transform")), -0.5 * 180.0 / M_PI, 1e-4);
}

// The three gauges are run in three states: no source, a mid-range reading, and values past the
// limits. Engine speed is held in rad/s, so the test converts from rpm.
TEST(NeedleGauges, EngineGaugesFollowTheirEngineAndStayWithoutOne)
{
    PanelFixture f;
    TempDir dir;
    VntTachometer tacho(&f.scene);
    ASSERT_TRUE(tacho.initialize(writeModel(dir, "rpm.gng", {"needle_xfm"}, false), origin, 1, 1, {0, 6000}, {0, 300},
                                 0, 5000));
    VntOilTempGauge oil(&f.scene);
    ASSERT_TRUE(oil.initialize(writeModel(dir, "oil.gng", {"needle_ctl"}, true), origin, 1, 1, 40, 120));
    VntFuelGauge fuel(&f.scene);
    ASSERT_TRUE(fuel.initialize(writeModel(dir, "fuel.gng", {"needle_ctl"}, true), origin, 1, 1));
    auto* oilNeedle = static_cast<GngLinearControl*>(oil.findNode("needle_ctl", GngTypeId::AnimationNode));
    auto* fuelNeedle = static_cast<GngLinearControl*>(fuel.findNode("needle_ctl", GngTypeId::AnimationNode));

    // No engine, no mass model: every needle stays.
    const double oilBefore = oilNeedle->time(), fuelBefore = fuelNeedle->time();
    tacho.update(0.02, &f.flight);
    oil.update(0.02, &f.flight);
    fuel.update(0.02, &f.flight);
    EXPECT_DOUBLE_EQ(angleAboutX(node(tacho, "needle_xfm")), 0.0);
    EXPECT_DOUBLE_EQ(oilNeedle->time(), oilBefore);
    EXPECT_DOUBLE_EQ(fuelNeedle->time(), fuelBefore);

    auto* engine = new VntCombustionEngine;
    f.aircraft.engine = engine; // the aircraft deletes it
    engine->engineSpeed = 2000.0 * 2.0 * M_PI / 60.0;
    engine->oilTemperature = 100.0;
    f.aircraft.massModel = new VntAircraftMass;
    f.aircraft.massModel->fuelCapacity = 80.0;
    f.aircraft.massModel->fuelMass = 20.0;
    tacho.update(0.02, &f.flight);
    oil.update(0.02, &f.flight);
    fuel.update(0.02, &f.flight);
    // At 2000 rpm the table's 6000 to 300 degrees gives 100. Oil is (100 - 40) / (120 - 40) = 0.75
    // of its range, and fuel 20 / 80 = 0.25 of capacity.
    EXPECT_NEAR(angleAboutX(node(tacho, "needle_xfm")), 100.0, 1e-3);
    EXPECT_NEAR(oilNeedle->time(), 0.75, 1e-9);
    EXPECT_NEAR(fuelNeedle->time(), 0.25, 1e-9);

    engine->engineSpeed = 9000.0 * 2.0 * M_PI / 60.0;
    engine->oilTemperature = 150.0;
    // Fuel is shown as mass over capacity, so a zero capacity must be caught before the division.
    // The needle then goes to empty, although 20 of fuel mass is still set.
    f.aircraft.massModel->fuelCapacity = 0.0; // no tanks
    tacho.update(0.02, &f.flight);
    oil.update(0.02, &f.flight);
    fuel.update(0.02, &f.flight);
    // The limit of 5000 rpm takes effect below the table's end at 6000, so the needle stops at 250
    // degrees and not at 300. Oil above 120 likewise stops at the end of its range.
    EXPECT_NEAR(std::remainder(angleAboutX(node(tacho, "needle_xfm")) - 250.0, 360.0), 0.0, 1e-3); // 5000 rpm
    EXPECT_NEAR(oilNeedle->time(), 1.0, 1e-9);
    EXPECT_NEAR(fuelNeedle->time(), 0.0, 1e-9);
}

// The captured text is compared whole, so each gauge must stop at its first missing node and print
// exactly one message. A gauge that went on to look for its other needles would fail here.
TEST(NeedleGauges, AMissingRequiredNodeFailsTheInitialisationWithItsMessage)
{
    PanelFixture f;
    TempDir dir;
    const std::string empty = writeModel(dir, "empty.gng", {"other"}, false);
    const std::string plain = writeModel(dir, "plain.gng", {"needle_ctl"}, false);
    struct Case
    {
        std::function<bool()> init;
        const char* message;
    };
    // Declared ahead of the table because its lambdas capture them by reference and run only in
    // the loop below.
    VntAltimeter altimeter(&f.scene);
    VntAirspeedInd airspeed(&f.scene);
    VntVariometer vario(&f.scene);
    VntTachometer tacho(&f.scene);
    VntFuelGauge fuel(&f.scene);
    VntOilTempGauge oil(&f.scene);
    VntAttitudeIndicator attitude(&f.scene);
    VntGMeter meter(&f.scene);
    VntCompass compass(&f.scene);
    VntFuelGauge fuelOfTransforms(&f.scene);
    const Case cases[] = {
        {[&] { return altimeter.initialize(empty, origin, 1, 1); }, "VntAltimeter error: couldn't find hundred needle!\n"},
        {[&] { return airspeed.initialize(empty, origin, 1, 1, {0, 1}, {0, 1}, 0, 1); }, "VntAirspeedInd error: couldn't find needle!\n"},
        {[&] { return vario.initialize(empty, origin, 1, 1, {0, 1}, {0, 1}, -1, 1); }, "VntVariometer error: couldn't find needle!\n"},
        {[&] { return tacho.initialize(empty, origin, 1, 1, {0, 1}, {0, 1}, 0, 1); }, "VntTachometer error: couldn't find needle!\n"},
        {[&] { return fuel.initialize(empty, origin, 1, 1); }, "VntFuelGauge error: couldn't find needle!\n"},
        {[&] { return oil.initialize(empty, origin, 1, 1, 0, 1); }, "VntOilTempGauge error: couldn't find needle!\n"},
        {[&] { return attitude.initialize(empty, origin, 1, 1); }, "VntAttitudeIndicator error: couldn't find pitch transform!\n"},
        {[&] { return meter.initialize(empty, origin, 1, 1, {0, 1}, {0, 1}, -1, 1); }, "VntGMeter error: couldn't find curval needle!\n"},
        {[&] { return compass.initialize(empty, origin, 1); }, "VntCompass error: couldn't find compass ring!\n"},
        // A node of the right name but of another kind counts as missing.
        {[&] { return fuelOfTransforms.initialize(plain, origin, 1, 1); }, "VntFuelGauge error: couldn't find needle!\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.init()) << c.message;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    // The yaw string needs no node, only its model.
    VntYawString yaw(&f.scene);
    EXPECT_TRUE(yaw.initialize(empty, origin, 0.1, 3));
    EXPECT_TRUE(yaw.segments.empty());
    // The failure to open a model goes through the log, unlike the missing-node messages above,
    // which are read from stderr.
    LogCapture log;
    VntYawString missing(&f.scene);
    EXPECT_FALSE(missing.initialize(dir.file("none.gng"), origin, 0.1, 3));
    EXPECT_TRUE(log.contains("VntYawString: couldn't open 3D model: " + dir.file("none.gng")));
}

// The single point does not fail the initialisation. The warning comes while loading, and the
// second count shows that updates add none, which would otherwise repeat on every frame.
TEST(NeedleGauges, ATableOfFewerThanTwoPointsWarnsOnceAndLeavesTheNeedleStill)
{
    PanelFixture f;
    LogCapture log;
    VntAirspeedInd airspeed(&f.scene);
    ASSERT_TRUE(airspeed.initialize(model("vt_airspeed.gng"), origin, 1, 1, {100}, {90}, 0, 250));
    EXPECT_EQ(log.count("needle table needs two or more points"), 1);
    f.aircraft.indicatedAirspeed = 30.0;
    for (int i = 0; i < 3; ++i)
        airspeed.update(0.02, &f.flight);
    EXPECT_DOUBLE_EQ(angleAboutX(node(airspeed, "needle")), 0.0);
    EXPECT_EQ(log.count("needle table"), 1);
}

// The scale is written into the vertex and pivot data at load time, not kept in a matrix: with
// width 2 and height 4, y = 1 becomes 2, z = -1 becomes -4, and a pivot of 0.5 is multiplied by 3.
TEST(NeedleGauges, LoadingScalesVerticesAndPivotsIntoTheModel)
{
    PanelFixture f;
    TempDir dir;
    VntFuelGauge fuel(&f.scene);
    ASSERT_TRUE(fuel.initialize(writeModel(dir, "fuel.gng", {"needle_ctl"}, true), origin, 2.0, 4.0));
    auto* control = static_cast<GngLinearControl*>(fuel.findNode("needle_ctl", GngTypeId::LinearControl));
    GngNodeList groups;
    fuel.findByType(GngTypeId::VertexArrayGroup, groups);
    // Must be fatal, since the next lines index the list. One node name was written, so exactly
    // one mesh is expected.
    ASSERT_EQ(groups.size(), 1u);
    GngVertexArray* vertices = static_cast<GngVertexArrayGroup*>(groups[0].get())->vertices.get();
    const GngVec3d y = vertices->get(1), z = vertices->get(2);
    EXPECT_DOUBLE_EQ(y.y, 2.0); // width
    EXPECT_DOUBLE_EQ(z.z, -4.0); // height
    // Pivots scale by the x factor, (width + height) / 2, in all three components.
    for (float p : control->pivot)
        EXPECT_FLOAT_EQ(p, 1.5f);
    // The instrument is placed by a pure translation; its dock copy shares the model.
    EXPECT_EQ(fuel.matrix.kind, GngKind::translation);
    ASSERT_EQ(fuel.dockTransform()->childCount(), 1u);
    // Compares pointers: both parents hold the same child node, so a needle moved by update moves
    // in the docked view as well.
    EXPECT_EQ(fuel.dockTransform()->child(0), fuel.child(0));
}
