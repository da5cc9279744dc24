// The traffic page and its rows over a temporary data folder with two AI aircraft: AI
// numbering, IGC flights with their time zone and release, situation flights, the
// "flight" blocks written, synchronised replays and the tasks of all flights.
#include "IgcFileFixture.h"
#include "LauncherTestSupport.h"

#include "aircraft/IGCLib.h"
#include "launcher/setup/Flight.h"
#include "launcher/setup/FlightsDialog.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"
#include "navdata/VntSituationWriter.h"

#include <QImage>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using igcfile::Fix;

VntTaskPoint point(const std::string& name, double lat, double lon)
{
    VntTaskPoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    return p;
}

// Each test gets its own folders, prompt recorder, task list and page. The page holds a pointer to
// the task list, so tasks must be declared before page: it is then built first and destroyed last.
class Traffic : public testing::Test
{
protected:
    // The AI counter belongs to the class, not to a page, so without the reset the names would
    // depend on the tests run before. The aircraft files are written after the page has been
    // built, since members are constructed before SetUp runs.
    void SetUp() override
    {
        Flight::resetAICounter();
        folders.root.write("data/aircraft/vt-trainer/AI_aircraft.cfg", "aircraft_type = VT Trainer\n");
        // The two aircraft_type lines are deliberate: the last one counts, so this model is "Duo
        // AI".
        folders.root.write("data/aircraft/duo/AI_aircraft.cfg", "aircraft_type = Early\naircraft_type = Duo AI\n");
    }
    // A flight of `fixes` one minute apart from `start`, its longitude moving west to east.
    QString igcFlight(const std::string& name, int start, double lon0 = 10.0, double lon1 = 10.0, int fixes = 6)
    {
        // Longitudes are spread evenly, so 10.1 to 10.3 over six fixes moves 0.04 degrees at a
        // time. At least two fixes are needed, because the step divides by their number less one.
        // The altitude climbs 100 m per fix and never drops, so these flights have no release and
        // start at offset 0.
        std::vector<Fix> list;
        for (int i = 0; i < fixes; ++i)
            list.push_back({start + 60 * i, 47.0, lon0 + (lon1 - lon0) * i / (fixes - 1), 500 + 100 * i});
        return QString::fromStdString(folders.root.write("igc/" + name, igcfile::file(list)));
    }
    // Creates the row directly in the page's tree, which then owns it. This goes past the add
    // button and its minimum number of fixes. A failed load marks the test as failed but still
    // returns the row.
    Flight* addIgc(const QString& path)
    {
        auto* row = new Flight(page.flightList());
        EXPECT_TRUE(row->setupIGCFlight(path));
        return row;
    }
    // The stream is prepared by the situation writer before the page writes to it, so the text has
    // the same stream settings as a situation file.
    std::string written() const
    {
        std::ostringstream out;
        VntSituationWriter::prepareStream(out);
        page.writeFlights(out);
        return out.str();
    }

    // Must stay the first member: the widgets declared below need the application object to exist.
    bool app_ = (launcherApplication(), true);
    LauncherFolders folders;
    RecordingPrompts prompts;
    TaskListDialog tasks;
    FlightsDialog page{&tasks};
};

TEST_F(Traffic, AiFlightsAreNamedFromTheCounter)
{
    // 27 flights are the fewest that reach the carry in the letters. Flight n takes the letters of
    // n - 1 in base 26: 0 gives AA, 25 gives AZ, and 26 is 1 * 26 + 0, hence BA. The registration
    // puts "LN-G" before the same letters.
    for (int i = 0; i < 27; ++i)
        page.addAIFlight();
    const Flight* first = page.flight(0);
    EXPECT_EQ(first->pilotName(), QString("AI Pilot 1"));
    EXPECT_EQ(first->compId(), QString("AA"));
    EXPECT_EQ(first->registration(), QString("LN-GAA"));
    EXPECT_EQ(first->model(), QString("vt-trainer"));
    EXPECT_EQ(first->aircraftType(), QString("VT Trainer"));
    EXPECT_EQ(first->text(0), QString("AA"));
    EXPECT_EQ(first->text(1), QString("AI Pilot 1"));
    EXPECT_EQ(first->text(2), QString("VT Trainer"));
    EXPECT_EQ(first->text(3), QString("AI"));
    EXPECT_EQ(first->text(4), QString("None"));
    EXPECT_EQ(page.flight(1)->compId(), QString("AB"));
    EXPECT_EQ(page.flight(25)->compId(), QString("AZ"));
    EXPECT_EQ(page.flight(26)->pilotName(), QString("AI Pilot 27"));
    EXPECT_EQ(page.flight(26)->compId(), QString("BA"));
    EXPECT_EQ(page.flight(26)->registration(), QString("LN-GBA"));
    EXPECT_EQ(page.currentFlight(), page.flight(26));

    // A deleted number is not given back.
    page.flightList()->setCurrentItem(page.flight(2));
    // Deletes the current row and leaves no row selected, so a second call cannot remove a
    // neighbour by accident.
    page.deleteFlight();
    EXPECT_EQ(page.currentFlight(), nullptr);
    EXPECT_EQ(page.flightCount(), 26);
    page.addAIFlight();
    // 26 rows are left after the deletion, so the new one sits at index 26, while the counter goes
    // on from 27 to 28. Naming by row count would give a second Pilot 27.
    EXPECT_EQ(page.flight(26)->pilotName(), QString("AI Pilot 28"));

    // Clear asks; No keeps everything, Yes restarts the numbers.
    prompts.answers = {QMessageBox::No};
    page.clearFlights();
    EXPECT_EQ(page.flightCount(), 27);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(prompts.prompts[0].title, QString("Really delete all flights?"));
    EXPECT_EQ(prompts.prompts[0].text, QString("This will delete all flights\nAre you sure?"));
    prompts.answers = {QMessageBox::Yes};
    page.clearFlights();
    EXPECT_EQ(page.flightCount(), 0);
    EXPECT_EQ(page.currentFlight(), nullptr);
    // The counter was set back together with the rows, so numbering starts again at 1.
    page.addAIFlight();
    EXPECT_EQ(page.flight(0)->pilotName(), QString("AI Pilot 1"));
}

TEST_F(Traffic, UtcOffsetIsTheNearestTimeZoneOfTheMeanLongitude)
{
    struct Case
    {
        double mean;
        int offset;
    };
    // The halves show the rounding rule: 7.5 is 0.5 zones and goes up to 1, -7.5 is -0.5 zones and
    // goes up to 0. std::round would go away from zero and give -1 for the second.
    for (const Case& c : {Case{10.2, 1}, Case{7.5, 1}, Case{-5, 0}, Case{-7.5, 0}, Case{-100, -7}, Case{7.49, 0}})
        EXPECT_EQ(utcOffsetFor(c.mean), c.offset) << c.mean;
    // The mean of the first and the last fix only.
    Flight* row = addIgc(igcFlight("east.igc", 36000, 10.1, 10.3));
    EXPECT_EQ(row->utcOffset(), 1);
    row = addIgc(igcFlight("west.igc", 36000, -110.0, -90.0));
    // (-110 - 90) / 2 = -100, which the table above puts at -7.
    EXPECT_EQ(row->utcOffset(), -7);
}

// The drop is measured from the highest altitude so far, and the result is the index of the fix
// where it first exceeds the limit, not the index of the peak. 0 means no release was found, so
// the replay starts at the first fix.
TEST_F(Traffic, ReleaseFixNeedsADropOfMoreThan20Metres)
{
    struct Case
    {
        const char* name;
        std::vector<int> pressure, gnss;
        int release;
    };
    // In the second case the peak is 700 m: 680 is exactly 20 m lower and does not count, 679 is
    // 21 m lower, so fix 4 is the release. In the last case the pressure altitudes are all 0, so
    // the GNSS ones are used: 700 to 650 is 50 m, which makes it fix 2.
    const Case cases[] = {
        {"drop of exactly 20 m", {500, 600, 700, 680, 690}, {0, 0, 0, 0, 0}, 0},
        {"drop of 21 m", {500, 600, 700, 680, 679}, {0, 0, 0, 0, 0}, 4},
        {"still climbing", {500, 600, 700, 800, 900}, {0, 0, 0, 0, 0}, 0},
        {"GNSS altitude without pressure", {0, 0, 0, 0, 0}, {500, 700, 650, 600, 600}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Fix> fixes;
        for (size_t i = 0; i < c.pressure.size(); ++i)
            fixes.push_back({36000 + 30 * static_cast<int>(i), 47.0, 10.0, c.pressure[i], 0, c.gnss[i]});
        const std::string path = folders.root.write("igc/release.igc", igcfile::file(fixes));
        IGCLib igc;
        ASSERT_TRUE(igc.readFile(path));
        EXPECT_EQ(findReleaseFix(igc, 20.0), c.release);
        Flight* row = addIgc(QString::fromStdString(path));
        // The offset is in seconds from the first fix. The fixes are 30 s apart, so release fix 4
        // gives 120.
        EXPECT_EQ(row->startOffset(), 30 * c.release);
        // Deleting the row also takes it out of the tree, so each case starts with an empty list.
        delete row;
    }
}

TEST_F(Traffic, IgcFlightTakesItsHeaderAndTimes)
{
    // The first fix is at 12:30:00, given as seconds of the day. Six fixes one minute apart put
    // the last at 12:35:00.
    Flight* row = addIgc(igcFlight("one.igc", 12 * 3600 + 30 * 60));
    EXPECT_EQ(row->kind(), Flight::IgcFlight);
    EXPECT_EQ(row->pilotName(), QString("Jo Bloggs"));
    EXPECT_EQ(row->aircraftType(), QString("Trainer"));
    EXPECT_EQ(row->registration(), QString("D-1234"));
    EXPECT_EQ(row->compId(), QString("JB"));
    EXPECT_EQ(row->model(), QString("vt-trainer")); // a replay keeps the default model
    EXPECT_EQ(row->firstFixTime(), QTime(12, 30, 0));
    EXPECT_EQ(row->lastFixTime(), QTime(12, 35, 0));
    EXPECT_EQ(row->text(3), QString("IGC"));
    EXPECT_EQ(row->text(0), QString("JB"));

    // Files that do not load, or hold no fixes.
    Flight empty(page.flightList());
    EXPECT_FALSE(empty.setupIGCFlight(QString::fromStdString(folders.root.write("igc/empty.igc", igcfile::file({})))));
    EXPECT_FALSE(empty.setupIGCFlight(QString::fromStdString(folders.root.file("igc/none.igc"))));
    // A failed setup must leave the row without a kind, so that it is not taken for a replay with
    // nothing in it.
    EXPECT_EQ(empty.kind(), Flight::Unset);
}

// Three rows cover the variants of a block: an AI flight without a task, one with a task, and a
// replay with its file and a shifted start. A change in the written format shows up here and needs
// a new golden file.
TEST_F(Traffic, FlightBlocksMatchTheGoldenFile)
{
    page.addAIFlight(); // no task, colour of 128 steps
    page.flight(0)->setRegColor(QColor(128, 0, 255));
    page.addAIFlight(); // a task, colour never set
    BtkRefPtr<Task> task(new Task({point("Start", 47.1, 10.1), point("Finish", 47.2, 10.2)}, 4));
    page.flight(1)->setTask(task.get());
    const QString igc = igcFlight("replay.igc", 36000, 10.0, 10.0);
    Flight* replay = addIgc(igc);
    replay->setStartOffset(120);
    replay->setRegColor(QColor(255, 0, 0));
    // The name holds a non-ASCII letter, a semicolon, braces, a line break and "#", characters
    // that could break up a block if they were written as they are.
    replay->setPilotName("Ünal; {x}\n#1");

    std::string text = written();
    const std::string path = igc.toStdString();
    // The temporary folder has another path on each run, so the path is swapped for a fixed mark
    // before comparing. Searching from the start each time still ends, because the mark does not
    // contain the path.
    for (size_t at = text.find(path); at != std::string::npos; at = text.find(path))
        text.replace(at, path.size(), "@IGC@");
    EXPECT_EQ(text, TempDir::read(std::string(VT_SOURCE_DIR) + "/tests/launcher/golden/flight-blocks.stn"));
}

// What a situation gives for a flight replaces the default or the value from the IGC header; what
// it leaves out stays. The aircraft type of an AI flight is the exception, as it comes from the
// model's own file.
TEST_F(Traffic, SituationFlightsBecomeRows)
{
    auto* item = new TaskListItem(tasks.tasksList(), {point("A", 47, 10), point("B", 47.1, 10)}, 9);

    VntFlightEntry ai;
    ai.type = VntFlightEntry::AI;
    ai.glider_type = "Typed";
    ai.aircraft_id = "duo";
    ai.pilot_name = "Pilot Ü";
    // Whole seconds are kept and the rest is cut off, so 12.9 becomes 12 and not 13.
    ai.start_time = 12.9;
    // The id is looked up in the task list, and the row then refers to the very Task object held
    // there, so the item must be listed before the flight is added.
    ai.task_id = 9;
    ai.reg_color[0] = 0.5;
    ai.reg_color[1] = 1.0;
    ai.reg_color[2] = 0.3;
    ASSERT_TRUE(page.addFlight(ai));
    const Flight* row = page.flight(0);
    EXPECT_EQ(row->kind(), Flight::AiFlight);
    EXPECT_EQ(row->aircraftType(), QString("Duo AI")); // the model's file wins, its last line
    EXPECT_EQ(row->model(), QString("duo"));
    EXPECT_EQ(row->pilotName(), QString("Pilot Ü"));
    EXPECT_EQ(row->compId(), QString("AA")); // not given: the AI naming stays
    EXPECT_EQ(row->startOffset(), 12);
    EXPECT_EQ(row->task(), item->task());
    // Channels from 0 to 1 are multiplied by 255 and cut off: 0.5 gives 127.5 and so 127, 0.3
    // gives 76.5 and so 76.
    EXPECT_EQ(row->regColor(), QColor(127, 255, 76));

    VntFlightEntry igc;
    igc.type = VntFlightEntry::IGC;
    igc.igc_file = igcFlight("situation.igc", 36000).toStdString();
    igc.comp_id = "ZZ";
    ASSERT_TRUE(page.addFlight(igc));
    // The situation's ZZ replaces the JB of the IGC header, while the pilot, who is not given,
    // still comes from the header.
    EXPECT_EQ(page.flight(1)->compId(), QString("ZZ"));
    EXPECT_EQ(page.flight(1)->pilotName(), QString("Jo Bloggs"));
    EXPECT_TRUE(prompts.prompts.empty());
}

// A flight that cannot be listed makes addFlight return false and leaves no half-made row. How it
// is reported differs: a missing file ending in .IGC and a tracked aircraft get a line on stderr,
// a missing file with another ending gets a message box.
TEST_F(Traffic, SituationFlightsThatCannotBeListed)
{
    struct Case
    {
        const char* name;
        int type;
        std::string file;
        std::string stderrLine; // empty: none expected
        bool box;
    };
    const std::string missing = folders.root.file("igc/missing.IGC");
    const std::string other = folders.root.file("igc/missing.log");
    const Case cases[] = {
        {"missing .IGC", VntFlightEntry::IGC, missing, "Error: couldn't find IGC file: " + missing + "\n", false},
        {"missing, another ending", VntFlightEntry::IGC, other, "", true},
        {"tracked aircraft", VntFlightEntry::VPOS, "", "Tracked aircraft", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, so it is emptied before each one to make the count
        // below belong to that case.
        prompts.prompts.clear();
        VntFlightEntry e;
        e.type = c.type;
        e.igc_file = c.file;
        e.tracker_id = "TRK";
        testing::internal::CaptureStderr();
        EXPECT_FALSE(page.addFlight(e));
        const std::string err = testing::internal::GetCapturedStderr();
        if (!c.stderrLine.empty()) {
            EXPECT_NE(err.find(c.stderrLine), std::string::npos) << err;
        }
        EXPECT_EQ(page.flightCount(), 0);
        ASSERT_EQ(prompts.prompts.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(prompts.prompts[0].text, "Load IGC file <br><tt>" + QString::fromStdString(c.file) +
                                                   "</tt>\n failed!<br>Couldn't open input file '" +
                                                   QString::fromStdString(c.file) + "'");
        }
    }
    EXPECT_EQ(Flight::aiCounter(), 0); // a tracked aircraft is no AI flight
}

// Four files are chosen: two with six fixes, one with exactly four, which is one too few, and one
// that does not exist. A bad file in the middle must not stop those after it.
TEST_F(Traffic, ChosenFilesOfMoreThanFourFixesBecomeRows)
{
    const QString shortFile = igcFlight("short.igc", 36000, 10, 10, 4);
    const QString none = QString::fromStdString(folders.root.file("igc/none.igc"));
    prompts.chosenFiles = QStringList{igcFlight("long.igc", 36000), shortFile, none, igcFlight("last.igc", 40000)};
    // The click runs the page's handler before it returns, so the results can be checked at once.
    // The button is found by its object name; renaming it in the page makes this lookup return
    // null.
    page.findChild<QPushButton*>("add_igc_button_")->click();
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].kind, LauncherPrompt::OpenFiles);
    EXPECT_EQ(prompts.fileDialogs[0].title, QString("Choose a file to open"));
    EXPECT_EQ(prompts.fileDialogs[0].text, QString::fromStdString(folders.data + "/log"));
    EXPECT_EQ(prompts.fileDialogs[0].filter, QString("IGC Log files (*.igc *.IGC);;All Files (*)"));
    ASSERT_EQ(page.flightCount(), 2);
    EXPECT_TRUE(page.flight(0)->igcFile().endsWith("long.igc"));
    // The last file that was accepted becomes the current row.
    EXPECT_EQ(page.flightList()->currentItem(), page.flight(1));
    // Each file passed over is named with the reason.
    ASSERT_EQ(prompts.prompts.size(), 2u);
    EXPECT_EQ(prompts.prompts[0].title, QString("error"));
    EXPECT_EQ(prompts.prompts[0].text,
              "Load IGC file <br><tt>" + shortFile + "</tt>\n failed!<br>Fixes in it: 4; a replay needs more than 4.");
    EXPECT_EQ(prompts.prompts[1].text,
              "Load IGC file <br><tt>" + none + "</tt>\n failed!<br>Couldn't open input file '" + none + "'");
}

// A recorder's log with a free-text take-off line in its declaration and padded header
// texts: every fix is listed for the replay, the names without their blanks.
TEST_F(Traffic, RecorderLogWithFreeTextDeclarationBecomesARow)
{
    // The take-off line starts with C like the turn points but holds text where they have
    // coordinates. A reader that gave up there would lose every fix that follows.
    std::string text = "AFLA6NG\nHFDTEDATE:040920,01\nHFPLTPILOTINCHARGE:Jo Bloggs                      \n"
                       "HFGTYGLIDERTYPE:Discus 2    \nHFGIDGLIDERID:D-1234 \nHFCIDCOMPETITIONID:JB  \n"
                       "C040920101500040920000100\nCTAKEOFF: Gliding club field, runway 24\n"
                       "C4700000N01000000EStart\nC4710000N01000000EFinish\nC0000000N00000000E\n";
    // 30 fixes 4 s apart from 10:00:00: the last is 29 * 4 = 116 s later, at 10:01:56. The end
    // time checked below therefore shows that reading went through to the last fix.
    for (int i = 0; i < 30; ++i)
        text += igcfile::fixLine({36000 + 4 * i, 47.0 + 0.001 * i, 10.0, 500 + 10 * i});
    const QString path = QString::fromStdString(folders.root.write("igc/flarm.igc", text));
    prompts.chosenFiles = QStringList{path};
    page.findChild<QPushButton*>("add_igc_button_")->click();
    EXPECT_TRUE(prompts.prompts.empty());
    ASSERT_EQ(page.flightCount(), 1);
    const Flight* row = page.flight(0);
    EXPECT_EQ(row->pilotName(), QString("Jo Bloggs"));
    EXPECT_EQ(row->text(1), QString("Jo Bloggs"));
    EXPECT_EQ(row->aircraftType(), QString("Discus 2"));
    EXPECT_EQ(row->registration(), QString("D-1234"));
    EXPECT_EQ(row->compId(), QString("JB"));
    EXPECT_EQ(row->lastFixTime(), QTime(10, 1, 56));
}

// Sync shifts a replay's start to the chosen time of day. 13:00 is 1800 s after the early flight's
// first fix. The late flight begins at 13:30, so it has nothing to show at 13:00 and keeps its 77.
// AI flights have no recorded time and stay as they are.
TEST_F(Traffic, SyncMovesEveryReplayThatStartsBeforeTheTime)
{
    Flight* early = addIgc(igcFlight("early.igc", 12 * 3600 + 30 * 60));
    Flight* late = addIgc(igcFlight("late.igc", 13 * 3600 + 30 * 60));
    late->setStartOffset(77);
    page.addAIFlight();
    page.flight(2)->setStartOffset(5);
    page.findChild<QTimeEdit*>("sync_time_")->setTime(QTime(13, 0, 0));
    page.findChild<QPushButton*>("sync_button_")->click();
    EXPECT_EQ(early->startOffset(), 1800);
    EXPECT_EQ(late->startOffset(), 77);
    EXPECT_EQ(page.flight(2)->startOffset(), 5);
}

// The onDialog hook decides how the task dialog ends, so no window waits for input. A task is set
// only when the dialog is accepted and a task is current in the list; either one alone changes
// nothing.
TEST_F(Traffic, TaskForAllFlights)
{
    page.addAIFlight();
    page.addAIFlight();
    auto* item = new TaskListItem(tasks.tasksList(), {point("A", 47, 10), point("B", 47.1, 10)}, 2);
    // Accepted with no task chosen: nothing changes.
    prompts.onDialog = [](QDialog&) { return QDialog::Accepted; };
    page.selectTask();
    EXPECT_EQ(page.flight(0)->task(), nullptr);
    // Rejected with a task chosen: nothing either.
    tasks.tasksList()->setCurrentItem(item);
    prompts.onDialog = [](QDialog&) { return QDialog::Rejected; };
    page.selectTask();
    EXPECT_EQ(page.flight(1)->task(), nullptr);
    prompts.onDialog = [](QDialog&) { return QDialog::Accepted; };
    page.findChild<QPushButton*>("set_task_button_")->click();
    // Both rows share the one Task object of the list rather than copies of it.
    EXPECT_EQ(page.flight(0)->task(), item->task());
    EXPECT_EQ(page.flight(1)->task(), item->task());
    EXPECT_EQ(page.flight(1)->text(4), QString("A - B"));
    // The rows keep the task when the list drops it.
    tasks.removeTaskItem(item);
    // The rows hold their own reference to the task, so it outlives the list item. With a bare
    // pointer this line would read freed memory.
    EXPECT_EQ(page.flight(1)->task()->getName(), QString("A - B"));
    page.clearTask();
    EXPECT_EQ(page.flight(0)->task(), nullptr);
    EXPECT_EQ(page.flight(0)->text(4), QString("None"));
}

// Switching multiplayer on empties the page without asking, disables it and sets the AI counter
// back to 0. Switching it off enables the page again.
TEST_F(Traffic, MultiplayerEmptiesAndLocksThePage)
{
    page.addAIFlight();
    page.addAIFlight();
    page.setMultiplayerMode(true);
    EXPECT_EQ(page.flightCount(), 0);
    EXPECT_FALSE(page.isEnabled());
    EXPECT_EQ(Flight::aiCounter(), 0);
    page.setMultiplayerMode(false);
    EXPECT_TRUE(page.isEnabled());
}

TEST_F(Traffic, AiAircraftTypeFromTheModelsFile)
{
    struct Case
    {
        const char* model;
        const char* type;
    };
    // The model is a plain folder name below the aircraft folder. A name with a path in it is not
    // followed, and like a model without a file it gives "Unknown" instead of an error.
    for (const Case& c : {Case{"duo", "Duo AI"}, Case{"vt-trainer", "VT Trainer"}, Case{"none", "Unknown"},
                          Case{"../data/aircraft/duo", "Unknown"}, Case{"", "Unknown"}})
        EXPECT_EQ(readAIAircraftType(c.model), QString(c.type)) << c.model;
    // Comes after the table, because its first two cases still need the data folder. Without one
    // the function must return the same "Unknown" and say on stderr what is missing.
    Btk::dataDir.clear();
    testing::internal::CaptureStderr();
    EXPECT_EQ(readAIAircraftType("duo"), QString("Unknown"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Missing VA2_RUZU!"), std::string::npos);
}

// Fills the page with each kind of row, one of them with a task and one with another model, and
// saves a picture in the build folder to look at. Only the width is checked, so a change in
// appearance does not fail the test.
TEST_F(Traffic, PagePicture)
{
    page.resize(720, 360);
    page.addAIFlight();
    page.addAIFlight();
    page.flight(1)->setModel("duo");
    addIgc(igcFlight("picture.igc", 36000));
    auto* item = new TaskListItem(tasks.tasksList(), {point("Valley", 47, 10), point("Ridge", 47.1, 10)}, 2);
    page.flight(0)->setTask(item->task());
    page.flightList()->setCurrentItem(page.flight(1));
    page.show();
    const QImage picture = page.grab().toImage();
    picture.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-traffic-page.png"));
    // grab counts in device pixels, so this equals the width set above only at a device pixel
    // ratio of 1.
    EXPECT_EQ(picture.width(), 720);
}

} // namespace
