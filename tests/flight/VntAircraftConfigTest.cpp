/*
 * Checks how an aircraft configuration is read from key = value text, and how its speed polar,
 * sink = A v² + B v + C with v in km/h, is fitted, scaled with the mass and shifted by wind. Apart
 * from the missing-file test, each one writes its text into a temporary folder and opens it
 * against a fake aircraft. Tests that go on to update the configuration or set a wind first hook a
 * mass model to that aircraft, because the polar scale comes from its masses. Refused files show
 * in a false result and in the text captured from stderr.
 */
#include "flight/VntAircraftConfig.h"
#include "flight/VntAircraftMass.h"

#include "FlightTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds one configuration with its own folder and fake aircraft, so that no key, digest byte or
// mass model carries over; the loops build a new one per case. The path is kept because a refused
// polar has to name its file.
struct ConfigFixture
{
    bool open(const std::string& text)
    {
        path = dir.write("config.cfg", text);
        return config.open(path, &aircraft);
    }
    // Evaluates the unscaled fit, so it agrees with the scaled polar only while polarScale is 1.
    // Sink is negative.
    double sinkAt(double v) const { return config.polarA * v * v + config.polarB * v + config.polarC; }

    TempDir dir;
    std::string path;
    VntAircraftConfig config;
    FakeAircraft aircraft;
};

} // namespace

TEST(AircraftConfig, DefaultPolarFitsTheThreePoints)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open("# nothing set\n"));
    // The slopes between the points, -2/85 = -0.023529 and -4.5/60 = -0.075, differ by -0.051471
    // over 145 km/h, which gives A = -3.5497e-4. B and C then follow from the first slope and the
    // first point.
    EXPECT_NEAR(f.config.polarA, -3.5497e-4, 1e-8);
    EXPECT_NEAR(f.config.polarB, 0.066988, 1e-6);
    EXPECT_NEAR(f.config.polarC, -3.6293, 1e-4);
    struct Point
    {
        double v, w;
    };
    for (const Point& p : {Point{85, -0.5}, Point{170, -2.5}, Point{230, -7}})
        EXPECT_NEAR(f.sinkAt(p.v), p.w, 1e-9) << p.v;

    VntAircraftMass mass; // 300 kg at its 300 kg reference
    f.aircraft.massModel = &mass;
    f.config.update(&f.aircraft);
    EXPECT_DOUBLE_EQ(f.config.polarScale, 1.0);
    // The top of the parabola, C - B²/(4A) = -3.6293 + 3.1604, reached near 94 km/h.
    EXPECT_NEAR(f.config.minSink, -0.4689, 1e-4);
    EXPECT_NEAR(f.config.wingLoading, 300.0 / 11.0, 1e-12);
}

TEST(AircraftConfig, SingleKeyLeavesTheRestAtTheDefaults)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open("gmax = 8\n"));
    // A fresh object is the reference, so these checks hold even when a default number is changed.
    VntAircraftConfig defaults;
    EXPECT_EQ(f.config.gMax, 8.0);
    EXPECT_EQ(f.config.gMin, defaults.gMin);
    EXPECT_EQ(f.config.flutterSpeed, defaults.flutterSpeed);
    EXPECT_EQ(f.config.winchSpeed, defaults.winchSpeed);
    EXPECT_EQ(f.config.cameraFront, 0.4);
    EXPECT_FALSE(f.config.hasTowHook);
    EXPECT_NEAR(f.config.polarA, -3.5497e-4, 1e-8);
}

TEST(AircraftConfig, KeysSetTheirFieldsWithTheFileFactor)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open("winch_speed = 100\nvflutter = 250\nwingflex_c = 200\nwingflex_k = 9000\n"
                       "wingflex_mass = 40\ntrack_ribbon_offset = 1.5\nground_vehicle = true\n"
                       "eye_pos = [ 1.2 0 -0.6 ]\ncp_front = 0.3\ngmin = -4\nwingarea = 15\nwingloading = 30\n"));
    // The km/h factor is the rounded 0.2777778. Dividing by 3.6 instead would miss this value by
    // about 2e-6, far outside the tolerance.
    EXPECT_NEAR(f.config.winchSpeed, 27.77778, 1e-9);
    EXPECT_DOUBLE_EQ(f.config.flutterSpeed, 250 * 0.2777778);
    EXPECT_EQ(f.config.wingFlexDamping, 200.0);
    EXPECT_EQ(f.config.wingFlexStiffness, 9000.0);
    EXPECT_EQ(f.config.wingFlexMass, 40.0);
    EXPECT_EQ(f.config.trackRibbonOffset, 1.5);
    EXPECT_TRUE(f.config.groundVehicle);
    EXPECT_EQ(f.config.eyePosition, BtkVec3d(1.2, 0, -0.6));
    EXPECT_EQ(f.config.cameraFront, 0.3);
    EXPECT_EQ(f.config.gMin, -4.0);
    EXPECT_EQ(f.config.wingArea, 15.0);
    EXPECT_EQ(f.config.referenceWingLoading, 30.0);
}

TEST(AircraftConfig, AeroCoordinatesFlipOnlyTheHooksAfterTheFlag)
{
    struct Case
    {
        const char* text;
        BtkVec3d tow;
        BtkVec3d winch;
    };
    // The flag works in file order: x and z of a hook read after it change sign, while a hook read
    // before it keeps its value. The second case names no winch hook, so that position stays zero.
    const Case cases[] = {
        {"tow_hook_pos = [ 1 0 0.2 ]\naero_coordinate_system = true\nwinch_hook_pos = [ 0.3 0 0.4 ]\n", {1, 0, 0.2},
         {-0.3, 0, -0.4}},
        {"aero_coordinate_system = true\ntow_hook_pos = [ 1 0 0.2 ]\neye_pos = [ 1 0 1 ]\n", {-1, 0, -0.2}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ConfigFixture f;
        ASSERT_TRUE(f.open(c.text));
        EXPECT_EQ(f.config.towHookPosition, c.tow) << c.text;
        EXPECT_EQ(f.config.winchHookPosition, c.winch) << c.text;
        EXPECT_TRUE(f.config.hasTowHook);
    }
    ConfigFixture eye;
    ASSERT_TRUE(eye.open("aero_coordinate_system = true\neye_pos = [ 1 0 1 ]\n"));
    EXPECT_EQ(eye.config.eyePosition, BtkVec3d(1, 0, 1)); // the eye point is never flipped
}

TEST(AircraftConfig, MalformedPositionsFailWithTheirMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // A position takes exactly three numbers; these give two, four and one, each with the message
    // of its own key.
    const Case cases[] = {
        {"eye_pos = [ 1 2 ]\n", "syntax error in eye position value"},
        {"tow_hook_pos = [ 1 2 3 4 ]\n", "syntax error in hook position value"},
        {"winch_hook_pos = [ 1 ]\n", "syntax error in winch hook position value"},
    };
    for (const Case& c : cases) {
        ConfigFixture f;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(f.open(c.text));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.text;
    }
}

TEST(AircraftConfig, PolarsThatLeaveADivisionOpenAreRefusedNamingTheFile)
{
    // The first text makes the second speed equal to the default third one, 230. A straight line
    // gives A = 0, by which the speed to fly divides, and the upward bend has slopes -2/85 and
    // 2/60, so A would be positive. The wing area divides the mass in the wing loading.
    const char* texts[] = {
        "v2 = 230\n",                           // two equal speeds
        "v1 = 100\nv2 = 100\nv3 = 100\n",       // all equal
        "v1 = 100\nw1 = -1\nv2 = 200\nw2 = -2\nv3 = 300\nw3 = -3\n", // a straight line
        "w1 = -1\nw2 = -3\nw3 = -1\n",          // bends upwards
        "wingarea = 0\n",
    };
    for (const char* text : texts) {
        ConfigFixture f;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(f.open(text)) << text;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(f.path), std::string::npos) << text;
        // A refusal must not leave an infinite or NaN coefficient behind.
        EXPECT_TRUE(std::isfinite(f.config.polarA));
    }
}

TEST(AircraftConfig, UnopenableFileFails)
{
    VntAircraftConfig config;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(config.open("/nonexistent/config.cfg", nullptr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VntAircraftConfig: couldn't open config file!"),
              std::string::npos);
}

TEST(AircraftConfig, HeavierAircraftScalesThePolar)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open("wingarea = 10\n"));
    VntAircraftMass mass;
    mass.referenceMass = 300;
    mass.totalMass = 360; // 20 % heavier
    f.aircraft.massModel = &mass;
    f.config.update(&f.aircraft);
    // At the same angle of attack, speed grows with the square root of the weight, here 360/300 =
    // 1.2.
    const double k = std::sqrt(1.2);
    EXPECT_DOUBLE_EQ(f.config.polarScale, k);
    EXPECT_DOUBLE_EQ(f.config.scaledC, k * f.config.polarC);
    // Putting v = V/k into the polar and multiplying the sink by k gives A/k, B and k C, which is
    // why B stays as it is.
    EXPECT_DOUBLE_EQ(f.config.scaledA, f.config.polarA / k);
    EXPECT_DOUBLE_EQ(f.config.scaledB, f.config.polarB);
    EXPECT_DOUBLE_EQ(f.config.wingLoading, 36.0);
    // Every point of the heavier polar is the reference point with speed and sink times k.
    const double v = 120, w = f.config.polarA * v * v + f.config.polarB * v + f.config.polarC;
    const double kv = k * v;
    EXPECT_NEAR(f.config.scaledA * kv * kv + f.config.scaledB * kv + f.config.scaledC, k * w, 1e-12);
}

TEST(AircraftConfig, HeadwindShiftsThePointSpeedsBeforeTheFit)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open(""));
    VntAircraftMass mass;
    f.aircraft.massModel = &mass;
    // The wind comes in m/s and radians, but the fit works in km/h, so 10 becomes 36. Angle 0 is
    // straight ahead: the 85 km/h point moves to 49 with its sink unchanged.
    f.config.setWind(10.0, 0.0, &f.aircraft);
    EXPECT_DOUBLE_EQ(f.config.windSpeed, 36.0);
    struct Point
    {
        double v, w;
    };
    for (const Point& p : {Point{85 - 36, -0.5}, Point{170 - 36, -2.5}, Point{230 - 36, -7}})
        EXPECT_NEAR(f.sinkAt(p.v), p.w, 1e-9) << p.v;
    // No update call follows, so setWind has to refresh the scaled coefficients itself.
    EXPECT_DOUBLE_EQ(f.config.scaledA, f.config.polarA); // rescaled at k = 1
}

TEST(AircraftConfig, CrosswindCorrectionUsesTheSpeedAlongTheCourse)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open(""));
    VntAircraftMass mass;
    f.aircraft.massModel = &mass;
    const double theta = M_PI / 2, W = 36.0;
    f.config.setWind(10.0, theta, &f.aircraft);
    for (double v : {85.0, 170.0, 230.0}) {
        // With the wind square to the course, part of the airspeed cancels the drift and sqrt(v² -
        // W²) is left along the course: 85 km/h gives sqrt(7225 - 1296) = 77.
        const double u = v * std::sqrt(1 - (W / v) * (W / v));
        const double w = v == 85.0 ? -0.5 : (v == 170.0 ? -2.5 : -7.0);
        EXPECT_NEAR(f.sinkAt(u), w, 1e-9);
    }
}

TEST(AircraftConfig, WindThatAdmitsNoFitKeepsThePreviousPolar)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open(""));
    VntAircraftMass mass;
    f.aircraft.massModel = &mass;
    const double a = f.config.polarA, b = f.config.polarB, c = f.config.polarC;
    // 144/85 is above 1, so the root of the crosswind correction has no real value for that point.
    // The fit has to be given up before any coefficient is overwritten.
    f.config.setWind(40.0, M_PI / 2, &f.aircraft); // 144 km/h across: faster than the first point
    EXPECT_EQ(f.config.polarA, a);
    EXPECT_EQ(f.config.polarB, b);
    EXPECT_EQ(f.config.polarC, c);
    EXPECT_TRUE(std::isfinite(f.config.minSink));
}

TEST(AircraftConfig, SinkAtSpeedToFlyIsThePolarAtTheMacCreadySpeed)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open(""));
    VntAircraftMass mass;
    f.aircraft.massModel = &mass;
    f.config.update(&f.aircraft);
    for (float macCready : {0.0f, 1.0f, 2.5f}) {
        f.aircraft.ownControls.macCready = macCready;
        // Setting the derivative of (w - macCready)/v to zero gives v² = (C - macCready)/A. Both
        // terms are negative here, so the root is real: about 101 km/h at 0 and 131 km/h at 2.5.
        const double v = std::sqrt((f.config.scaledC - macCready) / f.config.scaledA);
        EXPECT_NEAR(f.config.getSinkAtSpeedToFly(&f.aircraft), f.sinkAt(v), 1e-12) << macCready;
    }
}

TEST(AircraftConfig, DigestGetsHooksLimitsAndTheFlutterSpeedInKmh)
{
    ConfigFixture f;
    ASSERT_TRUE(f.open("eye_pos = [ 1 0 0 ]\ntow_hook_pos = [ 1 0 0.2 ]\nwinch_speed = 100\ngmax = 5.3\n"
                       "vflutter = 250\nwinch_hook_pos = [ 0.1 0 0.4 ]\ngmin = -2.65\nv1 = 80\n"));
    f.aircraft.digest.finalize();
    // The digest runs over raw doubles in the order of the keys in the file, so reordering the
    // keys changes it. Eye position, winch speed and v1 add nothing, and the flutter speed goes in
    // as the 250 of the file, before its conversion to m/s.
    const double values[] = {1, 0, 0.2, 5.3, 250, 0.1, 0, 0.4, -2.65};
    MD5 expected;
    expected.update(values, sizeof values);
    expected.finalize();
    EXPECT_EQ(f.aircraft.digest.hexDigest(), expected.hexDigest());
}
