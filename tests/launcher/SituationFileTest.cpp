/*
 * Checks both directions between the launcher's pages and situation files. For writing, a test
 * sets the pages, saves, and compares the text with a golden file or single lines, or reads it
 * back into a VntSituation. For loading, it applies a file or a VntSituation and asks the pages
 * what they show. Many tests begin with setFixedState and then change a few things, so a
 * difference in the result comes from that change. Case tables share one window between their
 * rounds, which makes the reset at the start or end of a round part of the test. The last tests
 * cover the shorter file written for a multiplayer server.
 */
#include "SituationFileFixture.h"

#include "launcher/analysis/LogBook.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/AircraftSelect.h"
#include "launcher/setup/FlightsDialog.h"
#include "launcher/setup/TaskListItem.h"
#include "launcher/setup/WindLayerDialog.h"
#include "navdata/VntSituation.h"
#include "ui_MainWindow.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Compares whole lines, so tabs, padding and leading spaces in the expected text count.
bool hasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// rfind with position 0 can match only at the start of the line, which makes this a prefix test:
// "aerotow" does not match an indented or later "aerotow".
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

} // namespace

TEST_F(SituationWindow, AerotowFromTheDemoFieldWithATaskWritesTheGoldenFile)
{
    setFixedState();
    const std::string path = stnPath("VUVozivori.stn");
    ASSERT_TRUE(window->writeSituation(QString::fromStdString(path)));
    // The whole text is compared, so a changed order, padding or number format fails here as well
    // as a wrong value.
    EXPECT_EQ(written(path), TempDir::read(goldenFile("aerotow-task.stn")));
    // The task list is saved with the file.
    EXPECT_FALSE(TempDir::read(window->taskListDialog()->tasksPath().toStdString()).empty());
}

TEST_F(SituationWindow, PageStatesWriteTheirLines)
{
    // change alters the fixed state. present holds complete lines that must be in the file;
    // absentStarts holds line beginnings that must not occur, whatever value would follow.
    struct Case
    {
        const char* name;
        std::function<void(SituationWindow&)> change;
        std::vector<std::string> present;
        std::vector<std::string> absentStarts;
    };
    const Case cases[] = {
        {"airborne at 100 km/h",
         [](SituationWindow& t) {
             // The page takes km/h and the file holds m/s: 100 / 3.6 is written as 27.77777778.
             t.airfield().setAirborneStart();
             t.airfield().setAirspeed(100);
             t.airfield().setAltitude(800);
         },
         {"speed\t\t = 27.77777778", "altitude\t = 800"},
         {"aerotow", "towplaneId", "winchlaunch", "selflaunch"}},
        {"aerotow", [](SituationWindow&) {}, {"speed\t\t = 0", "altitude\t = 0", "aerotow\t\t = true",
                                               "towplaneId\t = vt-tug"}, {"winchlaunch", "selflaunch"}},
        {"winch launch from runway 36", [](SituationWindow& t) { t.airfield().setWinchLaunch(); },
         {"winchlaunch        = true", "winch_cable_length = 800"}, {"aerotow", "selflaunch"}},
        {"winch launch without a runway",
         [](SituationWindow& t) {
             // Leaving the demo scenery and coming back drops the runway that setFixedState chose.
             // The winch launch then has no runway to take a cable length from and writes 0, where
             // runway 36 gives 800.
             t.window->locationDialog()->selectScenery(t.bareScenery());
             t.window->locationDialog()->selectScenery(t.demoScenery());
             t.airfield().setWinchLaunch();
         },
         {"winch_cable_length = 0"}, {}},
        {"self launch", [](SituationWindow& t) { t.airfield().setSelfLaunch(); }, {"selflaunch\t = true"},
         {"aerotow", "winchlaunch"}},
        {"activity 7", [](SituationWindow& t) { t.window->weatherDialog()->setThermalActivity(7); },
         {"   max_num_thermals = 7", "   max_num_sink     = 1"}, {}},
        {"activity 3", [](SituationWindow& t) { t.window->weatherDialog()->setThermalActivity(3); },
         {"   max_num_thermals = 3", "   max_num_sink     = 0"}, {}},
        {"no airfield",
         [](SituationWindow& t) { ASSERT_TRUE(t.window->locationDialog()->selectScenery(t.bareScenery())); },
         {}, {"airport {", "   name\t"}},
        {"empty host and nickname",
         [](SituationWindow& t) {
             // Empty fields leave their lines out altogether instead of writing an empty value,
             // while the port is still written.
             t.window->multiplayerWidget()->setHostname("");
             t.window->multiplayerWidget()->setNickname("");
         },
         {"multiplayer = false", "mp_port     = 1610"}, {"mp_server", "mp_nick", "mp_player_id"}},
        {"joined with a player id",
         [](SituationWindow& t) {
             // The player id is written only together with a connection; the next case sets the id
             // alone and expects no mp_player_id line.
             t.window->multiplayerMode = true;
             t.window->mpConnected = true;
             t.window->mpPlayerId = 7;
         },
         {"multiplayer = true", "mp_server   = play.example.org", "mp_nick     = Ace", "mp_player_id = 7"}, {}},
        {"player id but not connected", [](SituationWindow& t) { t.window->mpPlayerId = 7; }, {},
         {"mp_player_id"}},
        {"no task shown", [](SituationWindow& t) { t.window->locationDialog()->taskDialog()->clearTask(); }, {},
         {"   task_id", "   task {", "competition_mode    = false"}},
        {"regatta start with a gate",
         [](SituationWindow& t) {
             // The gate time is in seconds of the day: 13 * 3600 = 46800 is the number expected in
             // the file.
             TaskDialog& task = *t.window->locationDialog()->taskDialog();
             task.setRegattaStart(true);
             task.setOpenStart(false);
             task.setStartGateTime(13 * 3600);
             task.setStartGateAltitude(1500);
         },
         {"regatta_start       = true", "start_gate_altitude = 1500", "start_gate_open_time = 46800"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is shared by the cases, so each round first undoes the page changes of the
        // one before, such as another scenery, a cleared task or an empty host name.
        setFixedState();
        c.change(*this);
        const std::string path = stnPath("case.stn");
        ASSERT_TRUE(window->writeSituation(QString::fromStdString(path)));
        const std::vector<std::string> lines = linesOf(TempDir::read(path));
        for (const std::string& line : c.present)
            EXPECT_TRUE(hasLine(lines, line)) << line;
        for (const std::string& start : c.absentStarts)
            EXPECT_FALSE(hasLineStarting(lines, start)) << start;
        // setFixedState does not touch these three fields, so they are put back by hand; otherwise
        // the joined case would leak its player id into the cases after it.
        window->multiplayerMode = window->mpConnected = false;
        window->mpPlayerId = -1;
    }
}

TEST_F(SituationWindow, NoAirfieldLeavesTheStartMethodRightAfterTheEmptyLine)
{
    setFixedState();
    // The bare scenery has no airfields, so the file has no airport block to write.
    ASSERT_TRUE(window->locationDialog()->selectScenery(bareScenery()));
    airfield().setAirborneStart();
    const std::string path = stnPath("bare.stn");
    ASSERT_TRUE(window->writeSituation(QString::fromStdString(path)));
    const std::string text = TempDir::read(path);
    // An airborne start adds no launch line and the scenery no airport block, so the multiplayer
    // line comes directly after the one empty line. The open start from setFixedState is what
    // gives the gate time -1.
    EXPECT_NE(text.find("start_gate_open_time = -1\n\nmultiplayer = false\n"), std::string::npos) << text;
}

TEST_F(SituationWindow, EmptyTaskWritesItsIdAndAnEmptyBlock)
{
    setFixedState();
    // A new task has an id but no points, which differs from showing no task: that case leaves out
    // both the id and the block.
    TaskListItem* empty = window->taskListDialog()->newTask();
    ASSERT_NE(empty, nullptr);
    window->locationDialog()->setTaskById(empty->task()->id);
    const std::string path = stnPath("empty.stn");
    ASSERT_TRUE(window->writeSituation(QString::fromStdString(path)));
    const std::string text = TempDir::read(path);
    // The brace at the front closes the block before the task, so this also fixes the empty line
    // between them.
    const std::string block = "}\n\n   task_id = " + std::to_string(empty->task()->id) + "\n   task {\n   }\n\n";
    // Compares the end of the text only. The min keeps the start from going below zero when the
    // text is shorter than the block: 500 characters and a block of 40 start at 460, but 30
    // characters start at 0, and the failure prints the text instead of substr throwing.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), block.size())), block) << text;
}

TEST_F(SituationWindow, GeneratedLayersFollowTheSimpleWindWhateverTheListShowed)
{
    setFixedState();
    WindLayerDialog& layers = *window->weatherDialog()->windLayerDialog();
    // The list now shows one layer that does not come from the simple wind. As setFixedState
    // turned generation on, the file must hold generated layers and not this one.
    layers.clearWindLayers();
    layers.addWindLayer({3000, 10, 20});
    const std::string path = stnPath("layers.stn");
    ASSERT_TRUE(window->writeSituation(QString::fromStdString(path)));
    VntSituation back;
    ASSERT_TRUE(back.read(path));
    WindLayerDialog reference;
    // A separate dialog generates the expected layers from the same wind: the strength 45 of
    // setFixedState is 4.5 here, and the direction is 250.
    reference.genLayers(4.5, 250);
    const QList<WindLayerData> expected = reference.getWindLayers();
    // The sizes are asserted before the loop, which indexes both lists with the same i.
    ASSERT_EQ(back.windLayers.size(), size_t(expected.size()));
    // Without this, two empty lists would pass as equal.
    ASSERT_FALSE(expected.isEmpty());
    for (int i = 0; i < expected.size(); ++i) {
        // The values have been through text, so they are compared with a small tolerance.
        EXPECT_NEAR(back.windLayers[i].altitude, expected[i].altitude, 1e-6) << i;
        EXPECT_NEAR(back.windLayers[i].direction, expected[i].direction, 1e-6) << i;
        EXPECT_NEAR(back.windLayers[i].strength, expected[i].strength, 1e-6) << i;
    }
}

TEST_F(SituationWindow, NamesWithLineEndsOrBracesStayOneValue)
{
    setFixedState();
    // The four characters between the names, a line feed, a brace, a carriage return and another
    // line feed, each become one space. That gives the four spaces in the value expected below.
    window->multiplayerWidget()->setNickname("Ace\n}\r\nEve");
    // Written as it stands, this would close the block and add a multiplayer line of its own. The
    // checks below show that multiplayer stays false and that port, task and airfield still read
    // correctly.
    window->multiplayerWidget()->setHostname("host}\r\nmultiplayer = true");
    const std::string path = stnPath("names.stn");
    ASSERT_TRUE(window->writeSituation(QString::fromStdString(path)));
    VntSituation back;
    ASSERT_TRUE(back.read(path));
    EXPECT_EQ(back.mp_nick, "Ace    Eve") << TempDir::read(path);
    EXPECT_EQ(back.mp_port, 1610);
    EXPECT_FALSE(back.multiplayer);
    EXPECT_EQ(back.task.size(), 3u);
    EXPECT_EQ(back.airport.name, "Demo Valley");
}

TEST_F(SituationWindow, RefusedOrFailedSaveKeepsTheOldFile)
{
    const std::string path = stnPath("kept.stn");
    // Marker text that the launcher would not write, so any write to the file shows.
    folders.root.write("user/situation/kept.stn", "aircraftId = old\n");
    // Answers the file dialog of the save button with the existing file.
    prompts.chosenFile = QString::fromStdString(path);
    struct Case
    {
        const char* name;
        std::function<void(SituationWindow&)> spoil;
    };
    // The cases add up: the second also runs without scenery, as nothing is put back between them.
    const Case cases[] = {
        {"no scenery", [](SituationWindow& t) { t.window->locationDialog()->clearSceneryList(); }},
        {"no aircraft either", [](SituationWindow& t) { t.window->aircraftDialog()->clearAircraftList(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this);
        prompts.prompts.clear();
        QTest::mouseClick(window->form()->saveButton, Qt::LeftButton);
        // One prompt for each refused save, also when both scenery and aircraft are missing.
        ASSERT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(prompts.prompts[0].title, QString("error"));
        EXPECT_EQ(TempDir::read(path), "aircraftId = old\n");
    }
    // A folder that cannot take the file: false, and nothing left behind.
    EXPECT_FALSE(window->writeSituation(QString::fromStdString(folders.userFile("missing/x.stn"))));
    EXPECT_FALSE(std::filesystem::exists(folders.userFile("missing")));
}

TEST_F(SituationWindow, WrittenFileLoadsBackToTheSamePagesAndTheSameFile)
{
    struct Case
    {
        const char* name;
        std::function<void(SituationWindow&)> change;
    };
    // Between them the cases cover three ways to start, both runways, and an open as well as a
    // timed task start.
    const Case cases[] = {
        {"aerotow with task", [](SituationWindow&) {}},
        {"airborne at 100 km/h",
         [](SituationWindow& t) {
             // An airborne start has no runway to give its position, so position and heading are
             // set here and have to survive the trip through the file.
             t.airfield().setAirborneStart();
             t.airfield().setLatitude(47.15);
             t.airfield().setLongitude(10.2);
             t.airfield().setAirspeed(100);
             t.airfield().setAltitude(1200);
             t.airfield().setHeading(45);
         }},
        {"winch from runway 18 with a regatta start",
         [](SituationWindow& t) {
             // Another runway than the 36 of setFixedState, so a load that merely left the runway
             // alone would not do.
             t.airfield().selectRWY("18");
             t.airfield().setWinchLaunch();
             TaskDialog& task = *t.window->locationDialog()->taskDialog();
             task.setRegattaStart(true);
             task.setOpenStart(false);
             // One minute past the hour, 46860 seconds, so a gate time cut to whole hours would
             // show.
             task.setStartGateTime(13 * 3600 + 60);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFixedState();
        c.change(*this);
        // Both files are written in each round, so a second file left by an earlier case is
        // replaced before the comparison.
        const std::string first = stnPath("first.stn"), second = stnPath("second.stn");
        ASSERT_TRUE(window->writeSituation(QString::fromStdString(first)));
        // Pages moved away before the load, so the apply has something to do.
        window->weatherDialog()->setThermalActivity(100);
        window->locationDialog()->taskDialog()->clearTask();
        airfield().setSelfLaunch();
        ASSERT_TRUE(window->loadSituation(QString::fromStdString(first)));
        ASSERT_TRUE(window->writeSituation(QString::fromStdString(second)));
        // Compares the text of both files, so a page value that the load did not bring back shows
        // as a different line.
        EXPECT_EQ(TempDir::read(second), TempDir::read(first));
    }
    EXPECT_DOUBLE_EQ(airfield().getAirspeed(), 0); // the last case is a winch launch
}

// Every value the pilot set is written the same after the pages switch to feet and knots.
TEST_F(SituationWindow, SwitchingToImperialUnitsWritesTheSameFile)
{
    setFixedState();
    airfield().setAirborneStart();
    // 100 km/h is no whole number of knots, about 54.0 when rounded, so a speed taken from the
    // rounded display would come back different.
    airfield().setAirspeed(100);
    airfield().setAltitude(1000);
    TaskDialog& task = *window->locationDialog()->taskDialog();
    task.setRegattaStart(true);
    task.setStartGateAltitude(1000);
    window->weatherDialog()->setCloudBase(1500);
    window->weatherDialog()->setThermalCeiling(2000);
    const std::string metric = stnPath("metric.stn"), imperial = stnPath("imperial.stn");
    ASSERT_TRUE(window->writeSituation(QString::fromStdString(metric)));
    // The global is changed before the pages are told, and both pages with converted values are
    // told separately.
    displayUnits = 1;
    window->locationDialog()->unitsChanged(1);
    window->weatherDialog()->unitsChanged(1);
    // The result is kept so that displayUnits can be put back before the ASSERT. A failing ASSERT
    // returns at once and would leave the global at 1 for whatever runs next.
    const bool written = window->writeSituation(QString::fromStdString(imperial));
    displayUnits = 0;
    ASSERT_TRUE(written);
    // A value must not be taken from its rounded display: 1000 m is 3280.84 ft, and a shown 3281
    // ft would come back as 1000.05 m.
    EXPECT_EQ(TempDir::read(imperial), TempDir::read(metric));
}

TEST_F(SituationWindow, AirborneSpeedOfTheFileShowsAgainInKilometresPerHour)
{
    // Written by hand and not by the launcher, so this checks reading on its own. The speed is in
    // m/s, and no launch method is given.
    folders.root.write("user/situation/air.stn", "aircraftId = vt-trainer\nterrainId = " + Btk::dataDir +
                                                     "/scenery/demo\nspeed\t\t = 27.77777778\naltitude = 900\n"
                                                     "latitude = 47.12\nlongitude = 10.18\nyaw = 90\n");
    ASSERT_TRUE(window->loadSituation(QString::fromStdString(stnPath("air.stn"))));
    EXPECT_TRUE(airfield().isAirborneStart());
    // 27.77777778 * 3.6 is 100.000000008, which EXPECT_DOUBLE_EQ would not accept as 100, so the
    // page has to round it.
    EXPECT_DOUBLE_EQ(airfield().getAirspeed(), 100);
    EXPECT_DOUBLE_EQ(airfield().getAltitude(), 900);
    EXPECT_DOUBLE_EQ(airfield().getHeading(), 90);
    EXPECT_NEAR(airfield().getLatitude(), 47.12, 1e-6);
    EXPECT_NEAR(airfield().getLongitude(), 10.18, 1e-6);
}

TEST_F(SituationWindow, SceneryNotInstalledTakesTheFirstWithItsOwnAirfieldAndPosition)
{
    // The position the window shows after init, taken before the situation is applied, is the one
    // expected again at the end.
    const double lat = airfield().getLatitude(), lon = airfield().getLongitude();
    VntSituation s;
    s.terrainId = "/nowhere/alps";
    // Position, airfield and runway belong to the scenery that is not there. They must not be
    // carried over to the scenery taken in its place.
    s.latitude = 1;
    s.longitude = 2;
    s.airport.name = "Ghost Field";
    s.airport.runway = "09";
    // A missing scenery is not a failure: the call still returns true and falls back to the first
    // one in the list.
    ASSERT_TRUE(window->applySituation(s));
    ASSERT_NE(window->locationDialog()->currentScenery(), nullptr);
    EXPECT_EQ(window->locationDialog()->currentScenery()->path(), demoScenery());
    ASSERT_NE(airfield().getAirport(), nullptr);
    EXPECT_EQ(airfield().getAirport()->name, QString("Demo Valley"));
    // The situation names no launch method, and that reads as an airborne start.
    EXPECT_TRUE(airfield().isAirborneStart());
    EXPECT_NEAR(airfield().getLatitude(), lat, 1e-6);
    EXPECT_NEAR(airfield().getLongitude(), lon, 1e-6);
}

TEST_F(SituationWindow, ApplyRules)
{
    struct Case
    {
        const char* name;
        std::string file;
        std::function<void(SituationWindow&)> check;
    };
    // Put in front of each case's text, since airfields and runways can be found only once the
    // scenery is known.
    const std::string scenery = "terrainId = " + Btk::dataDir + "/scenery/demo\n";
    const Case cases[] = {
        {"aerotow and winch give winch",
         "aerotow = true\nwinchlaunch = true\nlatitude = 47.2\nairport {\n name = Demo Valley\n runway = 18\n}\n",
         [](SituationWindow& t) {
             // Both launch flags are set in the file, and the winch wins over the aerotow.
             EXPECT_TRUE(t.airfield().isWinchLaunch());
             EXPECT_EQ(t.airfield().getRunwayId(), QString("18"));
             EXPECT_NEAR(t.airfield().getLatitude(), 47.093359, 1e-6); // the runway's, not the file's
         }},
        {"generated layers replace the file's",
         "weather {\n simple {\n wind_str = 60\n wind_dir = 180\n gen_layers = true\n }\n"
         " wind_layer {\n altitude = 5000\n direction = 1\n strength = 2\n }\n}\n",
         [](SituationWindow& t) {
             // wind_str 60 in the file corresponds to 6.0 for genLayers. The file's own layer at
             // 5000 must be gone, although it comes after the simple wind in the text.
             WindLayerDialog reference;
             reference.genLayers(6.0, 180);
             const QList<WindLayerData> shown = t.window->weatherDialog()->windLayerDialog()->getWindLayers();
             const QList<WindLayerData> expected = reference.getWindLayers();
             ASSERT_EQ(shown.size(), expected.size());
             for (int i = 0; i < shown.size(); ++i) {
                 EXPECT_DOUBLE_EQ(shown[i].altitude, expected[i].altitude) << i;
                 EXPECT_DOUBLE_EQ(shown[i].direction, expected[i].direction) << i;
                 EXPECT_DOUBLE_EQ(shown[i].strength, expected[i].strength) << i;
             }
         }},
        {"file layers stay without generation",
         "weather {\n simple {\n gen_layers = false\n }\n wind_layer {\n altitude = 5000\n direction = 1\n"
         " strength = 2\n }\n}\n",
         [](SituationWindow& t) {
             // Only the file's layer may be left; those generated for the fixed state have to go.
             const QList<WindLayerData> shown = t.window->weatherDialog()->windLayerDialog()->getWindLayers();
             ASSERT_EQ(shown.size(), 1);
             EXPECT_DOUBLE_EQ(shown[0].altitude, 5000);
             EXPECT_FALSE(t.window->weatherDialog()->getGenLayers());
         }},
        {"no task shows none", "task_id = -1\n",
         [](SituationWindow& t) {
             // The fixed state shows a task, so the load has to take it away from the task page
             // and from the location page's current task.
             EXPECT_EQ(t.window->locationDialog()->taskDialog()->taskItem(), nullptr);
             EXPECT_EQ(t.window->locationDialog()->currentTask(), nullptr);
         }},
        {"an unknown task id shows none", "task_id = 77\n",
         [](SituationWindow& t) { EXPECT_EQ(t.window->locationDialog()->taskDialog()->taskItem(), nullptr); }},
        {"layers without a simple wind stay",
         "weather {\n wind_layer {\n altitude = 0\n direction = 270\n strength = 15\n }\n}\n",
         [](SituationWindow& t) {
             // A file without the simple block turns generation off, even though setFixedState
             // turned it on; otherwise the single layer would be replaced.
             const QList<WindLayerData> shown = t.window->weatherDialog()->windLayerDialog()->getWindLayers();
             ASSERT_EQ(shown.size(), 1);
             EXPECT_DOUBLE_EQ(shown[0].strength, 15);
             EXPECT_FALSE(t.window->weatherDialog()->getGenLayers());
         }},
        {"a QNH start keeps its position and reference",
         "latitude = 47.144\nlongitude = 10.33\naltitude = 1900\naltitudeRef = QNH\n",
         [](SituationWindow& t) {
             // The file has a position and no launch method, so the start is airborne, and QNH
             // makes the altitude count from sea level.
             EXPECT_TRUE(t.airfield().isAirborneStart());
             EXPECT_NEAR(t.airfield().getLatitude(), 47.144, 1e-6);
             EXPECT_NEAR(t.airfield().getLongitude(), 10.33, 1e-6);
             EXPECT_DOUBLE_EQ(t.airfield().getAltitude(), 1900);
             EXPECT_TRUE(t.airfield().isAltitudeMsl());
         }},
        {"multiplayer disables Resume", "multiplayer = true\nmp_server = host\nmp_nick = Bee\nmp_port = 1700\n",
         [](SituationWindow& t) {
             // Resume is blocked by what the file says, while the window's own multiplayerMode
             // ends up false: a loaded file fills in the join fields but does not join.
             EXPECT_FALSE(t.window->form()->resumeButton->isEnabled());
             EXPECT_EQ(t.window->form()->resumeButton->toolTip(), QString("Cannot resume a multiplayer flight"));
             EXPECT_EQ(t.window->multiplayerWidget()->hostname(), QString("host"));
             EXPECT_EQ(t.window->multiplayerWidget()->nickname(), QString("Bee"));
             EXPECT_EQ(t.window->multiplayerWidget()->port(), 1700);
             EXPECT_FALSE(t.window->multiplayerMode);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFixedState();
        // Set to true before each load, so that the multiplayer case can see the load clear it.
        window->multiplayerMode = true;
        folders.root.write("user/situation/apply.stn", scenery + c.file);
        ASSERT_TRUE(window->loadSituation(QString::fromStdString(stnPath("apply.stn"))));
        c.check(*this);
    }
}

TEST_F(SituationWindow, LoadedFlightsReplaceThoseOfThePreviousFile)
{
    const std::string flight = "flight {\n type = AI\n aircraft_id = vt-trainer\n}\n";
    // The same block twice makes two flights; equal entries are not merged.
    folders.root.write("user/situation/two.stn", flight + flight);
    folders.root.write("user/situation/one.stn", flight);
    folders.root.write("user/situation/none.stn", "aircraftId = vt-trainer\n");
    ASSERT_TRUE(window->loadSituation(QString::fromStdString(stnPath("two.stn"))));
    EXPECT_EQ(window->flightsDialog()->flightCount(), 2);
    ASSERT_TRUE(window->loadSituation(QString::fromStdString(stnPath("one.stn"))));
    EXPECT_EQ(window->flightsDialog()->flightCount(), 1);
    // A file without flights empties the list, so nothing is left of the file before it.
    ASSERT_TRUE(window->loadSituation(QString::fromStdString(stnPath("none.stn"))));
    EXPECT_EQ(window->flightsDialog()->flightCount(), 0);
}

// The shipped demo files, loaded as the pilot loads them and written as "Fly now!" writes
// them, fly what they describe: the wave day's layers, its start in the lee and its QNH
// altitude; the task day's own task.
TEST_F(SituationWindow, DemoSituationsLoadedAndWrittenAgainKeepWhatTheyDescribe)
{
    // The fixed state has an aerotow, generated layers and a task. The wave file has none of
    // these, so anything the load fails to clear turns up in the written file.
    setFixedState();
    const std::string demo = Btk::dataDir + "/situation/";
    // A demo file loaded, written as "Fly now!" writes it (the golden file is what the
    // simulator's demo situation test flies) and read back.
    auto flownAs = [&](const char* file, const char* golden, VntSituation& given, VntSituation& flown) {
        ASSERT_TRUE(given.read(demo + file));
        ASSERT_TRUE(window->loadSituation(QString::fromStdString(demo + file)));
        ASSERT_TRUE(window->writeSituation(QString::fromStdString(stnPath(file))));
        EXPECT_EQ(written(stnPath(file)), TempDir::read(goldenFile(golden)));
        ASSERT_TRUE(flown.read(stnPath(file)));
    };
    VntSituation wave, flown;
    // Stops the test when an ASSERT inside the lambda failed, as the checks below would otherwise
    // work on situations that were never filled.
    ASSERT_NO_FATAL_FAILURE(flownAs("demo_wave.stn", "demo-wave-flown.stn", wave, flown));
    EXPECT_EQ(flown.terrainId, demoScenery().toStdString());
    // The aerotow of the fixed state must not survive the load.
    EXPECT_FALSE(flown.aerotow || flown.winchlaunch || flown.selflaunch);
    EXPECT_NEAR(flown.latitude, wave.latitude, 1e-6);
    EXPECT_NEAR(flown.longitude, wave.longitude, 1e-6);
    EXPECT_DOUBLE_EQ(flown.altitude, wave.altitude);
    EXPECT_EQ(flown.altitudeRef, int(VntSituation::MSL));
    EXPECT_NEAR(flown.speed, wave.speed, 1 / 3.6); // the airspeed box holds whole km/h
    EXPECT_DOUBLE_EQ(flown.yaw, wave.yaw);
    // Generation has to be off, or the layers compared below would be replaced by generated ones.
    EXPECT_FALSE(flown.gen_layers);
    ASSERT_EQ(flown.windLayers.size(), wave.windLayers.size());
    for (size_t i = 0; i < wave.windLayers.size(); ++i) {
        EXPECT_DOUBLE_EQ(flown.windLayers[i].altitude, wave.windLayers[i].altitude) << i;
        EXPECT_DOUBLE_EQ(flown.windLayers[i].direction, wave.windLayers[i].direction) << i;
        EXPECT_DOUBLE_EQ(flown.windLayers[i].strength, wave.windLayers[i].strength) << i;
    }
    EXPECT_TRUE(flown.task.empty()) << "the fixed state's task is not the wave day's";

    VntSituation taskDay, flownTask;
    // Loaded straight after the wave day, so this also checks the change from one demo file to the
    // other.
    ASSERT_NO_FATAL_FAILURE(flownAs("demo_task.stn", "demo-task-flown.stn", taskDay, flownTask));
    ASSERT_EQ(flownTask.task.size(), taskDay.task.size());
    for (size_t i = 0; i < taskDay.task.size(); ++i) {
        EXPECT_EQ(flownTask.task[i].name, taskDay.task[i].name) << i;
        EXPECT_NEAR(flownTask.task[i].lat, taskDay.task[i].lat, 1e-9) << i;
        EXPECT_EQ(flownTask.task[i].oz, taskDay.task[i].oz) << i;
        EXPECT_DOUBLE_EQ(flownTask.task[i].radius, taskDay.task[i].radius) << i;
    }
    // The wave day left the pages on sea level altitudes; this file has to switch them back to
    // heights above ground.
    EXPECT_EQ(flownTask.altitudeRef, int(VntSituation::AGL));
    EXPECT_NEAR(flownTask.latitude, taskDay.latitude, 1e-6);
    // Loading the wave day again takes the task away.
    ASSERT_TRUE(window->loadSituation(QString::fromStdString(demo + "demo_wave.stn")));
    EXPECT_EQ(window->locationDialog()->currentTask(), nullptr);
}

TEST_F(SituationWindow, NoAircraftWarnsAndAppliesNothing)
{
    window->aircraftDialog()->clearAircraftList();
    // A marker value: finding 100 again at the end shows that the default situation did not reach
    // the weather page.
    window->weatherDialog()->setThermalActivity(100);
    prompts.prompts.clear();
    VntSituation s;
    // The aircraft are checked before any page is changed, so a refusal leaves no half applied
    // situation.
    EXPECT_FALSE(window->applySituation(s));
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Warning);
    EXPECT_EQ(prompts.prompts[0].title, QString("error"));
    EXPECT_EQ(prompts.prompts[0].text, QString("Couldn't find any aircraft. Check installation!"));
    EXPECT_EQ(window->weatherDialog()->getThermalActivity(), 100);
}

TEST_F(SituationWindow, MissingFileChangesNoPage)
{
    // The same kind of marker for a load that fails because there is no file to read.
    window->weatherDialog()->setThermalActivity(100);
    EXPECT_FALSE(window->loadSituation(QString::fromStdString(stnPath("nothing.stn"))));
    EXPECT_EQ(window->weatherDialog()->getThermalActivity(), 100);
}

TEST_F(SituationWindow, ServerFileFlagsTaskAndEmptyLines)
{
    // flags is the complete number expected after mp_server_flags, and task tells whether the file
    // must hold a task block.
    struct Case
    {
        const char* name;
        bool useTask, cheat, tracks, airfield;
        int flags;
        bool task;
    };
    const Case cases[] = {
        {"no task, no permissions", false, false, false, true, 28, false},
        {"task and both permissions", true, true, true, true, 27, true},
        {"task and thermal cheat, no airfield", true, true, false, false, 25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFixedState();
        if (!c.airfield) {
            // The task is set again after the change of scenery, because this case expects one in
            // the file.
            ASSERT_TRUE(window->locationDialog()->selectScenery(bareScenery()));
            window->locationDialog()->setTaskById(window->taskListDialog()->findOrAddTask(threePoints())->id);
        }
        MultiplayerWidget& mp = *window->multiplayerWidget();
        mp.setServerName("Valley Cup");
        mp.setServerAddress("cup.example.org");
        mp.setServerPort(1611);
        mp.setMaxPlayers(12);
        mp.setUseTask(c.useTask);
        mp.setAllowThermalCheat(c.cheat);
        mp.setAllowVisualTracks(c.tracks);
        // The empty file puts the servers folder in place and is then overwritten by the save.
        const std::string path = folders.root.write("user/servers/VTServer.stn", "");
        ASSERT_TRUE(window->writeServerSituation(QString::fromStdString(path)));
        const std::string text = TempDir::read(path);
        const std::string server = "mp_server_name = Valley Cup\nmp_server_address = cup.example.org\n"
                                   "mp_server_port = 1611\nmp_server_flags = " +
                                   std::to_string(c.flags) + "\nmp_max_players = 12\n\n";
        // Two empty lines precede the weather block in both forms. With an airfield they follow
        // its closing brace; without one they follow the server lines, whose text already ends in
        // the first of them.
        const std::string beforeWeather = c.airfield ? "   runway\t = 36\n}\n\n\nweather {\n" : server + "\nweather {\n";
        EXPECT_NE(text.find(server), std::string::npos) << text;
        EXPECT_NE(text.find(beforeWeather), std::string::npos) << text;
        // Comparing with c.task checks both ways: the text must be there with a task and must be
        // missing without one.
        EXPECT_EQ(text.find("competition_mode    = true\n") != std::string::npos, c.task);
        EXPECT_EQ(text.find("   task {\n") != std::string::npos, c.task);
        // These belong to a single pilot's flight and not to the server. They are searched
        // anywhere in the text, so no line may contain them; mp_server_port does not count as
        // mp_port.
        for (const char* absent : {"aircraftId", "pilot_name", "speed", "aerotow", "multiplayer", "mp_port", "flight {"})
            EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
}

TEST_F(SituationWindow, ServerFileWithoutSceneryIsRefused)
{
    window->locationDialog()->clearSceneryList();
    // The refusal is reported by the return value, and no file may be left for a server to pick
    // up.
    EXPECT_FALSE(window->writeServerSituation(QString::fromStdString(folders.userFile("servers/VTServer.stn"))));
    EXPECT_FALSE(std::filesystem::exists(folders.userFile("servers/VTServer.stn")));
}
