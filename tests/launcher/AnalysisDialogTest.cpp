// The analysis page over a small scenery at 47.00-47.02 N, 10.00-10.03 E: IGC files on
// its map and barogram, the failures that leave the page as it was, and declared tasks.
#include "IgcFileFixture.h"
#include "MapViewFixture.h"

#include "launcher/analysis/AnalysisDialog.h"
#include "launcher/analysis/PlotWidget.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/TaskListDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using igcfile::Fix;

// Holds an analysis page over one small scenery, with prompts recorded instead of shown, so that a
// test can read the text of a message box.
class Analysis : public testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from default options, so nothing set by an earlier test decides which sceneries
        // are found.
        launcherOptions = VntOptions();
        mapfixture::writeScenery(folders.root, "sc/small");
        // The path names the parent folder sc; the scenery itself lies one level below, in small.
        launcherOptions.scenery_path = folders.root.file("sc");
        location = std::make_unique<LocationDialog>(&tasks);
        location->loadSceneries();
        // The page works with the location dialog it is given, so that dialog is built and its
        // sceneries are loaded first.
        page = std::make_unique<AnalysisDialog>(location.get());
        page->resize(600, 400);
    }
    void TearDown() override
    {
        // Taken down in reverse: the page before the location dialog it points to, and that one
        // before tasks, which is a member and lives until the fixture is destroyed.
        page.reset();
        location.reset();
        launcherOptions = VntOptions();
    }
    QString write(const std::string& name, const std::string& text)
    {
        return QString::fromStdString(folders.root.write("igc/" + name, text));
    }
    // Uses at(), so a page without a track throws instead of reading past the end.
    const MapTrack& track() const { return page->map()->tracks().at(0); }

    // Members are initialized in the order declared, and all before SetUp runs. The application
    // must exist before the dialog member tasks, so it is made here; the comma expression just
    // gives the member a value.
    bool app_ = (launcherApplication(), true);
    LauncherFolders folders;
    RecordingPrompts prompts;
    TaskListDialog tasks;
    std::unique_ptr<LocationDialog> location;
    std::unique_ptr<AnalysisDialog> page;
};

TEST_F(Analysis, TwoFixFileLoadsWithItsColoursAndLimits)
{
    // A fix is written as seconds of the day, latitude, longitude, pressure altitude, engine noise
    // level (ENL) and, where given, GNSS altitude. 36000 is 10:00:00.
    const QString path =
        write("two.igc", igcfile::file({{36000, 47.005, 10.005, 600, 100}, {36060, 47.015, 10.02, 900, 101}}));
    ASSERT_TRUE(page->loadIGC(path));
    EXPECT_TRUE(prompts.prompts.empty());
    ASSERT_EQ(page->map()->tracks().size(), 1u);
    ASSERT_EQ(track().points.size(), 2u);
    // IGC files hold positions in thousandths of a minute, steps of about 1.7e-5 degrees. Rounding
    // loses up to half a step, just inside this tolerance.
    EXPECT_NEAR(track().points[0][0], 10.005, 1e-5); // longitude first
    EXPECT_NEAR(track().points[0][1], 47.005, 1e-5);
    // ENL 100 is green on the map and blue on the barogram; 101 red on both.
    EXPECT_EQ(track().colors[0], (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(track().colors[1], (std::array<float, 4>{1, 0, 0, 1}));
    const PlotWidget& plot = *page->plot();
    EXPECT_EQ(plot.colours(), (std::vector<QColor>{QColor(90, 180, 255), QColor(255, 0, 0)}));
    EXPECT_EQ(plot.xValues(), (std::vector<double>{36000, 36060}));
    EXPECT_EQ(plot.yValues(), (std::vector<double>{600, 900}));
    EXPECT_EQ(plot.xMin(), 36000);
    EXPECT_EQ(plot.xMax(), 36060);
    // The altitude axis gets 100 m of room at both ends, 600 - 100 and 900 + 100, while the time
    // axis above ends exactly at the first and last fix.
    EXPECT_EQ(plot.yMin(), 500);
    EXPECT_EQ(plot.yMax(), 1000);
    EXPECT_EQ(page->maxAltitude(), 900);
    // The zoom box spans both fixes.
    EXPECT_NEAR(page->map()->centerLat(), 47.01, 1e-4);
    EXPECT_NEAR(page->map()->centerLon(), 10.0125, 1e-4);
}

TEST_F(Analysis, BarogramRisesPastMidnightAndTakesGnssWithoutPressure)
{
    // The second fix is ten seconds past midnight, 86400 + 10. Its x value must go on rising;
    // starting again at 10 would draw the curve backwards.
    ASSERT_TRUE(page->loadIGC(write("night.igc", igcfile::file({{86390, 47.005, 10.005, 0, 0, 700},
                                                                  {86410, 47.006, 10.005, 0, 0, 750}}))));
    EXPECT_EQ(page->plot()->xValues(), (std::vector<double>{86390, 86410}));
    // The barogram plots pressure altitude; a recorder without one (all zeros) has its
    // GNSS altitude plotted, not a flat line at 0.
    EXPECT_EQ(page->plot()->yValues(), (std::vector<double>{700, 750}));
    EXPECT_EQ(page->plot()->yMin(), 600);
    EXPECT_EQ(page->plot()->yMax(), 850);
    EXPECT_EQ(page->maxAltitude(), 750);
    // One pressure altitude makes the whole file's barogram the pressure one.
    ASSERT_TRUE(page->loadIGC(write("baro.igc", igcfile::file({{36000, 47.005, 10.005, 0, 0, 700},
                                                                 {36010, 47.006, 10.005, 640, 0, 750}}))));
    // The first fix is plotted at 0 although it has a GNSS altitude of 700: the choice is made for
    // the file, not fix by fix.
    EXPECT_EQ(page->plot()->yValues(), (std::vector<double>{0, 640}));
}

// Three hours of a paraglider with no barometer, found by its speeds: the page gives the
// logbook its flight time, and its barogram climbs in the thermals.
TEST_F(Analysis, FootLaunchedFlightGetsItsFlightTime)
{
    std::vector<Fix> fixes = igcfile::footLaunchedFlight(47.01, 10.015, 10.0, 3 * 3600, false);
    // Moved so that the middle fix, which picks the scenery, lies in the small one.
    const Fix middle = fixes[fixes.size() / 2];
    // All fixes move by the same offset, so the speeds that reveal the flight hardly change. The
    // middle fix is a copy: through a reference the offset would become 0 once the loop had moved
    // that fix, and the second half would stay behind.
    for (Fix& f : fixes) {
        f.lat += 47.01 - middle.lat;
        f.lon += 10.015 - middle.lon;
    }
    ASSERT_TRUE(page->loadIGC(write("pg.igc", igcfile::file(fixes))));
    ASSERT_TRUE(page->analyzeFlight());
    EXPECT_NEAR(page->flightTime(), 3 * 3600, 10);
    EXPECT_EQ(page->engineTime(), 0);
    EXPECT_GT(page->maxAltitude(), 1600);
    // With no barometer in the file this is GNSS altitude, and the curve begins at 1500 m.
    EXPECT_EQ(page->plot()->yValues().front(), 1500);
    page->selectPlotPage();
    // The page is shown and its events are handled before the grab, so that the picture has the
    // final layout. The picture is for looking at; no check depends on it.
    page->show();
    QApplication::processEvents();
    page->grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-analysis-paraglider.png"));
}

TEST_F(Analysis, FailedLoadsKeepThePageAsItWas)
{
    const QString good = write("good.igc", igcfile::file({{36000, 47.005, 10.005, 600}, {36060, 47.015, 10.02, 900}}));
    // A good flight is loaded first, since otherwise there would be nothing for a failed load to
    // damage.
    ASSERT_TRUE(page->loadIGC(good));
    struct Case
    {
        const char* name;
        QString path;
        QString message; // empty: no box
    };
    const QString missing = QString::fromStdString(folders.root.file("igc/none.igc"));
    const QString single = write("single.igc", igcfile::file({{36000, 47.005, 10.005, 600}}));
    // This file is readable and has enough fixes, but lies at 48 N, 11 E, outside the scenery. It
    // fails later than the others, when the flight has already been read, and must still not
    // replace the loaded one.
    const QString away = write("away.igc", igcfile::file({{36000, 48.0, 11.0}, {36010, 48.1, 11.0}}));
    const QString noA = write("noa.igc", "no flight recorder wrote this\n");
    const Case cases[] = {
        {"missing", missing,
         "Couldn't load IGC file <tt>" + missing + "</tt>!<br>Couldn't open input file '" + missing + "'"},
        {"no A record", noA, "Couldn't load IGC file <tt>" + noA + "</tt>!<br>Missing A record"},
        {"one fix", single, "Couldn't load IGC file <tt>" + single + "</tt>!<br>Fixes in it: 1; a flight needs two or more."},
        {"outside every scenery", away, "Couldn't find maps for IGC file:\n" + away + "!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the box of the previous case, so that the count of one below belongs to this
        // load.
        prompts.prompts.clear();
        EXPECT_FALSE(page->loadIGC(c.path));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.prompts.empty());
        } else {
            ASSERT_EQ(prompts.prompts.size(), 1u);
            EXPECT_EQ(prompts.prompts[0].kind, LauncherPrompt::Warning);
            EXPECT_EQ(prompts.prompts[0].title, QString("error"));
            EXPECT_EQ(prompts.prompts[0].text, c.message);
        }
        // Map, barogram and flight data are checked separately, because a load that stopped
        // halfway could have changed one and not the others. The single-fix file would show here
        // as 1 instead of 2.
        ASSERT_EQ(page->map()->tracks().size(), 1u);
        EXPECT_EQ(track().points.size(), 2u);
        EXPECT_EQ(page->plot()->xValues().size(), 2u);
        EXPECT_EQ(page->igc().fixes.size(), 2u);
    }
}

TEST_F(Analysis, DeclaredTaskBecomesThePagesAndTheMapsTask)
{
    const std::string declared = igcfile::declaration(
        {{47.001, 10.001, "Start"}, {47.01, 10.02, "East"}, {47.019, 10.001, "North"}, {47.002, 10.002, "Finish"}});
    ASSERT_TRUE(page->loadIGC(write("task.igc", igcfile::file({{36000, 47.005, 10.005}, {36060, 47.015, 10.02}},
                                                              declared))));
    // Loading the file does not bring in its task; the declaration is taken over by this second
    // call.
    ASSERT_TRUE(page->loadDeclaredTask());
    Task* task = page->task();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(page->map()->task(), task);
    EXPECT_EQ(task->id, -1);
    ASSERT_EQ(task->points.size(), 4u);
    EXPECT_EQ(task->getName(), QString("Start - East - North - Finish"));
    EXPECT_NEAR(task->points[1].lat, 47.01, 1e-5);
    EXPECT_NEAR(task->points[1].lon, 10.02, 1e-5);

    ASSERT_TRUE(page->loadIGC(write("plain.igc", igcfile::file({{36000, 47.005, 10.005}, {36060, 47.015, 10.02}}))));
    EXPECT_EQ(page->task(), task); // a load keeps the task
    // This file declares nothing. Unlike a failed loadIGC, which keeps the page, the failed call
    // takes the earlier task off the map.
    EXPECT_FALSE(page->loadDeclaredTask());
    EXPECT_EQ(page->map()->task(), nullptr);
}

TEST_F(Analysis, AnalysisNeedsAFlightAndATaskOfTwoPoints)
{
    EXPECT_FALSE(page->analyzeFlight()); // nothing loaded
    EXPECT_EQ(page->flightTime(), 0);
    std::vector<Fix> fixes;
    for (int i = 0; i <= 20; ++i) // 30 m/s northward for 100 s
        fixes.push_back({36000 + 5 * i, igcfile::north(47.001, 150.0 * i), 10.01, 600, i < 5 ? 300 : 0});
    ASSERT_TRUE(page->loadIGC(write("line.igc", igcfile::file(fixes))));
    ASSERT_TRUE(page->analyzeFlight());
    // The 21 fixes span 100 s, and the flight time comes out one leg of 5 s shorter.
    EXPECT_EQ(page->flightTime(), 95);
    // Four legs of 5 s have ENL 300 at both ends. The leg from fix 4 to fix 5 has it at one end
    // and is not counted.
    EXPECT_EQ(page->engineTime(), 20); // legs (0,1) to (3,4): ENL 300 at fixes 0 to 4

    // A flight is loaded by now, so this fails for want of a task, and the call below because one
    // point makes no leg. The speed then reads -1, which cannot be mistaken for a real one.
    EXPECT_FALSE(page->analyzeTask());
    BtkRefPtr<Task> one(new Task({VntTaskPoint()}, 3));
    page->setTask(one.get());
    EXPECT_EQ(page->map()->task(), one.get());
    EXPECT_FALSE(page->analyzeTask());
    EXPECT_EQ(page->taskSpeed(), -1);
}

TEST_F(Analysis, ButtonsSwitchPages)
{
    auto* stack = page->findChild<QStackedWidget*>("stack_");
    auto* mapButton = page->findChild<QPushButton*>("map_button_");
    auto* plotButton = page->findChild<QPushButton*>("plot_button_");
    // Checked before use: findChild returns null when no child has that name and type.
    ASSERT_TRUE(stack && mapButton && plotButton);
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_TRUE(mapButton->isChecked());
    // click() acts like a press by the user, so the connection from button to page is tested too.
    // The buttons exclude each other, which is why both are checked after the switch.
    plotButton->click();
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_TRUE(plotButton->isChecked());
    EXPECT_FALSE(mapButton->isChecked());
    mapButton->click();
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_FALSE(plotButton->isChecked());
}

} // namespace
