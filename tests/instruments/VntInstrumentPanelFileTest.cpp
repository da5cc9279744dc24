// The panel file: sections, keys, transforms, unit and render-to-texture filters, the
// error lines and what a failed read keeps, on the demo instrument models.
#include "instruments/VntAirspeedInd.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntVariometer.h"
#include "support/LogCapture.h"

#include "InstrumentTestSupport.h"

#include "aircraft/VntAircraftVisual.h"

#include <gtest/gtest.h>

namespace {

std::string airspeedSection(const std::string& extra = "", const std::string& pos = "[ 1 2 3 ]")
{
    return "airspeed {\n  pos = " + pos + "\n  file = vt_airspeed.gng\n  args = [ 0 250 ]\n  vals = [ 0 300 ]\n" + extra +
           "}\n";
}

// The word becomes the section's keyword, so the same body serves for both "variometer" and
// "lnav_vario" and any difference in the result comes from the keyword alone.
std::string variometerSection(const char* word)
{
    return std::string(word) + " {\n  pos = [ 0 0 0 ]\n  file = vt_vario.gng\n  args = [ -5 5 ]\n  vals = [ -90 90 ]\n}\n";
}

// Sends the local zero point through the instrument's own matrix. The result is its place in the
// frame of its parent; a turn or shift of the panel itself does not show here.
BtkVec3d origin(const VntInstrument* instrument)
{
    return transformPoint(instrument->matrix, BtkVec3d(0, 0, 0));
}

} // namespace

TEST(InstrumentPanelFile, EmptyOrTransformOnlyFilesGiveAnEmptyPanel)
{
    PanelFixture f;
    // Nothing, a lone comment and bare top-level transforms are all valid input: the read succeeds
    // and leaves both the child list and the instrument list empty.
    for (const char* text : {"", "# nothing\n", "rotate_x = 10\ntranslate = [ 0 0 1 ]\n"}) {
        // The flag starts at the opposite of the expected result, so the check below also proves
        // that the read has set it.
        bool ok = false;
        BtkRefPtr<VntInstrumentPanel> panel = f.read(text, ok);
        EXPECT_TRUE(ok) << text;
        EXPECT_EQ(panel->childCount(), 0u) << text;
        EXPECT_TRUE(panel->instruments().empty()) << text;
    }
}

TEST(InstrumentPanelFile, ABraceAloneOnTheNextLineOpensTheSection)
{
    PanelFixture f;
    struct Case
    {
        const char* text;
    };
    // The brace on the keyword's line, alone on the next line, and indented with a comment behind
    // it. All three must give the same single gauge at the same pos.
    for (const Case& c : {Case{"airspeed {\n  pos = [ 1 2 3 ]\n  file = vt_airspeed.gng\n}\n"},
                          Case{"airspeed\n{\n  pos = [ 1 2 3 ]\n  file = vt_airspeed.gng\n}\n"},
                          Case{"airspeed\n   {   # opened here\n  pos = [ 1 2 3 ]\n  file = vt_airspeed.gng\n}\n"}}) {
        bool ok = false;
        BtkRefPtr<VntInstrumentPanel> panel = f.read(c.text, ok);
        EXPECT_TRUE(ok) << c.text;
        ASSERT_EQ(panel->childCount(), 1u) << c.text;
        // The cast checks that the keyword made the right class, not merely that some child
        // exists.
        auto* gauge = dynamic_cast<VntAirspeedInd*>(panel->child(0));
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->name(), "Airspeed Transform");
        const BtkVec3d at = origin(gauge);
        EXPECT_FLOAT_EQ(float(at.x), 1.0f);
        EXPECT_FLOAT_EQ(float(at.y), 2.0f);
        EXPECT_FLOAT_EQ(float(at.z), 3.0f);
    }
}

TEST(InstrumentPanelFile, AUnitsSectionIsBuiltOnlyForItsUnitSystem)
{
    struct Case
    {
        const char* units; // the section's key, empty for none
        int optionUnits;   // 1 imperial
        bool built;
    };
    // "US", "us" and "Imperial" stand for the imperial system and "metric" for the other. A word
    // that is neither, such as "knots", is not built under imperial units, while a section without
    // the key is built under both.
    for (const Case& c : {Case{"US", 0, false}, Case{"us", 1, true}, Case{"Imperial", 1, true},
                          Case{"metric", 1, false}, Case{"knots", 1, false}, Case{"metric", 0, true},
                          Case{"", 1, true}, Case{"", 0, true}}) {
        PanelFixture f;
        f.options.units = c.optionUnits;
        // For the empty case the whole key line is left out, which is not the same input as a
        // units key without a value.
        const std::string units = *c.units ? std::string("  units = ") + c.units + "\n" : std::string();
        bool ok = false;
        BtkRefPtr<VntInstrumentPanel> panel = f.read(airspeedSection(units) + variometerSection("variometer"), ok);
        EXPECT_TRUE(ok);
        // The variometer after it is built either way.
        ASSERT_EQ(panel->childCount(), c.built ? 2u : 1u) << c.units << " " << c.optionUnits;
        // Looks at the last child, because the variometer is child 1 when the airspeed section is
        // built and child 0 when it is skipped.
        EXPECT_NE(dynamic_cast<VntVariometer*>(panel->child(panel->childCount() - 1)), nullptr);
    }
}

TEST(InstrumentPanelFile, AGlassSectionWithoutRenderToTextureBuildsNothing)
{
    PanelFixture f;
    // With this option off the pda section is passed over, not failed: ok stays true and the
    // airspeed section after it is still read. A section that fails would end the read, as the
    // next test shows.
    f.options.use_fbo = false;
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel = f.read(
        "pda {\n  pos = [ 0 0 0 ]\n  file = missing_pda.gng\n  screen_pos = [ 0 0 0 ]\n}\n" + airspeedSection(), ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(panel->childCount(), 1u);
    EXPECT_NE(dynamic_cast<VntAirspeedInd*>(panel->child(0)), nullptr);
}

TEST(InstrumentPanelFile, AFailingThirdSectionKeepsTheFirstTwoAndAppliesNoDockSettings)
{
    PanelFixture f;
    // Both values differ from the panel's defaults, Corners and 5.0, so finding the defaults after
    // the failed read proves that the options were not applied.
    f.options.instrument_dock_mode = "bottom";
    f.options.instrument_dock_size = 8.0;
    LogCapture log;
    bool ok = true;
    // The altimeter's model cannot be loaded, and a good airspeed section follows it. Two children
    // mean that the earlier sections are kept and reading stopped at the failure; had it gone on,
    // there would be three.
    BtkRefPtr<VntInstrumentPanel> panel =
        f.read(airspeedSection() + variometerSection("lnav_vario") +
                   "altimeter {\n  pos = [ 0 0 0 ]\n  file = no_such_model.gng\n}\n" + airspeedSection(),
               ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(panel->childCount(), 2u);
    EXPECT_TRUE(log.contains("VntInstrument: Couldn't load visual model"));
    EXPECT_TRUE(log.contains("VntInstrumentPanel error: Altimeter init failed!"));
    EXPECT_EQ(panel->layout, VntInstrumentPanel::Corners);
    EXPECT_DOUBLE_EQ(panel->dockWidth, 5.0);

    // The same file without the failing section takes the settings.
    panel = f.read(airspeedSection() + variometerSection("lnav_vario"), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(panel->layout, VntInstrumentPanel::Bottom);
    EXPECT_DOUBLE_EQ(panel->dockWidth, 8.0);
}

TEST(InstrumentPanelFile, DockSettingsFromTheOptions)
{
    struct Case
    {
        const char* mode;
        double size;
        VntInstrumentPanel::DockLayout layout;
        double width;
    };
    // A size must be above zero to replace the default width of 5.0: 6.0 and 4.0 are taken, 0.0
    // and -1.0 are not. The mode is matched by exact case, so "Top" falls back to Corners while
    // "top" is accepted.
    for (const Case& c : {Case{"bottom", 6.0, VntInstrumentPanel::Bottom, 6.0},
                          Case{"top", 0.0, VntInstrumentPanel::Top, 5.0},
                          Case{"Top", -1.0, VntInstrumentPanel::Corners, 5.0},
                          Case{"corners", 4.0, VntInstrumentPanel::Corners, 4.0}}) {
        PanelFixture f;
        f.options.instrument_dock_mode = c.mode;
        f.options.instrument_dock_size = c.size;
        bool ok = false;
        // An empty file is enough, since the dock settings depend on a successful read and not on
        // any section being there.
        BtkRefPtr<VntInstrumentPanel> panel = f.read("", ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(panel->layout, c.layout) << c.mode;
        EXPECT_DOUBLE_EQ(panel->dockWidth, c.width) << c.mode;
    }
}

TEST(InstrumentPanelFile, ErrorLinesEndTheRead)
{
    struct Case
    {
        std::string text;
        const char* line;
    };
    // Each text breaks one rule and must give the line for it: tables of unequal length, a missing
    // pos or file key, a model that lacks what the gauge needs, or a path that leads out of the
    // instruments folder. An empty vals list against one argument counts as a mismatch too.
    const Case cases[] = {
        {"fuel {\n  pos = [ 0 0 0 ]\n  file = vt_vario.gng\n  args = [ 0 1 ]\n  vals = [ 0 ]\n}\n",
         "VntInstrumentPanel error: Fuel table mismatch!"},
        {"airspeed {\n  file = vt_airspeed.gng\n}\n", "VntInstrumentPanel error: Missing position for airspeed indicator!"},
        {"g_meter {\n  pos = [ 0 0 0 ]\n}\n", "VntInstrumentPanel error: Missing filename for g meter!"},
        {"g_meter {\n  pos = [ 0 0 0 ]\n  file = vt_gmeter.gng\n  args = [ 1 2 3 ]\n  vals = [ 1 2 ]\n}\n",
         "VntInstrumentPanel error: G Meter table mismatch!"},
        {"yaw_string {\n  length = 0.1\n}\n", "VntInstrumentPanel error: Missing filename for yaw string!"},
        {"compass {\n  pos = [ 0 0 0 ]\n  file = vt_vario.gng\n}\n", "VntInstrumentPanel error: Compass init failed!"},
        {"turn_slip {\n  pos = [ 0 0 0 ]\n  file = vt_vario.gng\n}\n", "VntInstrumentPanel error: Turn/Slip init failed!"},
        // A model outside the instruments folder is refused before it is read.
        {"airspeed {\n  pos = [ 0 0 0 ]\n  file = ../instruments/vt_airspeed.gng\n}\n",
         "VntInstrumentPanel error: Airspeed init failed!"},
        {"airspeed {\n  pos = [ 0 0 0 ]\n  file = /etc/passwd\n}\n", "VntInstrumentPanel error: Airspeed init failed!"},
        {"variometer {\n  pos = [ 0 0 0 ]\n  file = vt_vario.gng\n  args = [ 1 ]\n  vals = [ ]\n}\n",
         "VntInstrumentPanel error: Variometer table mismatch!"},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        LogCapture log;
        bool ok = true;
        // A good section is added behind the bad one. No children at the end shows both that the
        // failed instrument was not attached and that nothing after it was read.
        BtkRefPtr<VntInstrumentPanel> panel = f.read(c.text + airspeedSection(), ok);
        EXPECT_FALSE(ok) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line << "\n" << log.text();
        EXPECT_EQ(panel->childCount(), 0u) << c.line; // the section after it is not read
    }
}

TEST(InstrumentPanelFile, AMissingFileFailsWithItsLine)
{
    PanelFixture f;
    LogCapture log;
    // Built by hand instead of through the fixture's read, because here the file itself must be
    // absent. The error line has to carry the full path that was passed in.
    BtkRefPtr<VntInstrumentPanel> panel = new VntInstrumentPanel(&f.scene);
    EXPECT_FALSE(panel->initialize(f.dir.file("none.dat"), &f.flight, nullptr));
    EXPECT_TRUE(log.contains("VntInstrumentPanel: couldn't open panel config file " + f.dir.file("none.dat")));
}

TEST(InstrumentPanelFile, ASectionCutOffByTheEndIsDroppedQuietly)
{
    PanelFixture f;
    bool ok = false;
    // The altimeter section has no closing brace, so the end of the text comes before it is
    // complete. It is neither built nor reported, and the complete section before it stays.
    BtkRefPtr<VntInstrumentPanel> panel = f.read(airspeedSection() + "altimeter {\n  pos = [ 0 0 0 ]\n", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(panel->childCount(), 1u);
}

TEST(InstrumentPanelFile, SectionTransformsActInTheModelsOwnFrame)
{
    struct Case
    {
        const char* lines;
        BtkVec3d offset; // of the model's origin from pos
    };
    // Each line acts in axes already changed by the lines above it. After rot_z = 90 the model's x
    // axis points along the parent's y, so a shift of 1 along x moves the origin to pos + (0, 1,
    // 0), that is (1, 3, 3). In the other order the shift comes first and the turn leaves the
    // origin where it is. The last case also shows that the brackets round a vector may be left
    // out.
    for (const Case& c : {Case{"  rot_z = 90\n  translate = [ 1 0 0 ]\n", {0, 1, 0}},
                          Case{"  translate = [ 1 0 0 ]\n  rot_z = 90\n", {1, 0, 0}},
                          Case{"  rot_x = 90\n  translate = [ 0 1 0 ]\n", {0, 0, 1}},
                          Case{"  rot_y = 90\n  translate = 0 0 1\n", {1, 0, 0}}}) {
        PanelFixture f;
        bool ok = false;
        BtkRefPtr<VntInstrumentPanel> panel = f.read(airspeedSection(c.lines), ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(panel->childCount(), 1u);
        const BtkVec3d at = origin(static_cast<VntInstrument*>(panel->child(0)));
        // The 1, 2 and 3 are the default pos of airspeedSection. A tolerance is needed because the
        // sine and cosine of 90 degrees do not come out exact.
        EXPECT_NEAR(at.x, 1 + c.offset.x, 1e-6) << c.lines;
        EXPECT_NEAR(at.y, 2 + c.offset.y, 1e-6) << c.lines;
        EXPECT_NEAR(at.z, 3 + c.offset.z, 1e-6) << c.lines;
    }
}

TEST(InstrumentPanelFile, TopLevelTransformsMoveThePanelInFileOrder)
{
    struct Case
    {
        const char* text;
        BtkVec3d origin; // where the panel puts its own origin
    };
    // The same rule as for sections: the later line acts in the frame the earlier ones made.
    // Turned 90 degrees about x, a shift of 1 along z ends at y = -1. The three numbers of rotate
    // are not in x, y, z order: the first turns about y, as [ 90 0 0 ] carries z onto x, and the
    // third turns about z.
    for (const Case& c : {Case{"rotate_x = 90\ntranslate = [ 0 0 1 ]\n", {0, -1, 0}},
                          Case{"translate = [ 0 0 1 ]\nrotate_x = 90\n", {0, 0, 1}},
                          Case{"rotate = [ 0 0 90 ]\ntranslate = [ 1 0 0 ]\n", {0, 1, 0}},
                          Case{"rotate = [ 90 0 0 ]\ntranslate = [ 0 0 1 ]\n", {1, 0, 0}},
                          // Lines of an unknown block are top-level lines.
                          Case{"gauges {\n  rotate_x = 90\n}\ntranslate = [ 0 0 1 ]\n", {0, -1, 0}}}) {
        PanelFixture f;
        bool ok = false;
        BtkRefPtr<VntInstrumentPanel> panel = f.read(c.text, ok);
        EXPECT_TRUE(ok);
        const BtkVec3d at = transformPoint(panel->matrix, BtkVec3d(0, 0, 0));
        EXPECT_NEAR(at.x, c.origin.x, 1e-6) << c.text;
        EXPECT_NEAR(at.y, c.origin.y, 1e-6) << c.text;
        EXPECT_NEAR(at.z, c.origin.z, 1e-6) << c.text;
    }
}

TEST(InstrumentPanelFile, AnUnknownLineInASectionTurnsTheWholePanel)
{
    PanelFixture f;
    bool ok = false;
    // rotate_x is a top-level key and not one of the section's. It is still applied to the panel,
    // before the translate that follows the section, so the shift along z ends at y = -1. Had it
    // been dropped, y would be 0.
    BtkRefPtr<VntInstrumentPanel> panel = f.read(airspeedSection("  rotate_x = 90\n") + "translate = [ 0 0 1 ]\n", ok);
    EXPECT_TRUE(ok);
    const BtkVec3d at = transformPoint(panel->matrix, BtkVec3d(0, 0, 0));
    EXPECT_NEAR(at.y, -1.0, 1e-6);
    // The instrument itself keeps its place in the panel.
    const BtkVec3d own = origin(static_cast<VntInstrument*>(panel->child(0)));
    EXPECT_NEAR(own.y, 2.0, 1e-6);
}

TEST(InstrumentPanelFile, OnlyLnavVarioSectionsAreTakenForTheFlightComputerTheLaterWins)
{
    PanelFixture f;
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel = f.read(variometerSection("variometer"), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(panel->lnavVario(), nullptr);

    // The lnav_vario sections are children 0 and 2, with a plain variometer after each. Child 2 as
    // the answer shows that a later lnav_vario replaces an earlier one and that the plain
    // variometer read last does not.
    panel = f.read(variometerSection("lnav_vario") + variometerSection("variometer") +
                       variometerSection("lnav_vario") + variometerSection("variometer"),
                   ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(panel->childCount(), 4u);
    EXPECT_EQ(panel->lnavVario(), panel->child(2));
}

TEST(InstrumentPanelFile, AParentGroupOfTheCockpitTakesTheInstrumentTheRestHangOnThePanel)
{
    PanelFixture f;
    VntAircraftVisual interior;
    interior.root = new GngGroup(&f.scene);
    BtkRefPtr<GngGroup> frame = new GngGroup(&f.scene);
    frame->setName("canopy frame");
    interior.root->addChild(frame.get());
    BtkRefPtr<GngTransform> notAGroup = new GngTransform(&f.scene);
    notAGroup->setName("frame transform");
    interior.root->addChild(notAGroup.get());

    bool ok = false;
    // The first section finds the group by a quoted name. The second names nothing that exists and
    // falls back to the panel. The third finds the group without quotes, and its second parent
    // line, which finds nothing, does not undo the first. That gives two under the frame and one
    // on the panel.
    BtkRefPtr<VntInstrumentPanel> panel =
        f.read(airspeedSection("  parent = \"canopy frame\"\n") + airspeedSection("  parent = nowhere\n") +
                   airspeedSection("  parent = canopy frame\n  parent = nowhere\n"),
               ok, &interior);
    EXPECT_TRUE(ok);
    // The panel's instrument list counts all three, wherever they hang in the scene.
    ASSERT_EQ(panel->instruments().size(), 3u);
    EXPECT_EQ(frame->childCount(), 2u);
    EXPECT_EQ(panel->childCount(), 1u);

    // Without a cockpit model every parent line is ignored.
    panel = f.read(airspeedSection("  parent = canopy frame\n"), ok, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(panel->childCount(), 1u);
}

TEST(InstrumentPanelFile, AnInstrumentUnderAParentGroupIsStillUpdatedByItsPanel)
{
    PanelFixture f;
    VntAircraftVisual interior;
    interior.root = new GngGroup(&f.scene);
    BtkRefPtr<GngGroup> frame = new GngGroup(&f.scene);
    frame->setName("canopy frame");
    interior.root->addChild(frame.get());
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel = f.read(airspeedSection("  parent = canopy frame\n"), ok, &interior);
    ASSERT_TRUE(ok);
    // With no child on the panel, the gauge can be reached from it through the instrument list
    // alone, which is what the update below must use.
    ASSERT_EQ(panel->childCount(), 0u);
    auto* gauge = dynamic_cast<VntAirspeedInd*>(panel->instruments().at(0).get());
    ASSERT_NE(gauge, nullptr);
    // 125 km/h in m/s. It is half of the table's 250, so the needle must stand at half of 300, 150
    // degrees.
    f.aircraft.indicatedAirspeed = 125.0 / 3.6;
    panel->updateFrame(0.02, nullptr);
    auto* needle = static_cast<GngTransform*>(gauge->findNode("needle", GngTypeId::Transform));
    EXPECT_NEAR(angleAboutX(needle), 150.0, 1e-3);
    // Docking by double click reaches its panel too.
    gauge->mouseDoubleClick(0, 0, 1, nullptr);
    EXPECT_EQ(panel->dockedList().size(), 1u);
}

// max_sink 5 and max_lift 3 bound the needle of both variometers at -5 and +3 m/s: a table of
// 20 degrees per m/s puts -2 m/s at -40 degrees and 4 m/s, held at 3, at +60.
TEST(InstrumentPanelFile, VariometersTakeMaxSinkBelowAndMaxLiftAbove)
{
    for (const char* word : {"variometer", "cai302"}) {
        SCOPED_TRACE(word);
        PanelFixture f;
        bool ok = false;
        // The two kinds need different models; the rest of the section is the same for both.
        const std::string file = std::string(word) == "cai302" ? "vt_cai302.gng" : "vt_vario.gng";
        BtkRefPtr<VntInstrumentPanel> panel =
            f.read(std::string(word) + " {\n  pos = [ 0 0 0 ]\n  file = " + file +
                       "\n  args = [ -5 5 ]\n  vals = [ -100 100 ]\n  max_sink = 5\n  max_lift = 3\n}\n",
                   ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(panel->childCount(), 1u);
        auto* gauge = dynamic_cast<VntInstrument*>(panel->child(0));
        ASSERT_NE(gauge, nullptr);
        auto* needle = static_cast<GngTransform*>(gauge->findNode("needle", GngTypeId::Transform));
        ASSERT_NE(needle, nullptr);
        struct Case
        {
            double vario;     // m/s
            double needleDeg; // degrees
        };
        // The cases run on one gauge, so each starts where the last one left the needle. A climb
        // of -7 m/s is held at -5 and reads -100 degrees.
        for (const Case& c : {Case{-2.0, -40.0}, Case{4.0, 60.0}, Case{-7.0, -100.0}}) {
            f.aircraft.vario = c.vario;
            // 1000 steps of 0.02 s give the needle 20 s to settle, also for the widest swing here,
            // from +60 to -100 degrees.
            for (int i = 0; i < 1000; ++i) // the flight computer's needle moves at a bounded rate
                gauge->update(0.02, &f.flight);
            EXPECT_NEAR(angleAboutX(needle), c.needleDeg, 1e-3) << c.vario;
        }
    }
}
