// Airfoil records: block keys, polar files with the post-stall extension, table files and
// the correction to three dimensions.
#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "flight/VntPmAirfoil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double degree = M_PI / 180.0;

// Points from -10 to 14 degrees with a lift slope of 0.1 per degree.
std::string linearSet(double deflection = 0.0, double liftOffset = 0.0)
{
    std::string text = "set {\n  deflection = " + std::to_string(deflection) + "\n";
    for (int a = -10; a <= 14; ++a)
        text += "  p = [ " + std::to_string(a) + " " + std::to_string(0.1 * a + liftOffset) + " 0.01 -0.05 ]\n";
    return text + "}\n";
}

class AirfoilFiles : public ::testing::Test
{
protected:
    void SetUp() override { Btk::dataDir = dir.path(); }

    // Reads an airfoil block (the lines after its "{") for the profile "test".
    bool read(const std::string& keys)
    {
        const std::string path = dir.write("block.dat", keys + "}\n");
        BtkCfgFile file(path);
        return airfoil.read(file, nullptr);
    }
    bool readPolar(const std::string& polar, const std::string& keys = "k = 1\naspectratio = 1e6\n")
    {
        dir.write("airfoils/test.polar", polar);
        return read("name = test\nprofile = test\n" + keys);
    }
    const VntInterpTable& lift(size_t set = 0) const { return airfoil.clTable.tables.at(set); }

    TempDir dir;
    VntPmAirfoil airfoil;
};

// The angle of a lift point before the correction to aspect ratio 20 shifted it.
double sectionAngle(const VntInterpTable& lift, size_t i)
{
    return lift.x[i] - lift.y[i] / (20.0 * M_PI);
}

bool hasAngle(const VntInterpTable& lift, double degrees)
{
    for (size_t i = 0; i < lift.size(); ++i)
        if (std::fabs(sectionAngle(lift, i) - degrees * degree) < 1e-9)
            return true;
    return false;
}

} // namespace

TEST_F(AirfoilFiles, ClAdjustIsLimitedWhenRead)
{
    struct Case
    {
        const char* value;
        double expected;
    };
    const Case cases[] = {{"-0.5", 1.0}, {"2.5", 2.0}, {"1.5", 1.5}, {"0.8", 0.8}};
    for (const Case& c : cases) {
        airfoil = VntPmAirfoil();
        ASSERT_TRUE(readPolar(linearSet(), std::string("k = 1\naspectratio = 20\ncl_adjust = ") + c.value + "\n"));
        EXPECT_EQ(airfoil.clAdjust, c.expected) << c.value;
    }
}

TEST_F(AirfoilFiles, PolarIsExtendedOverTheWholeCircle)
{
    ASSERT_TRUE(readPolar(linearSet(), "k = 1\naspectratio = 20\n"));
    const VntInterpTable& cl = lift();
    // the extension's point at 14 deg is the polar's own, its mirror at 166 deg is added
    EXPECT_EQ(cl.size(), 25u + 2 * 16 + 1 + 14 + 15 + 1);
    for (double a : {-89.0, -84.0, -14.0, -91.0, -166.0, -180.0, 84.0, 96.0, 166.0, 180.0, 19.0})
        EXPECT_TRUE(hasAngle(cl, a)) << a;
    for (double a : {-9.5, 89.0, -94.0, 91.0})
        EXPECT_FALSE(hasAngle(cl, a)) << a;
    // at the stall angle the flat plate joins the polar: one point at 14 deg
    int at14 = 0;
    for (size_t i = 0; i < cl.size(); ++i)
        if (std::fabs(sectionAngle(cl, i) - 14.0 * degree) < 1e-9) {
            EXPECT_NEAR(cl.y[i], 1.4, 1e-6);
            ++at14;
        }
    EXPECT_EQ(at14, 1);
    EXPECT_TRUE(cl.isLookupReady());
}

// Flying backwards the trailing edge leads: at 180 deg - a a plate lifts the other way
// from a, here at 0.7 of the forward lift, on both sides of the circle. Lifting the same
// way would make a tail slide stable in pitch and a parked glider's wing lift in a
// tailwind.
TEST_F(AirfoilFiles, BackwardsTheSectionLiftsTheOtherWay)
{
    ASSERT_TRUE(readPolar(linearSet(), "k = 1\naspectratio = 20\n"));
    const VntInterpTable& cl = lift();
    auto liftAt = [&](double degrees) {
        for (size_t i = 0; i < cl.size(); ++i)
            if (std::fabs(sectionAngle(cl, i) - degrees * degree) < 1e-9)
                return cl.y[i];
        ADD_FAILURE() << "no point at " << degrees;
        return 0.0;
    };
    struct Case
    {
        double forward, backward; // deg
    };
    const Case cases[] = {{14.0, 166.0}, {44.0, 136.0}, {-14.0, -166.0}, {-39.0, -141.0}};
    for (const Case& c : cases) {
        const double ahead = liftAt(c.forward);
        EXPECT_NEAR(liftAt(c.backward), -0.7 * ahead, 1e-9) << c.backward;
        EXPECT_GT(std::fabs(ahead), 0.3) << c.forward;
    }
}

// Past the stall the centre of pressure moves aft, from the quarter chord at the stall to
// the mid chord at 90 deg; flying backwards it sits at the three-quarter chord. A moment of
// zero there (the force at the quarter chord) left a glider in a stable flat fall at 88 deg.
TEST_F(AirfoilFiles, PastTheStallTheCentreOfPressureMovesAft)
{
    ASSERT_TRUE(readPolar(linearSet(), "k = 1\naspectratio = 20\n"));
    const VntInterpTable& cl = lift();
    const VntInterpTable& cd = airfoil.cdTable.tables.at(0);
    const VntInterpTable& cm = airfoil.cmTable.tables.at(0);
    ASSERT_EQ(cd.size(), cl.size()); // the three curves share their angles
    ASSERT_EQ(cm.size(), cl.size());
    // chord fraction from the leading edge where the section's normal force acts
    auto centreOfPressure = [&](double degrees) {
        for (size_t i = 0; i < cl.size(); ++i)
            if (std::fabs(sectionAngle(cl, i) - degrees * degree) < 1e-9) {
                const double a = degrees * degree;
                const double normal = cl.y[i] * std::cos(a) + cd.y[i] * std::sin(a);
                return 0.25 - cm.y[i] / normal;
            }
        ADD_FAILURE() << "no point at " << degrees;
        return 0.0;
    };
    struct Case
    {
        double degrees, chord, tolerance;
    };
    // (the normal force takes the tables' drag, which holds the induced drag too)
    const Case cases[] = {
        {14.0, 0.25 + 0.05 / 1.4, 0.002}, // the polar's last point: its cm -0.05 at cl 1.4
        {19.0, 0.30, 0.01},               // just past the stall, near where the polar left it
        {84.0, 0.48, 0.01},
        {-84.0, 0.48, 0.01},
        {-89.0, 0.5, 0.01},   // the mid chord
        {166.0, 0.75, 0.005}, // backwards past the stall at 14 deg
        {-166.0, 0.7375, 0.005}, // past the one at -10 deg, 4 deg on towards 90
    };
    for (const Case& c : cases)
        EXPECT_NEAR(centreOfPressure(c.degrees), c.chord, c.tolerance) << c.degrees;
}

// A stall angle below the last point joins the flat plate there, but the extension still
// starts at the last point: the polar's own value at that angle must be the only one, or
// the induced-angle shift pulls the two apart and the lift table folds back.
TEST_F(AirfoilFiles, StallBelowTheLastPointKeepsEveryTableAscending)
{
    for (double aspectRatio : {2.5, 6.0, 20.0}) {
        airfoil = VntPmAirfoil();
        const std::string polar = "set {\n  alpha_stall = 0.2\n" + linearSet().substr(linearSet().find('\n') + 1);
        ASSERT_TRUE(readPolar(polar, "k = 1\naspectratio = " + std::to_string(aspectRatio) + "\n")) << aspectRatio;
        for (const VntInterpTable2D* table : {&airfoil.clTable, &airfoil.cdTable, &airfoil.cmTable})
            EXPECT_TRUE(table->tables.at(0).isLookupReady()) << aspectRatio;
        // the polar's last point (cl 1.4 at 14 deg) is looked up where the shift put it,
        // whichever way the cached segment comes from
        const double at = 14.0 * degree + 1.4 / (aspectRatio * M_PI);
        for (double from : {-1.0, 2.0}) {
            airfoil.lookup(from, 0.0);
            airfoil.lookup(at, 0.0);
            EXPECT_NEAR(airfoil.cl, 1.4, 1e-9) << aspectRatio << " from " << from;
        }
    }
}

TEST_F(AirfoilFiles, PolarThatFoldsBackAfterTheCorrectionIsRefused)
{
    // lift falling by 0.6 within one degree on a wing of aspect ratio 0.5: the induced
    // angle moves the 11 deg point below the 10 deg one (at aspect ratio 20 it stays above)
    const std::string polar = "set {\n  p = [ 0 0 0.01 0 ]\n  p = [ 10 1.6 0.02 0 ]\n  p = [ 11 1.0 0.2 0 ]\n}\n";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readPolar(polar, "k = 1\naspectratio = 0.5\n"));
    testing::internal::GetCapturedStderr();
    airfoil = VntPmAirfoil();
    EXPECT_TRUE(readPolar(polar, "k = 1\naspectratio = 20\n"));
}

TEST_F(AirfoilFiles, DeepStallDragAtAspectRatio20)
{
    ASSERT_TRUE(readPolar(linearSet(), "k = 0\naspectratio = 20\n"));
    EXPECT_NEAR(VntPmAirfoil::maximumDrag(20.0), 1.47, 1e-12);
    // the first extension point, -89 deg: CDmax sin^2 a + K_D cos a with K_D from the
    // polar's -10 deg point (k = 0: the correction adds no drag there)
    const double cdMax = 1.47, stall = -10.0 * degree, a = -89.0 * degree;
    const double kDrag = (0.01 - cdMax * std::sin(stall) * std::sin(stall)) / std::cos(stall);
    const VntInterpTable& cd = airfoil.cdTable.tables.at(0);
    const auto nearest = std::min_element(cd.x.begin(), cd.x.end(),
                                          [&](double p, double q) { return std::fabs(p - a) < std::fabs(q - a); });
    EXPECT_NEAR(cd.y[nearest - cd.x.begin()], cdMax * std::sin(a) * std::sin(a) + kDrag * std::cos(a), 1e-12);
}

TEST_F(AirfoilFiles, CorrectionToThreeDimensionsShiftsAndAddsInducedDrag)
{
    ASSERT_TRUE(readPolar("set {\n  p = [ -5 -0.5 0.01 0 ]\n  p = [ 5 1.0 0.01 0 ]\n}\n",
                          "k = 1\naspectratio = 20\ncd_adjust = 0.002\n"));
    const double shift = 1.0 / (20.0 * M_PI);
    const VntInterpTable& cd = airfoil.cdTable.tables.at(0);
    const VntInterpTable& cl = lift();
    bool found = false;
    for (size_t i = 0; i < cd.size(); ++i)
        if (std::fabs(cd.x[i] - (5.0 * degree + shift)) < 1e-12) {
            EXPECT_NEAR(cd.y[i], 0.01 + shift + 0.002, 1e-12);
            found = true;
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(std::any_of(cl.x.begin(), cl.x.end(), [&](double a) { return std::fabs(a - (5.0 * degree + shift)) < 1e-12; }));
}

TEST_F(AirfoilFiles, LookupWrapsOnlyBelowMinusPi)
{
    ASSERT_TRUE(readPolar(linearSet()));
    airfoil.lookup(-3.5 + 2.0 * M_PI, 0.0);
    const double wrapped = airfoil.cl;
    airfoil.lookup(-3.5, 0.0);
    EXPECT_EQ(airfoil.cl, wrapped);
    airfoil.lookup(3.5, 0.0); // clamped at the table's end, 180 deg
    EXPECT_EQ(airfoil.cl, lift().y.back());
}

TEST_F(AirfoilFiles, DeflectionsBlendAndExtrapolate)
{
    ASSERT_TRUE(readPolar(linearSet(0.0) + linearSet(10.0, 0.4)));
    const double a = 2.0 * degree;
    airfoil.lookup(a, 0.0);
    const double at0 = airfoil.cl;
    airfoil.lookup(a, 10.0);
    const double at10 = airfoil.cl;
    airfoil.lookup(a, 5.0);
    EXPECT_NEAR(airfoil.cl, (at0 + at10) / 2.0, 1e-12);
    airfoil.lookup(a, 20.0);
    EXPECT_NEAR(airfoil.cl, at10 + (at10 - at0), 1e-12);
    EXPECT_NEAR(at10 - at0, 0.4, 1e-3); // the induced shift differs a little between the sets
}

TEST_F(AirfoilFiles, PolarEndingInsideASetLoads)
{
    std::string polar = linearSet();
    polar.resize(polar.rfind('}'));
    ASSERT_TRUE(readPolar(polar));
    EXPECT_EQ(airfoil.clTable.keys.size(), 1u);
}

TEST_F(AirfoilFiles, BadBlocksAndDataAreRefused)
{
    struct Case
    {
        std::string polar, keys;
        const char* why;
    };
    const Case cases[] = {
        {linearSet(), "k = 1\naspectratio = 20\n", "fine"},
        {"set {\n  p = [ 1 0.1 0.01 ]\n}\n", "k = 1\naspectratio = 20\n", "point of three numbers"},
        {"set {\n  deflection = 2\n}\n", "k = 1\naspectratio = 20\n", "set without points"},
        {linearSet(), "aspectratio = 20\n", "no k"},
    };
    for (const Case& c : cases) {
        airfoil = VntPmAirfoil();
        EXPECT_EQ(readPolar(c.polar, c.keys), std::string(c.why) == "fine") << c.why;
    }
    // the file ends before the block's "}"
    airfoil = VntPmAirfoil();
    const std::string path = dir.write("open.dat", "name = x\nprofile = test\nk = 1\naspectratio = 20\n");
    BtkCfgFile file(path);
    EXPECT_FALSE(airfoil.read(file, nullptr));
}

TEST_F(AirfoilFiles, TablesAreReadWhenThereIsNoPolar)
{
    const std::string curve = "1\n0\n3\n-1 -0.1\n0 0.3\n1 0.7\n";
    dir.write("airfoils/tab.cl", curve);
    dir.write("airfoils/tab.cd", "1\n0\n2\n-1 0.02\n1 0.02\n");
    dir.write("airfoils/tab.cm", "1\n0\n2\n-1 -0.05\n1 -0.05\n");
    ASSERT_TRUE(read("name = tab\nprofile = tab\nk = 1\naspectratio = 1e9\n"));
    EXPECT_EQ(lift().size(), 3u); // no post-stall extension for tables
    airfoil.lookup(0.5, 0.0);
    EXPECT_NEAR(airfoil.cl, 0.5, 1e-6);

    // a binary table that cannot be read refuses the airfoil; a missing text table too
    dir.write("airfoils/bad.clb", std::string("\x05\x00\x00\x00", 4));
    dir.write("airfoils/bad.cd", "1\n0\n2\n-1 0.02\n1 0.02\n");
    airfoil = VntPmAirfoil();
    EXPECT_FALSE(read("name = bad\nprofile = bad\nk = 1\naspectratio = 10\n"));
    std::remove(dir.file("airfoils/tab.cm").c_str());
    airfoil = VntPmAirfoil();
    EXPECT_FALSE(read("name = tab\nprofile = tab\nk = 1\naspectratio = 10\n"));
}

TEST_F(AirfoilFiles, PolarEndingAtZeroDegreesStaysFinite)
{
    ASSERT_TRUE(readPolar("set {\n  p = [ -8 -0.6 0.012 0 ]\n  p = [ 0 0.2 0.01 0 ]\n}\n", "k = 1\naspectratio = 20\n"));
    for (size_t i = 0; i < lift().size(); ++i)
        EXPECT_TRUE(std::isfinite(lift().x[i]) && std::isfinite(lift().y[i])) << i;
}
