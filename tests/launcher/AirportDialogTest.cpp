/*
 * Drives an AirportDialog through its methods and its named child widgets, and compares the
 * answers with a scenery of three airfields read from a temporary file. The fixture reads that
 * scenery and builds a new dialog before every test but does not connect the two, so a test that
 * needs airfields calls setScenery first and then chooses an airfield, runway or start method. The
 * global displayUnits is shared with the dialog and goes back to 0 around each test. The last
 * tests fill the tow plane box from aircraft folders instead.
 */
#include "LauncherTestSupport.h"

#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "support/LogCapture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The airfields differ in what they exercise: two runways with fractional headings, no runway at
// all, and one runway heading exactly 360. Runway positions are slightly off the airfield's own,
// 47.501 against 47.5, so a test can tell which of the two was taken. Tests use the order as well:
// list row 0 and airports()[0] are Hill Top.
const char* const fields = R"(airport {
  name = Hill Top
  code = HT
  lat = 47.5
  lon = 10.5
  runway {
    id = 09
    lat = 47.501
    lon = 10.499
    hdg = 87.6
    length = 650
  }
  runway {
    id = 27
    lat = 47.502
    lon = 10.509
    hdg = 267.4
    length = 650
  }
}
airport {
  name = Meadow
  code = MDW
  lat = 46.0
  lon = 9.0
}
airport {
  name = Lakeside
  code = LKS
  lat = 46.5
  lon = 9.5
  runway {
    id = 36
    lat = 46.49
    lon = 9.5
    hdg = 360
    length = 800
  }
}
)";

class Panel : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is constructed, so this call
        // stays ahead of the dialog.
        launcherApplication();
        // Set before the dialog is built, because a new dialog takes its units from this global
        // without a call to unitsChanged.
        displayUnits = 0;
        scenery.readAirports(dir.write("airports.dat", fields));
        panel = std::make_unique<AirportDialog>();
    }
    // Runs after a failed ASSERT too, so a test that stops while in imperial units does not pass
    // them on to the next.
    void TearDown() override { displayUnits = 0; }

    template <class T>
    T* child(const char* name) const
    {
        // Matches both the object name and the widget type. ASSERT cannot be used in a function
        // that returns a value, so a missing widget is reported by name and the null pointer goes
        // back to the caller.
        T* widget = panel->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QSpinBox* altitude() const { return child<QSpinBox>("alt_edit_"); }
    QSpinBox* airspeed() const { return child<QSpinBox>("airspeed_edit_"); }
    QComboBox* runways() const { return child<QComboBox>("rwy_select_"); }
    QListWidget* list() const { return child<QListWidget>("apt_list_"); }
    QStringList runwayTexts() const
    {
        QStringList texts;
        for (int i = 0; i < runways()->count(); ++i)
            texts << runways()->itemText(i);
        return texts;
    }

    // Members are destroyed in reverse order: the dialog goes first, while the scenery whose
    // address the tests hand it still exists.
    TempDir dir;
    LocationSelect scenery;
    std::unique_ptr<AirportDialog> panel;
};

TEST_F(Panel, CoordinatesReadDegreesMinutesSecondsAndHemisphere)
{
    struct Case
    {
        const char* text;
        int hemisphere; // box index: 1 is "S" or "W"
        double expected;
    };
    // Parts are degrees, minutes and seconds, and missing ones count as 0: 47:30:00 is 47 + 30/60
    // = 47.5, and 0:0:36 is 36/3600 = 0.01. An unreadable part counts as 0 without spoiling the
    // others, so 8:x:36 gives 8.01. Box index 1 turns the sign.
    const Case cases[] = {
        {"47:30:00", 0, 47.5}, {"47:30:00", 1, -47.5}, {"12.25", 1, -12.25}, {"abc", 0, 0.0},
        {"10:15", 0, 10.25},   {"0:0:36", 0, 0.01},    {"8:x:36", 0, 8.01},  {"", 0, 0.0},
    };
    QLocale::setDefault(QLocale(QLocale::German)); // a decimal comma must not matter
    for (const Case& c : cases) {
        child<QLineEdit>("lat_edit_")->setText(c.text);
        child<QComboBox>("ns_box_")->setCurrentIndex(c.hemisphere);
        child<QLineEdit>("lon_edit_")->setText(c.text);
        child<QComboBox>("ew_box_")->setCurrentIndex(c.hemisphere);
        EXPECT_DOUBLE_EQ(panel->getLatitude(), c.expected) << c.text;
        EXPECT_DOUBLE_EQ(panel->getLongitude(), c.expected) << c.text;
    }
    // The default locale belongs to the whole process, so it must not stay German for later tests.
    // The loop above uses EXPECT, which lets a failing case still reach this line.
    QLocale::setDefault(QLocale::c());

    // Setting goes the other way: the sign moves into the hemisphere box and the edit gets the
    // absolute value with six decimals.
    panel->setLatitude(-33.8688);
    EXPECT_EQ(child<QLineEdit>("lat_edit_")->text(), "33.868800");
    EXPECT_EQ(child<QComboBox>("ns_box_")->currentText(), "S");
    panel->setLongitude(151.2093);
    EXPECT_EQ(child<QLineEdit>("lon_edit_")->text(), "151.209300");
    EXPECT_EQ(child<QComboBox>("ew_box_")->currentText(), "E");
}

TEST_F(Panel, StartsAirborneAtHundredKmhAndThousandMetres)
{
    EXPECT_TRUE(panel->isAirborneStart());
    EXPECT_EQ(child<QComboBox>("start_method_")->itemText(2), "Winch");
    EXPECT_DOUBLE_EQ(panel->getAirspeed(), 100);
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 1000);
    // The box is enabled for an aerotow; the ground start test below checks that it is disabled
    // again for a winch launch.
    EXPECT_FALSE(child<QComboBox>("towplane_select_")->isEnabled());
}

TEST_F(Panel, ImperialDisplayTruncatesAndConvertsBack)
{
    struct Case
    {
        int units;
        double kmh, metres;
        int shownSpeed, shownAltitude;
        const char *speedSuffix, *altitudeSuffix;
        double speedBack, altitudeBack;
    };
    // 100 km/h is 53.99 knots and shows as 53; 1000 m is 3280.8 ft and shows as 3280. Read back
    // from the box, 53 knots would be about 98.2 km/h, so getting 100 shows that the dialog keeps
    // the exact value besides the displayed one.
    const Case cases[] = {
        {0, 100, 1000, 100, 1000, " km/h", " m", 100, 1000},
        // Shown truncated in knots and feet, the values set come back unchanged.
        {1, 100, 1000, 53, 3280, " kts", " ft", 100, 1000},
        {1, 150.9, 522.7, 81, 1714, " kts", " ft", 150.9, 522.7},
    };
    for (const Case& c : cases) {
        displayUnits = c.units;
        // A new dialog for each row, built after displayUnits is set, so the units come from
        // construction and not from a switch.
        AirportDialog fresh;
        fresh.setAirspeed(c.kmh);
        fresh.setAltitude(c.metres);
        auto* speed = fresh.findChild<QSpinBox*>("airspeed_edit_");
        auto* height = fresh.findChild<QSpinBox*>("alt_edit_");
        EXPECT_EQ(speed->value(), c.shownSpeed) << c.kmh;
        EXPECT_EQ(height->value(), c.shownAltitude) << c.metres;
        EXPECT_EQ(speed->suffix(), c.speedSuffix);
        EXPECT_EQ(height->suffix(), c.altitudeSuffix);
        EXPECT_DOUBLE_EQ(fresh.getAirspeed(), c.speedBack);
        EXPECT_DOUBLE_EQ(fresh.getAltitude(), c.altitudeBack);
        // What the pilot types is read in the shown units.
        speed->setValue(60);
        height->setValue(3000);
        // EXPECT_DOUBLE_EQ tolerates just four units in the last place, so the knot factor has to
        // be the dialog's own to the last digit; a plain 1.852 would fail here. For height, 3000
        // ft * 0.3048 is 914.4 m.
        EXPECT_DOUBLE_EQ(fresh.getAirspeed(), c.units == 1 ? 60 * 1.8519998400000002 : 60);
        EXPECT_DOUBLE_EQ(fresh.getAltitude(), c.units == 1 ? 914.4 : 3000);
    }
}

TEST_F(Panel, SwitchingUnitsTwiceGivesBackTheValuesSet)
{
    panel->setAirspeed(100);
    panel->setAltitude(1000);
    // The global changes first and the dialog is told afterwards, the order kept for every switch
    // in this test.
    displayUnits = 1;
    panel->unitsChanged(1);
    EXPECT_EQ(airspeed()->value(), 53);
    EXPECT_EQ(airspeed()->suffix(), " kts");
    EXPECT_EQ(altitude()->value(), 3280);
    EXPECT_EQ(altitude()->suffix(), " ft");
    EXPECT_DOUBLE_EQ(panel->getAirspeed(), 100);
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 1000);
    displayUnits = 0;
    panel->unitsChanged(0);
    // Converting the displayed numbers back would give 98 km/h and 999 m, since 3280 ft is 999.74
    // m. The round values prove that a switch works from the stored ones.
    EXPECT_EQ(airspeed()->value(), 100);
    EXPECT_EQ(airspeed()->suffix(), " km/h");
    EXPECT_EQ(altitude()->value(), 1000);
    EXPECT_EQ(altitude()->suffix(), " m");
    // A value typed in feet is the pilot's: back in metres it shows truncated.
    displayUnits = 1;
    panel->unitsChanged(1);
    altitude()->setValue(3000);
    displayUnits = 0;
    panel->unitsChanged(0);
    // 3000 ft is 914.4 m. The typed value has replaced the stored 1000, which would otherwise
    // reappear here.
    EXPECT_EQ(altitude()->value(), 914);
}

TEST_F(Panel, ListsTheSceneryAndFiltersWithoutRegardToCase)
{
    panel->setScenery(&scenery);
    ASSERT_EQ(list()->count(), 3);
    EXPECT_EQ(list()->item(0)->text(), "Hill Top (HT)");
    // The row's text adds the code in brackets, while the user data holds the bare name that
    // selectAirport matches.
    EXPECT_EQ(list()->item(0)->data(Qt::UserRole).toString(), "Hill Top");
    EXPECT_EQ(list()->currentItem(), nullptr);
    struct Case
    {
        const char* filter;
        std::vector<bool> hidden;
    };
    // The filter looks in the whole row text, so "(MD" finds "Meadow (MDW)" by its bracket and
    // code. Rows are hidden, not removed, which keeps the row numbers valid from case to case, and
    // an empty filter shows them all again.
    const Case cases[] = {{"hill", {false, true, true}}, {"(MD", {true, false, true}}, {"lAKES", {true, true, false}},
                          {"xyz", {true, true, true}},   {"", {false, false, false}}};
    for (const Case& c : cases) {
        child<QLineEdit>("apt_filter_")->setText(c.filter);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(list()->item(row)->isHidden(), c.hidden[size_t(row)]) << c.filter << " row " << row;
    }
}

TEST_F(Panel, ChoosingAnAirfieldTakesItsFirstRunway)
{
    panel->setScenery(&scenery);
    // A spy records from its construction on, so both must exist before the airfield is chosen.
    QSignalSpy moved(panel.get(), &AirportDialog::aircraftPosChanged);
    QSignalSpy changed(panel.get(), &AirportDialog::airportChanged);
    ASSERT_TRUE(panel->selectAirport("Hill Top"));
    EXPECT_EQ(panel->getAirport(), &scenery.airports()[0]);
    EXPECT_EQ(runwayTexts(), QStringList({"RWY 09", "RWY 27"}));
    EXPECT_EQ(panel->getRunwayId(), "09");
    EXPECT_DOUBLE_EQ(panel->getRunwayLength(), 650);
    EXPECT_DOUBLE_EQ(panel->getLatitude(), 47.501);
    EXPECT_DOUBLE_EQ(panel->getLongitude(), 10.499);
    EXPECT_DOUBLE_EQ(panel->getHeading(), 87) << "truncated";
    // One choice emits this signal twice, so whatever is connected to it has to bear the repeat.
    EXPECT_EQ(changed.count(), 2);
    ASSERT_FALSE(moved.isEmpty());
    // More than one position may be sent on the way, and the last is where the aircraft ends up.
    // Its arguments are latitude, longitude and heading.
    const QList<QVariant> last = moved.last();
    EXPECT_DOUBLE_EQ(last[0].toDouble(), 47.501);
    EXPECT_DOUBLE_EQ(last[1].toDouble(), 10.499);
    EXPECT_DOUBLE_EQ(last[2].toDouble(), 87.6) << "the signal carries the runway's own heading";
    // Airborne: the position follows the runway, speed and height stay.
    EXPECT_DOUBLE_EQ(panel->getAirspeed(), 100);
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 1000);

    EXPECT_TRUE(panel->selectRWY("27"));
    EXPECT_EQ(panel->getRunwayId(), "27");
    EXPECT_DOUBLE_EQ(panel->getHeading(), 267);
    EXPECT_EQ(runways()->currentIndex(), 0) << "the combo box is left as it was";
    // Hill Top has no runway 36, though Lakeside does. A refused choice leaves the current runway
    // in place.
    EXPECT_FALSE(panel->selectRWY("36"));
    EXPECT_EQ(panel->getRunwayId(), "27");

    // The box still stands at index 0 while the runway is 27. Setting 0 straight away would be no
    // change and Qt would emit nothing, so the test goes by way of index 1.
    runways()->setCurrentIndex(1);
    runways()->setCurrentIndex(0);
    EXPECT_EQ(panel->getRunwayId(), "09");
    EXPECT_FALSE(panel->selectAirport("hill top")) << "names match exactly";
    EXPECT_EQ(panel->getAirport(), &scenery.airports()[0]);
}

TEST_F(Panel, GroundStartCopiesTheRunwayAndAirborneRestoresSpeedAndHeight)
{
    panel->setScenery(&scenery);
    ASSERT_TRUE(panel->selectAirport("Lakeside"));
    panel->setLatitude(46.7); // a click elsewhere
    panel->setAerotow();
    EXPECT_TRUE(panel->isAerotow());
    EXPECT_TRUE(child<QComboBox>("towplane_select_")->isEnabled());
    // A ground start puts the aircraft back on the runway, undoing the latitude of 46.7 set above.
    // The heading stays 360 and is not wrapped to 0.
    EXPECT_DOUBLE_EQ(panel->getLatitude(), 46.49);
    EXPECT_DOUBLE_EQ(panel->getLongitude(), 9.5);
    EXPECT_DOUBLE_EQ(panel->getHeading(), 360);
    EXPECT_DOUBLE_EQ(panel->getAirspeed(), 0);
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 0);

    panel->setWinchLaunch();
    EXPECT_TRUE(panel->isWinchLaunch());
    EXPECT_FALSE(child<QComboBox>("towplane_select_")->isEnabled());

    // Two ground starts came before this one. The second must not store the zeros left by the
    // first, or 100 and 1000 would be lost.
    panel->setAirborneStart();
    EXPECT_TRUE(panel->isAirborneStart());
    EXPECT_DOUBLE_EQ(panel->getAirspeed(), 100);
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 1000);

    // Choosing the method in the box does the same.
    child<QComboBox>("start_method_")->setCurrentIndex(3);
    EXPECT_TRUE(panel->isSelfLaunch());
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 0);
    child<QComboBox>("start_method_")->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 1000);
}

TEST_F(Panel, AirfieldWithoutRunwaysHasNoRunway)
{
    panel->setScenery(&scenery);
    // Hill Top comes first so that there are runways to clear; a leftover id or length of 650
    // would show up below.
    ASSERT_TRUE(panel->selectAirport("Hill Top"));
    ASSERT_TRUE(panel->selectAirport("Meadow"));
    EXPECT_EQ(runways()->count(), 0);
    EXPECT_EQ(panel->getRunwayId(), "");
    EXPECT_DOUBLE_EQ(panel->getRunwayLength(), 0);
    EXPECT_EQ(panel->getAirport()->name, "Meadow");
}

TEST_F(Panel, WithoutAChosenAirfieldTheNearestOneCounts)
{
    EXPECT_EQ(panel->getAirport(), nullptr) << "no scenery";
    panel->setScenery(&scenery);
    // Lakeside is 0.05 degrees away on both axes, Meadow 0.45 and 0.55. The second position is 0.1
    // from Meadow on both axes. No airfield is chosen, so the answer has to follow the
    // coordinates.
    panel->setLatitude(46.45);
    panel->setLongitude(9.55);
    ASSERT_NE(panel->getAirport(), nullptr);
    EXPECT_EQ(panel->getAirport()->name, "Lakeside");
    panel->setLatitude(46.1);
    panel->setLongitude(8.9);
    EXPECT_EQ(panel->getAirport()->name, "Meadow");

    LocationSelect empty;
    panel->setScenery(&empty);
    EXPECT_EQ(panel->getAirport(), nullptr);
}

TEST_F(Panel, NewSceneryForgetsTheAirfieldAndStartsAirborne)
{
    panel->setScenery(&scenery);
    ASSERT_TRUE(panel->selectAirport("Lakeside"));
    // The aerotow brings speed and height to 0, so the checks below show that the new scenery
    // restores the airborne values as well as the start method.
    panel->setAerotow();
    LocationSelect other;
    other.readAirports(dir.write("other.dat", "airport {\n name = Solo\n code = S\n}\n"));
    panel->setScenery(&other);
    EXPECT_TRUE(panel->isAirborneStart());
    EXPECT_EQ(panel->getRunwayId(), "");
    EXPECT_EQ(runways()->count(), 0);
    EXPECT_DOUBLE_EQ(panel->getAirspeed(), 100);
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 1000);
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), "Solo (S)");
}

TEST_F(Panel, TowPlanesAreTheAircraftWithATowPilot)
{
    LauncherFolders folders;
    TempDir& root = folders.root;
    // The four folders cover a plain entry, one with indents and a trailing comment, one whose key
    // is commented out or merely begins with tow_pilot_file, and one without an aircraft.cfg. The
    // last is logged and skipped without failing the load.
    root.write("data/aircraft/zeta-tug/aircraft.cfg", "name = Z\ntow_pilot_file = pilot.dat\naircraft_type = Zeta Tug\n");
    root.write("data/aircraft/Alpha-tug/aircraft.cfg", "# tug\n  tow_pilot_file   = a.dat # comment\n");
    root.write("data/aircraft/glider/aircraft.cfg", "name = G\n# tow_pilot_file = no\ntow_pilot_files = x\n");
    root.write("data/aircraft/broken/readme.txt", "");
    LogCapture log;
    EXPECT_TRUE(panel->loadTowplanes());
    auto* box = child<QComboBox>("towplane_select_");
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "Alpha-tug") << "no type: the folder id";
    EXPECT_EQ(box->itemText(1), "Zeta Tug") << "the type, as the aircraft page shows it";
    EXPECT_TRUE(log.contains("warning: couldn't open config file " + folders.data + "/aircraft/broken/aircraft.cfg"));

    // Tow planes are set and read by folder id, not by the text in the box. An unknown id keeps
    // the previous choice.
    panel->setTowplane("zeta-tug");
    EXPECT_EQ(panel->getTowplane(), "zeta-tug");
    panel->setTowplane("nothing");
    EXPECT_EQ(panel->getTowplane(), "zeta-tug");
}

TEST_F(Panel, MissingDataFolderAsksForOneThroughTheSeam)
{
    LauncherFolders folders;
    folders.root.write("elsewhere/aircraft/tug/aircraft.cfg", "tow_pilot_file = t.dat\n");
    // Without a data folder loadTowplanes asks for one. No answer is prepared for the first call,
    // which therefore counts as cancelled and leaves the box empty.
    Btk::dataDir.clear();
    RecordingPrompts prompts;
    LogCapture log;
    EXPECT_FALSE(panel->loadTowplanes()) << "cancelled";
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].kind, LauncherPrompt::Directory);
    EXPECT_EQ(child<QComboBox>("towplane_select_")->count(), 0);
    EXPECT_TRUE(log.contains("Warning: Missing VA2_RUZU!"));

    // The folder to choose is the one that contains aircraft, not the aircraft folder itself. The
    // single tow plane found is current without a call to setTowplane.
    prompts.chosenFile = QString::fromStdString(folders.root.file("elsewhere"));
    EXPECT_TRUE(panel->loadTowplanes());
    EXPECT_EQ(panel->getTowplane(), "tug");
}

TEST_F(Panel, DemoTugIsATowPlane)
{
    // Reads the data folder of the build directory, so the demo tug must be in place there before
    // the test runs.
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
    EXPECT_TRUE(panel->loadTowplanes());
    EXPECT_EQ(panel->getTowplane(), "vt-tug");
    EXPECT_EQ(child<QComboBox>("towplane_select_")->currentText(), "VT Tug");
}

} // namespace
