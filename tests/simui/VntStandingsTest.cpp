// The standings menu and the task-progress plot over a flight screen that is not
// initialised: ranking, the row texts in both unit systems, the once-a-minute rebuild, one
// row geometry for drawing and clicking, and the plot's axes and posts.
#include "FlightWindowsSupport.h"

#include "aircraft/VntMPAircraft.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "sim/VntSimGlobals.h"
#include "simui/windows/VntResultsMenu.h"
#include "simui/windows/VntResultsMenuItem.h"
#include "simui/windows/VntStandingsPlot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What ranking and row colour depend on, one line for each aircraft.
struct Progress
{
    const char* id;
    double speed;    // km/h
    double distance; // m
    bool finished, outlanded;
};

class StandingsTest : public FlightWindowTest
{
protected:
    void TearDown() override
    {
        // The options are global and outlive a test, so the units go back to 0 for the next one.
        theOptions.units = 0;
        FlightWindowTest::TearDown();
    }
    // Adds an aircraft with a task to the flight's list and returns a plain pointer. The fixture
    // keeps ownership, so callers must not delete it.
    VntAircraft* glider(const Progress& p)
    {
        auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
        aircraft->competitionId = p.id;
        aircraft->aircraftType = "VT Trainer";
        auto* ownTask = new VntTask; // the aircraft deletes it
        VntTask& task = *ownTask;
        task.averageSpeed = p.speed;
        task.distanceAchieved = p.distance;
        task.finished = p.finished;
        task.outlanded = p.outlanded;
        aircraft->task = ownTask;
        return listed(std::move(aircraft));
    }
    // A player without a task whose last state is silentSeconds old by its own clock. The cast
    // back is valid, as listed returns the object it was given.
    VntMPAircraft* remote(const char* id, const char* nick, double silentSeconds)
    {
        auto aircraft = std::make_unique<VntMPAircraft>("vt-trainer");
        aircraft->competitionId = id;
        aircraft->nick = nick;
        aircraft->clock = 43200;
        aircraft->lastState.time = 43200 - silentSeconds;
        return static_cast<VntMPAircraft*>(listed(std::move(aircraft)));
    }
    // Reads through each row's aircraft pointer, so it must not be called once a listed aircraft
    // has been freed.
    static std::vector<std::string> ids(const VntResultsMenu& menu)
    {
        std::vector<std::string> result;
        for (const VntMenuItem* item : menu.items)
            result.push_back(static_cast<const VntResultsMenuItem*>(item)->aircraft->competitionId);
        return result;
    }
    BtkRefPtr<VntResultsMenu> shownMenu()
    {
        BtkRefPtr<VntResultsMenu> menu = new VntResultsMenu(500, 300, &flight);
        showNow(*menu);
        return menu;
    }
};

// OUT1 has the highest speed of all, 150, yet comes last: among the outlanded only distance
// counts, and its 20 km is less than the 90 km of OUT2.
TEST_F(StandingsTest, FlyingAndFinishedRankBySpeedThenOutlandedByDistance)
{
    const Progress field[] = {
        {"SLOW", 95.2, 300000, true, false},  {"OUT1", 150, 20000, false, true},
        {"FAST", 101.7, 300000, true, false}, {"FLY", 80, 150000, false, false},
        {"OUT2", 40, 90000, false, true},     {"BACK", 90, 300000, true, true}, // finished, then outlanded
    };
    // Finished counts before outlanded: BACK ranks by its speed among the flying, above FLY
    // (by its distance among the outlanded it would come after FLY).
    for (const Progress& p : field)
        glider(p);
    VntResultsMenu menu(500, 300, &flight);
    menu.update();
    const std::vector<std::string> expected{"FAST", "SLOW", "BACK", "FLY", "OUT2", "OUT1"};
    EXPECT_EQ(ids(menu), expected);
}

// Each aircraft left out has one reason only: TUG is the flight's own towplane, RT carries the
// towplane flag though heard from a second ago, and GONE has been silent for 25 s. Five seconds of
// silence still keeps R1 in the list.
TEST_F(StandingsTest, RowsLeaveOutTowplanesAndSilentPlayersAndNameRemotePilots)
{
    VntAircraft* own = glider({"OWN", 90, 1000, false, false});
    flight.towplane = glider({"TUG", 0, 0, false, false});
    VntMPAircraft* remoteTug = remote("RT", "tugger", 1);
    remoteTug->towplane = true;
    remote("GONE", "ghost", 25);
    remote("R1", "anna", 5);
    VntResultsMenu menu(500, 300, &flight);
    menu.update();
    // Reset before the ASSERT, which leaves the test at once when it fails and would otherwise
    // skip this.
    flight.towplane = nullptr;
    const std::vector<std::string> expected{"OWN", "R1"};
    ASSERT_EQ(ids(menu), expected);
    auto* ownRow = static_cast<VntResultsMenuItem*>(menu.items[0]);
    auto* remoteRow = static_cast<VntResultsMenuItem*>(menu.items[1]);
    EXPECT_EQ(ownRow->aircraft, own);
    EXPECT_EQ(ownRow->cells(false)[1], "Unknown Pilot") << "only remote players take their names";
    EXPECT_EQ(remoteRow->cells(false)[1], "anna");
    EXPECT_EQ(remoteRow->cells(false)[4], "N/A") << "no task";
}

// Altitudes are cut, not rounded: 999.9 gives 999, and 1000 m is 3280.8 ft, shown as 3280. Speeds
// are rounded to one decimal, 100 km/h being 54.0 knots. A distance of 0.01 m is too short for a
// speed and gives N/A, while 0.02 m is enough. Distance stays in km in both systems.
TEST_F(StandingsTest, RowTextsInMetricAndImperialUnits)
{
    struct Case
    {
        double altitude, speed, distance;
        bool imperial;
        std::vector<std::string> tail; // altitude, speed, distance
    } cases[] = {
        {1000, 100, 12345, false, {"1000", "100.0", "12.3"}},
        {1000, 100, 12345, true, {"3280", "54.0", "12.3"}},
        {999.9, 101.75, 0.02, false, {"999", "101.8", "0.0"}},
        {500, 120, 0.01, false, {"500", "N/A", "0.0"}},
        {500, 120, 0.01, true, {"1640", "N/A", "0.0"}},
    };
    for (const Case& c : cases) {
        // Takes the aircraft of the last case off the list, so that the menu has a single row; the
        // fixture still owns it.
        flight.aircraftList.clear();
        VntAircraft* aircraft = glider({"X", c.speed, c.distance, false, false});
        aircraft->altitude = c.altitude;
        VntResultsMenu menu(500, 300, &flight);
        menu.update();
        ASSERT_EQ(menu.items.size(), 1u);
        const std::vector<std::string> cells = static_cast<VntResultsMenuItem*>(menu.items[0])->cells(c.imperial);
        // The first three cells, pilot name included, do not depend on the figures under test.
        EXPECT_EQ(std::vector<std::string>(cells.begin() + 3, cells.end()), c.tail)
            << c.altitude << " m, " << c.speed << " km/h, " << c.distance << " m";
    }
}

TEST_F(StandingsTest, TheFirstDrawFillsTheRowsAndTheyRebuildEverySixtySecondsOfDrawing)
{
    glider({"A", 90, 1000, false, false});
    BtkRefPtr<VntResultsMenu> menu = shownMenu();
    EXPECT_TRUE(menu->items.empty());
    menu->draw();
    EXPECT_EQ(menu->items.size(), 1u);
    // Joins after the rows were built, so it stays unseen until the next rebuild.
    glider({"B", 95, 1000, false, false});
    // 59 draws a second apart stay just short of the limit, and the 1.5 s after them bring the
    // total to 60.5.
    for (int i = 0; i < 59; ++i) {
        FakeClock::advance(1);
        menu->draw();
    }
    EXPECT_EQ(menu->items.size(), 1u);
    FakeClock::advance(1.5);
    menu->draw();
    const std::vector<std::string> expected{"B", "A"};
    EXPECT_EQ(ids(*menu), expected);
}

// Speeds fall from 200 by one for each aircraft, so the ranking follows the order of creation and
// rank 13 is field[12].
TEST_F(StandingsTest, AClickOnADrawnRowChoosesThatRowsAircraft)
{
    // The fixed font's rows are 20 px: 18 to a page of the 450 px menu, not the popup's 10.
    std::vector<VntAircraft*> field;
    for (int i = 0; i < 20; ++i) {
        // The letter keeps an id from looking like a rank number when the drawn texts are
        // searched.
        std::string id = "G" + std::to_string(i);
        field.push_back(glider({"", 200.0 - i, 1000, false, false}));
        field.back()->competitionId = id;
    }
    BtkRefPtr<VntResultsMenu> menu = shownMenu();
    menu->draw();
    ASSERT_EQ(menu->rows, 18);
    const FixedFont::Drawn* rank13 = colourFont->find("13");
    ASSERT_NE(rank13, nullptr) << "row 13 is on the first page";
    EXPECT_EQ(colourFont->find("19"), nullptr) << "row 19 is on the second";
    const float rowMiddle = rank13->y - 5 + 10; // baseline 5 above the bottom of a 20 px row
    // Goes through the public mouse path, so a row height that differed between drawing and
    // clicking would choose a neighbour.
    EXPECT_TRUE(menu->mouseRelease(rank13->x + 20, rowMiddle, 1));
    EXPECT_EQ(flight.viewAircraft, field[12]);
}

// A full page of 18 is the edge case: an arrow there would lead to an empty page.
TEST_F(StandingsTest, TheNextArrowNeedsAnItemOnTheNextPage)
{
    for (int count : {18, 19}) {
        flight.aircraftList.clear();
        for (int i = 0; i < count; ++i)
            glider({"G", 100, 1000, false, false});
        BtkRefPtr<VntResultsMenu> menu = shownMenu();
        recorder.clear();
        menu->draw();
        EXPECT_EQ(recorder.count("glBegin", GL_TRIANGLES), count == 19 ? 1 : 0) << count << " rows";
    }
}

// An aircraft still flying must have neither colour, so both are ruled out for it.
TEST_F(StandingsTest, ARowsColourTellsFinishedAndOutlanded)
{
    glider({"FIN", 100, 300000, true, false});
    glider({"FLY", 90, 1000, false, false});
    glider({"OUT", 0, 1000, false, true});
    BtkRefPtr<VntResultsMenu> menu = shownMenu();
    menu->draw();
    const std::vector<int64_t> green{300, 1000, 300, 1000}, red{1000, 300, 300, 1000};
    EXPECT_EQ(colourFont->colourOf("FIN"), green);
    EXPECT_EQ(colourFont->colourOf("OUT"), red);
    EXPECT_NE(colourFont->colourOf("FLY"), green);
    EXPECT_NE(colourFont->colourOf("FLY"), red);
}

// A row keeps a plain pointer to its aircraft, which dangles once the aircraft is freed. The
// pointer may then only be compared with the flight's list, never followed, until a rebuild drops
// the row.
TEST_F(StandingsTest, ARowWhoseAircraftLeftIsNeitherDrawnNorChosen)
{
    glider({"STAY", 100, 1000, false, false});
    // The faster of the two, so its row is item 0, the one chosen below.
    VntAircraft* leaving = glider({"GONE", 120, 1000, false, false});
    BtkRefPtr<VntResultsMenu> menu = shownMenu();
    menu->draw();
    ASSERT_EQ(menu->items.size(), 2u);
    // Removed without the menu hearing of it, and freed.
    flight.aircraftList.remove(leaving);
    for (auto& aircraft : owned)
        if (aircraft.get() == leaving)
            aircraft.reset();
    colourFont->clear();
    // No fake time has passed since the first draw, so the rows are not rebuilt and the stale one
    // is still in the menu.
    menu->draw();
    EXPECT_NE(colourFont->find("STAY"), nullptr);
    menu->selectedIndex = 0;
    // The key counts as handled although the choice has no effect.
    EXPECT_TRUE(menu->keyPress(0, 0, 13, "\r"));
    EXPECT_EQ(flight.viewAircraft, nullptr);
}

class StandingsPlotTest : public StandingsTest
{
protected:
    // Three points on the equator, legs of 0.5 and 0.3 degrees, at 300, 500 and 200 m.
    void flyTask()
    {
        VntAircraft* viewed = glider({"V", 90, 20000, false, false});
        VntTask& task = *viewed->task;
        const double lon[3] = {0, 0.5, 0.8}, elevation[3] = {300, 500, 200};
        for (int i = 0; i < 3; ++i)
            task.addTurnPoint(VntTaskPoint(VntWaypoint(0, lon[i], "P" + std::to_string(i), elevation[i])));
        // The plot takes its task from the viewed aircraft, so without this line there would be no
        // axes to check.
        flight.viewAircraft = viewed;
    }
    BtkRefPtr<VntStandingsPlot> shownPlot()
    {
        BtkRefPtr<VntStandingsPlot> plot = new VntStandingsPlot(500, 300, 800, 600, &flight);
        showNow(*plot);
        return plot;
    }
};

// The end is a thousand plus 200. Passing a thousand by 10 is tolerated, so 3010 keeps 3200, but
// 60 or 140 over moves up to the next: 2060 gives 3200 and 3140 gives 4200. One plot runs through
// all steps, so the axis is also seen to shrink, from 4200 to 2200, and to stop at 1200 for a
// height below zero.
TEST_F(StandingsPlotTest, TheAltitudeAxisEndsAboveTheNextThousandWithADeadBand)
{
    VntStandingsPlot plot(500, 300, 800, 600, &flight);
    struct Step
    {
        double highest;
        float axisEnd;
    } steps[] = {{1750, 2200}, {1990, 2200}, {2060, 3200}, {3010, 3200}, {3140, 4200}, {1100, 2200}, {-40, 1200}};
    for (const Step& s : steps) {
        plot.fitAltitude(s.highest);
        EXPECT_FLOAT_EQ(plot.altitudeMaximum, s.axisEnd) << s.highest;
        EXPECT_FLOAT_EQ(plot.altitudeMinimum, -100);
    }
}

// The aircraft called H is not the one viewed, which shows that every listed aircraft can raise
// the axis. At 1750 it ends at 2200 and holds two lines; at 2060 it ends at 3200 and gains the
// third.
TEST_F(StandingsPlotTest, GridLinesFollowTheHighestAircraft)
{
    flyTask();
    VntAircraft* high = glider({"H", 0, 0, false, false});
    high->altitude = 1750;
    BtkRefPtr<VntStandingsPlot> plot = shownPlot();
    plot->draw();
    EXPECT_NE(colourFont->find("1000m"), nullptr);
    EXPECT_NE(colourFont->find("2000m"), nullptr);
    EXPECT_EQ(colourFont->find("3000m"), nullptr);
    high->altitude = 2060;
    colourFont->clear();
    plot->draw();
    EXPECT_NE(colourFont->find("3000m"), nullptr);
}

TEST_F(StandingsPlotTest, AThreePointTaskHasPostsAtTheLegSumsWithLegLabels)
{
    flyTask();
    BtkRefPtr<VntStandingsPlot> plot = shownPlot();
    ASSERT_TRUE(plot->draw());
    const VntTask& task = *flight.viewAircraft->task;
    // Each leg is measured from the point before it, given as latitude and longitude: the first
    // from 0, 0 and the second from 0, 0.5.
    const double leg1 = task.points[1].distanceFrom(0, 0), leg2 = task.points[2].distanceFrom(0, 0.5);
    // The axis runs 10 km past the finish and starts 10 km before the start, which leaves room for
    // the outer labels.
    EXPECT_NEAR(plot->distanceMaximum, leg1 + leg2 + 10000, 1);
    EXPECT_FLOAT_EQ(plot->distanceMinimum, -10000);
    struct Post
    {
        const char* label;
        double distance;
    } posts[] = {{"Start", 0}, {"TP 1", leg1}, {"Finish", leg1 + leg2}};
    for (const Post& p : posts) {
        const FixedFont::Drawn* drawn = colourFont->find(p.label);
        ASSERT_NE(drawn, nullptr) << p.label;
        // The fixed font is 8 px a character, so half the width turns a label's left edge into its
        // centre: "Start" is 40 wide and centred 20 to the right of x.
        const float w = 8.0f * float(std::string(p.label).size());
        EXPECT_NEAR(drawn->x + w / 2, plot->plotX(p.distance), 0.01) << p.label;
        EXPECT_NEAR(drawn->y, plot->plotY(0) - 10 - 10, 0.01) << p.label;
    }
    char legText[32];
    std::snprintf(legText, sizeof legText, "%.1f km", leg1 / 1000);
    const FixedFont::Drawn* legLabel = colourFont->find(legText);
    ASSERT_NE(legLabel, nullptr) << legText;
    // A leg's length is written halfway along it and above the zero line, while post names stand
    // below.
    EXPECT_NEAR(legLabel->x + 8.0f * float(std::string(legText).size()) / 2, plot->plotX(leg1 / 2), 0.01);
    EXPECT_NEAR(legLabel->y, plot->plotY(0) + 10, 0.01);
    // The last point is named Finish and not numbered, so a three-point task has just one TP.
    EXPECT_EQ(colourFont->find("TP 2"), nullptr);
    // The viewed aircraft's dot label sits at its distance flown.
    const FixedFont::Drawn* dot = colourFont->find("V");
    ASSERT_NE(dot, nullptr);
    // Half of a single 8 px character.
    EXPECT_NEAR(dot->x + 4, plot->plotX(20000), 0.01);
}

TEST_F(StandingsPlotTest, WithoutATaskOnlyTheFrameIsDrawn)
{
    VntAircraft* viewed = glider({"V", 90, 1000, false, false});
    delete viewed->task;
    // The aircraft deletes its task when it is destroyed, so the pointer has to be cleared or the
    // task would be freed twice.
    viewed->task = nullptr;
    flight.viewAircraft = viewed;
    BtkRefPtr<VntStandingsPlot> plot = shownPlot();
    // A false result tells the caller that the plot has no task to show; no post and no aircraft
    // label may have been drawn.
    EXPECT_FALSE(plot->draw());
    EXPECT_EQ(colourFont->find("Start"), nullptr);
    EXPECT_EQ(colourFont->find("V"), nullptr);
}

} // namespace
