// The panel aero model's file reading, digest, summation and automatic wing layout.
#include "FlightTestSupport.h"
#include "base/BtkApplicationPaths.h"
#include "flight/VntPmAeroModel.h"
#include "flight/VntPmFuselagePanel.h"
#include "flight/VntPmWingPanel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A data folder with one flat airfoil "flat" and a fuselage drag table "body".
class AeroFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Btk::dataDir is a global, and profile and drag table names in the blocks are looked up
        // in its airfoils folder, so it has to point here before any file is loaded.
        Btk::dataDir = dir.path();
        // Each point is angle in degrees, lift, drag, moment. Lift runs straight from -1 at -10
        // deg to 1 at 10 deg, or 0.1 per degree, with constant drag and no moment.
        dir.write("airfoils/flat.polar", "set {\n  p = [ -10 -1.0 0.02 0 ]\n  p = [ 10 1.0 0.02 0 ]\n}\n");
        dir.write("airfoils/body.cd", "2\n0 0.02\n100 0.02\n");
    }
    // Writes the body behind the "flat" airfoil block and returns the path. The airfoil comes
    // first because a panel can only name an airfoil whose block was already read. Each call uses
    // the name aero.dat again, so load one file before writing the next.
    std::string aero(const std::string& body)
    {
        return dir.write("aero.dat", "airfoil {\n  name = flat\n  profile = flat\n  k = 1\n  aspectratio = 10\n}\n" + body);
    }
    // Fills the fixture's one model; tests that load several files make a fresh model for each.
    bool load(const std::string& body) { return model.initialize(aero(body), &aircraft); }
    // A wrong index or a panel of another type throws here (at() and the reference cast), which
    // fails the test instead of reading a wrong object.
    const VntPmWingPanel& wing(size_t i) { return dynamic_cast<const VntPmWingPanel&>(*model.panels.at(i)); }

    TempDir dir;
    FakeAircraft aircraft;
    VntPmAeroModel model;
};

// The block is left open so that a test can append more keys; the caller adds the closing bracket.
// One side has an area of 5 x 1 + 2.5 x 0.75 = 6.875.
const char* const layoutExample = "wing {\n  name = example\n  geom_y = [ 0 5 7.5 ]\n  geom_x = [ 0 0 0 ]\n"
                                  "  geom_chord = [ 1 1 0.5 ]\n  geom_dihedral = [ 0 0 0 ]\n  geom_alpha = [ 0 0 0 ]\n"
                                  "  geom_airfoil = [ flat flat flat ]\n";

} // namespace

TEST_F(AeroFiles, PmAeroModel_NoPanelsGiveNoForce)
{
    ASSERT_TRUE(load(""));
    // With air flowing past, a zero force can only come from the empty panel list.
    aircraft.setAirspeed(30.0);
    model.compute(0.02, &aircraft, nullptr);
    EXPECT_EQ(model.force, BtkVec3d());
    EXPECT_EQ(model.moment, BtkVec3d());
}

TEST_F(AeroFiles, PmAeroModel_ReferencePositionNeedsThreeNumbersAndMovesLaterPanelsOnly)
{
    EXPECT_FALSE(load("reference_position = [ 1 2 ]\n"));

    VntPmAeroModel second;
    // The second reference position replaces the first and is itself not turned round; only the
    // panel's x and z change sign under aero_coordinate_system. The third panel gives x = -2 + 0.5
    // = -1.5, y = 3 and z = -1 + 0.2 = -0.8. Adding both references would give x = -1.
    const std::string path = aero("wingpanel {\n  airfoil = flat\n  position = [ 1 0 0 ]\n}\n"
                                  "reference_position = [ 0.5 0 0 ]\n"
                                  "wingpanel {\n  airfoil = flat\n  position = [ 1 0 0 ]\n}\n"
                                  "aero_coordinate_system = true\nreference_position = [ 0.5 0 0.2 ]\n"
                                  "wingpanel {\n  airfoil = flat\n  position = [ 2 3 1 ]\n}\n");
    ASSERT_TRUE(second.initialize(path, &aircraft));
    ASSERT_EQ(second.panels.size(), 3u);
    EXPECT_EQ(second.panels[0]->position, BtkVec3d(1, 0, 0));
    EXPECT_EQ(second.panels[1]->position, BtkVec3d(1.5, 0, 0));
    EXPECT_NEAR((second.panels[2]->position - BtkVec3d(-1.5, 3, -0.8)).length(), 0.0, 1e-12);
}

TEST_F(AeroFiles, PmAeroModel_BlocksThatFailStopTheFile)
{
    struct Case
    {
        const char* body;
        const char* why;
    };
    const Case cases[] = {
        {"wingpanel {\n  airfoil = later\n}\nairfoil {\n  name = later\n  profile = flat\n  k = 1\n  aspectratio = 5\n}\n",
         "airfoil named before its block"},
        {"wingpanel {\n  airfoil = flat\n  position = [ 1 2 ]\n}\n", "panel position of two numbers"},
        {"wingpanel {\n  area = 2\n}\n", "panel without airfoil"},
        {"wingpanel {\n  airfoil = flat\n", "panel without end bracket"},
        {"fuselage {\n  ref_area = 1\n}\n", "fuselage without drag table"},
        {"fuselage {\n  cd_front = missing\n}\n", "fuselage drag table missing"},
        {"airfoil {\n  name = x\n  profile = flat\n  k = 1\n}\n", "airfoil without aspect ratio"},
        {"airfoil {\n  name = x\n  profile = nothing\n  k = 1\n  aspectratio = 5\n}\n", "airfoil without data"},
        {"airfoil {\n  name = x\n  profile = ../../etc/x\n  k = 1\n  aspectratio = 5\n}\n", "profile leaving the folder"},
        {"wing {\n  geom_y = [ 0 1 ]\n  geom_x = [ 0 0 ]\n  geom_chord = [ 1 1 ]\n  geom_dihedral = [ 0 0 ]\n"
         "  geom_alpha = [ 0 ]\n  geom_airfoil = [ flat flat ]\n}\n",
         "wing alpha count"},
        {"wing {\n  geom_y = [ 0 ]\n  geom_x = [ 0 ]\n  geom_chord = [ 1 ]\n  geom_dihedral = [ 0 ]\n"
         "  geom_alpha = [ 0 ]\n  geom_airfoil = [ flat ]\n}\n",
         "wing of one station"},
        {"wing {\n  geom_y = [ 0 1 ]\n  geom_x = [ 0 0 ]\n  geom_chord = [ 1 1 ]\n  geom_dihedral = [ 0 0 ]\n"
         "  geom_alpha = [ 0 0 ]\n  geom_airfoil = [ flat none ]\n}\n",
         "wing airfoil unknown"},
    };
    for (const Case& c : cases) {
        VntPmAeroModel fresh;
        EXPECT_FALSE(fresh.initialize(aero(c.body), &aircraft)) << c.why;
    }
}

TEST_F(AeroFiles, PmAeroModel_IdenticalFilesGiveOneDigest)
{
    const std::string body = "reference_position = [ 0.1 0 0 ]\nwingpanel {\n  airfoil = flat\n  area = 2\n"
                             "  position = [ 1 2 3 ]\n  alpha = 2\n}\nfuselage {\n  cd_front = body\n  k_y = 0.1\n}\n";
    // The digest gathers in the aircraft, so each run needs a new one, and it must be finalized
    // before it is read. EXPECT is used because gtest's ASSERT macros cannot return from a lambda
    // that yields a value.
    auto digestOf = [this](const std::string& text) {
        FakeAircraft plane;
        VntPmAeroModel m;
        EXPECT_TRUE(m.initialize(aero(text), &plane));
        plane.digest.finalize();
        return plane.digest.hexDigest();
    };
    const std::string first = digestOf(body);
    EXPECT_EQ(first, digestOf(body));
    // Splices a new value into the text: 8 is the length of "area = 2", and 9 below that of "k_y =
    // 0.1". One change is in a wing panel and the other in the fuselage, so both kinds must feed
    // the digest.
    EXPECT_NE(first, digestOf(body.substr(0, body.find("area = 2")) + "area = 2.5" + body.substr(body.find("area = 2") + 8)));
    EXPECT_NE(first, digestOf(body.substr(0, body.find("k_y = 0.1")) + "k_y = 0.2" + body.substr(body.find("k_y = 0.1") + 9)));
}

TEST_F(AeroFiles, PmAeroModel_TotalIsTheSumOfThePanels)
{
    // Mixes a wing layout, an upright single panel and a fuselage, so the sum covers both panel
    // classes.
    ASSERT_TRUE(load(std::string(layoutExample) + "}\nwingpanel {\n  airfoil = flat\n  position = [ -4 0 -1 ]\n"
                     "  dihedral = 90\n}\nfuselage {\n  cd_front = body\n}\n"));
    aircraft.setAttitude(0.0, 0.0, 0.0);
    aircraft.setBodyVelocity({30.0, 2.0, 3.0});
    aircraft.bodyRates = {0.2, -0.1, 0.05};
    model.compute(0.02, &aircraft, nullptr);
    BtkVec3d force, moment;
    for (const auto& panel : model.panels) {
        force += panel->force;
        moment += panel->moment;
    }
    // Exact equality holds only while the model adds the panels in list order, since another order
    // could round differently.
    EXPECT_EQ(model.force, force);
    EXPECT_EQ(model.moment, moment);
    // Guards against the sums agreeing merely because everything is zero.
    EXPECT_GT(model.force.length(), 100.0);
}

TEST_F(AeroFiles, WingLayout_ExampleMakesFourMirroredPanels)
{
    ASSERT_TRUE(load(std::string(layoutExample) + "}\n"));
    ASSERT_EQ(model.panels.size(), 4u);
    struct Expected
    {
        double area, y, k;
    };
    // Panels come in pairs, +y first and then its mirror, from the root outward. The outer area is
    // 2.5 x (1 + 0.5) / 2 = 1.875. The reference point lies at the fraction k of the span, which
    // here equals c_out / (c_in + c_out): 1/2 for equal chords and 0.5 / 1.5 = 1/3 outside.
    const Expected expected[] = {{5.0, 2.5, 0.5}, {5.0, -2.5, 0.5}, {1.875, 5.0 + 2.5 / 3.0, 1.0 / 3.0},
                                 {1.875, -5.0 - 2.5 / 3.0, 1.0 / 3.0}};
    double area = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(wing(i).area, expected[i].area, 1e-12);
        EXPECT_NEAR(wing(i).position.y, expected[i].y, 1e-12);
        area += wing(i).area;
    }
    EXPECT_NEAR(area, 13.75, 1e-12);
    // the outer pair: x behind the leading edge by 0.25 c_in + 0.25 (c_in - c_out) k
    EXPECT_NEAR(wing(2).position.x, -(0.25 + 0.25 * 0.5 / 3.0), 1e-12);
    EXPECT_NEAR(wing(2).meanChord, 0.75, 1e-12);
}

TEST_F(AeroFiles, WingLayout_CutsAtControlZonesAndSpoilers)
{
    struct Case
    {
        std::string extra;
        std::vector<double> innerEdges; // of the +y panels, outward
        std::vector<int> zoneOf;        // aileron_delta of each (the zone's value), 0 for none
        std::vector<int> spoiler;
        size_t panelCount;
    };
    // Cuts add to the stations at 0, 5 and 7.5. Zone 3 to 6 spans the station at 5, so both 3-5
    // and 5-6 carry its value: four panels a side, eight in all.
    const Case cases[] = {
        {"  ctrl_y = [ 3 6 ]\n  ctrl_aileron_delta = [ 7 ]\n", {0, 3, 5, 6}, {0, 7, 7, 0}, {0, 0, 0, 0}, 8},
        {"  spoiler_y_inner = 1\n  spoiler_y_outer = 2\n  spoiler_height = 0.2\n  spoiler_liftdest = 0.5\n"
         "  spoiler_cd = 1.2\n",
         {0, 1, 2, 5}, {0, 0, 0, 0}, {0, 1, 0, 0}, 8},
        {"  mirror = false\n", {0, 5}, {0, 0}, {0, 0}, 2},
    };
    for (const Case& c : cases) {
        VntPmAeroModel fresh;
        ASSERT_TRUE(fresh.initialize(aero(std::string(layoutExample) + c.extra + "}\n"), &aircraft)) << c.extra;
        ASSERT_EQ(fresh.panels.size(), c.panelCount) << c.extra;
        // Gives 2 with mirrored pairs (8 / 4) and 1 without a mirror (2 / 2), so that j steps over
        // the +y panels only.
        const size_t step = c.panelCount / c.innerEdges.size();
        for (size_t j = 0; j < c.innerEdges.size(); ++j) {
            const auto& p = dynamic_cast<const VntPmWingPanel&>(*fresh.panels[j * step]);
            EXPECT_GT(p.position.y, c.innerEdges[j]) << c.extra << " panel " << j;
            EXPECT_EQ(p.aileronDelta, c.zoneOf[j]) << c.extra << " panel " << j;
            EXPECT_EQ(p.brakeOn, c.spoiler[j]) << c.extra << " panel " << j;
        }
    }
    // the spoiler panel of the second case: brake surface = height x span
    VntPmAeroModel spoiler;
    // Pairs put the second +y panel, from y = 1 to 2, at index 2: height 0.2 x span 1 = 0.2.
    ASSERT_TRUE(spoiler.initialize(aero(std::string(layoutExample) + cases[1].extra + "}\n"), &aircraft));
    EXPECT_NEAR(dynamic_cast<const VntPmWingPanel&>(*spoiler.panels[2]).brakeSurface, 0.2, 1e-12);
}

// On the right side dihedral and aileron mix are stored with the opposite sign, while rudder mix
// keeps its own. Leaving out the mirror must not change that.
TEST_F(AeroFiles, WingLayout_MirrorFalseKeepsRightSideSigns)
{
    ASSERT_TRUE(load("wing {\n  geom_y = [ 0 4 ]\n  geom_x = [ 0 0 ]\n  geom_chord = [ 1 1 ]\n"
                     "  geom_dihedral = [ 5 5 ]\n  geom_alpha = [ 0 0 ]\n  geom_airfoil = [ flat flat ]\n"
                     "  ctrl_y = [ 0 4 ]\n  ctrl_aileron_mix = [ 1 ]\n  ctrl_rudder_mix = [ 1 ]\n  mirror = false\n}\n"));
    ASSERT_EQ(model.panels.size(), 1u); // the zero-area panel at the first boundary is skipped
    EXPECT_NEAR(wing(0).dihedral, -5.0 * M_PI / 180.0, 1e-12);
    EXPECT_EQ(wing(0).aileronMix, -1.0);
    EXPECT_EQ(wing(0).rudderMix, 1.0);
    // dihedral raises the panel: z is up negative
    EXPECT_NEAR(wing(0).position.z, -std::tan(5.0 * M_PI / 180.0) * 2.0, 1e-12);
}

// The two stations at y = 2 enclose no width and must be skipped, leaving two panels a side. A
// division by that zero width would show up as a position that is not finite.
TEST_F(AeroFiles, WingLayout_EqualStationsMakeNoPanel)
{
    ASSERT_TRUE(load("wing {\n  geom_y = [ 0 2 2 4 ]\n  geom_x = [ 0 0 0 0 ]\n  geom_chord = [ 1 1 1 1 ]\n"
                     "  geom_dihedral = [ 0 0 0 0 ]\n  geom_alpha = [ 0 0 0 0 ]\n  geom_airfoil = [ flat flat flat flat ]\n}\n"));
    ASSERT_EQ(model.panels.size(), 4u);
    for (const auto& panel : model.panels)
        EXPECT_TRUE(std::isfinite(panel->position.x));
}

// The example is loaded without its closing bracket. Unlike an open wingpanel block, which makes
// the load fail, an open wing block still loads but adds no panels.
TEST_F(AeroFiles, WingLayout_CutOffBlockIsDropped)
{
    ASSERT_TRUE(load(std::string(layoutExample)));
    EXPECT_TRUE(model.panels.empty());
}
