/*
 * Drives the location page over small sceneries written for each test and checks what the list,
 * the map and the airfield and task panels hold afterwards. A test first writes its sceneries and
 * sets the scenery path, then calls makePage() and loadSceneries(), which reads both. The
 * launcher's options and the display units are program-wide, so the fixture resets them before a
 * test. One test uses the demo data of the build tree instead of written sceneries.
 */
#include "LauncherTestSupport.h"

#include "launcher/app/FlickCharm.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/MapGraphicsScene.h"
#include "launcher/setup/MapMenuBar.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/TerrainFixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds what a page needs around it. The page itself is made on request by makePage(), so that a
// test can prepare folders and options first.
class Page : public testing::Test
{
protected:
    void SetUp() override
    {
        launcherApplication();
        launcherOptions = VntOptions();
        displayUnits = 0;
    }
    void TearDown() override
    {
        // The page goes first, while the options, the task list and the folders it was working
        // with are still in place.
        page.reset();
        launcherOptions = VntOptions();
    }
    // A scenery folder below a root: an icon, one small terrain at the given corner and
    // an airfield in its middle.
    void addScenery(const std::string& root, const std::string& name, double lat0 = 47.0, double lon0 = 10.0)
    {
        // The root is relative to the temporary folder. With the corner at 46.0, 9.0 the airfield
        // lands at 46.01, 9.015.
        const std::string folder = root + "/" + name;
        folders.root.write(folder + "/airports.dat", "airport {\n name = Field " + name + "\n code = X\n lat = " +
                                                          std::to_string(lat0 + 0.01) + "\n lon = " +
                                                          std::to_string(lon0 + 0.015) + "\n}\n");
        QImage icon(20, 20, QImage::Format_RGB32);
        icon.fill(Qt::gray);
        // save() makes no folders and relies on the one that writing airports.dat has made.
        // Without the icon the folder would not be listed as a scenery.
        icon.save(QString::fromStdString(folders.root.file(folder + "/icon.png")));
        fixture::GridShape shape;
        shape.lat0 = lat0;
        shape.lon0 = lon0;
        // The terrain is generated in a folder of its own and its three files are copied over; the
        // scratch folder goes away at the end of the function.
        TempDir scratch;
        fixture::writeArea(scratch, shape, fixture::TinShape(), "terrain");
        for (const char* ext : {".grd", ".idx", ".tin"})
            folders.root.write(folder + "/terrain" + ext, TempDir::read(scratch.file(std::string("terrain") + ext)));
    }
    // The page gets a pointer to the fixture's task list and does not own it, so tests can look at
    // the same list through tasks.
    LocationDialog& makePage()
    {
        page = std::make_unique<LocationDialog>(&tasks);
        return *page;
    }
    // The paths in the order of the rows. The cast relies on the list holding nothing but
    // LocationSelect items.
    QStringList listedPaths() const
    {
        QStringList paths;
        for (int row = 0; row < page->sceneryList()->count(); ++row)
            paths << static_cast<LocationSelect*>(page->sceneryList()->item(row))->path();
        return paths;
    }
    QString root(const std::string& name) const { return QString::fromStdString(folders.root.file(name)); }

    // Members are made in the order they are declared and before SetUp() runs. A widget cannot
    // exist without the application, so this line has to stay above tasks. The comma drops the
    // call's result and stores true.
    bool applicationMade_ = (launcherApplication(), true); // before the dialog below
    LauncherFolders folders;
    TaskListDialog tasks;
    std::unique_ptr<LocationDialog> page;
};

// Both folders left out have a reason of their own: notes has no icon, and .hidden has one but
// begins with a dot. The path that was filled in is written back to the options.
TEST_F(Page, EmptySceneryPathBecomesTheDataFoldersSceneryAndStays)
{
    addScenery("data/scenery", "alps");
    folders.root.write("data/scenery/notes/readme.txt", ""); // no icon: not listed
    folders.root.write("data/scenery/.hidden/icon.png", "");
    makePage().loadSceneries();
    EXPECT_EQ(launcherOptions.scenery_path, folders.data + "/scenery");
    EXPECT_EQ(listedPaths(), QStringList({root("data/scenery/alps")}));
    ASSERT_NE(page->currentScenery(), nullptr);
    EXPECT_EQ(page->currentScenery()->name(), "alps");
}

// Names are sorted within a root, not over the whole list: A/zulu comes before B/alpha. A bare
// name finds the first match from the top, so the second zulu can be reached just by its full
// path.
TEST_F(Page, RootsAreListedInOrderAndANameInBothSelectsTheFirst)
{
    addScenery("A", "zulu");
    addScenery("A", "Bravo");
    addScenery("B", "alpha", 46.0, 9.0);
    addScenery("B", "zulu", 45.0, 8.0);
    launcherOptions.scenery_path = (root("A") + ";" + root("B")).toStdString();
    makePage().loadSceneries();
    EXPECT_EQ(listedPaths(),
              QStringList({root("A/Bravo"), root("A/zulu"), root("B/alpha"), root("B/zulu")}));
    EXPECT_EQ(page->currentScenery()->path(), root("A/Bravo")) << "the first that loads";

    EXPECT_TRUE(page->selectScenery(QString("zulu")));
    EXPECT_EQ(page->currentScenery()->path(), root("A/zulu"));
    EXPECT_EQ(page->sceneryList()->currentRow(), 1);
    EXPECT_TRUE(page->selectScenery(root("B/zulu")));
    EXPECT_EQ(page->currentScenery()->path(), root("B/zulu"));
    // An unknown name returns false and leaves the selection as it was.
    EXPECT_FALSE(page->selectScenery(QString("nowhere")));
    EXPECT_EQ(page->currentScenery()->path(), root("B/zulu"));

    // The point lies inside alpha's terrain, which spans 46.0 to 46.02 and 9.0 to 9.03.
    EXPECT_EQ(page->findSceneryAt(46.01, 9.01), page->sceneryList()->item(2));
    // Both sceneries of root A share this corner, so the upper row wins.
    EXPECT_EQ(page->findSceneryAt(47.0, 10.0), page->sceneryList()->item(0)) << "bounds included, first in list";
    EXPECT_EQ(page->findSceneryAt(40.0, 10.0), nullptr);
}

TEST_F(Page, NextAndPreviousWrapAround)
{
    addScenery("s", "one");
    addScenery("s", "two", 46.0, 9.0);
    addScenery("s", "three", 45.0, 8.0);
    launcherOptions.scenery_path = root("s").toStdString();
    makePage().loadSceneries();
    ASSERT_EQ(page->sceneryList()->count(), 3); // one, three, two
    struct Step
    {
        bool next;
        int row;
        const char* name;
    };
    // Loading selects row 0. The first step back therefore wraps to row 2, and the next step
    // forward wraps to row 0 again.
    const Step steps[] = {{false, 2, "two"}, {true, 0, "one"}, {true, 1, "three"}, {true, 2, "two"}, {true, 0, "one"}};
    for (const Step& s : steps) {
        if (s.next)
            page->nextScenery();
        else
            page->prevScenery();
        EXPECT_EQ(page->sceneryList()->currentRow(), s.row);
        EXPECT_EQ(page->currentScenery()->name(), s.name);
    }
}

// Loading selects "one" and counts as the first change. The start is then altered by hand, so that
// the values expected after selecting "two" cannot be left over from before.
TEST_F(Page, NewSceneryStartsAirborneAtTheTerrainCentreHeadingNorth)
{
    addScenery("s", "one");
    addScenery("s", "two", 46.0, 9.0);
    launcherOptions.scenery_path = root("s").toStdString();
    LocationDialog& p = makePage();
    int changes = 0;
    GgTerrainGroup* announced = nullptr;
    QObject::connect(&p, &LocationDialog::sceneryChanged, [&](GgTerrainGroup* terrain) {
        ++changes;
        announced = terrain;
    });
    p.loadSceneries();
    ASSERT_EQ(changes, 1);
    AirportDialog* panel = p.airportDialog();
    panel->setAerotow();
    panel->setHeading(270);

    ASSERT_TRUE(p.selectScenery(QString("two")));
    ASSERT_EQ(changes, 2);
    EXPECT_EQ(announced, p.currentScenery()->terrain());
    // The fixture grid is 2 x 2 cells of 0.01 x 0.015 degrees from its corner.
    EXPECT_DOUBLE_EQ(panel->getLatitude(), 46.01);
    EXPECT_DOUBLE_EQ(panel->getLongitude(), 9.015);
    EXPECT_DOUBLE_EQ(panel->getHeading(), 0);
    EXPECT_TRUE(panel->isAirborneStart());
    EXPECT_DOUBLE_EQ(panel->getAirspeed(), 100);
    EXPECT_DOUBLE_EQ(p.map()->aircraftLat(), 46.01);
    EXPECT_DOUBLE_EQ(p.map()->aircraftLon(), 9.015);
    EXPECT_DOUBLE_EQ(p.map()->centerLat(), 46.01);
    EXPECT_DOUBLE_EQ(p.map()->centerLon(), 9.015);
    // The task list follows the page's scenery as well.
    EXPECT_EQ(tasks.scenery(), p.currentScenery());

    // Selecting it again reloads nothing.
    panel->setLatitude(46.015);
    EXPECT_TRUE(p.selectScenery(QString("two")));
    EXPECT_EQ(changes, 2);
    EXPECT_DOUBLE_EQ(panel->getLatitude(), 46.015);
}

// The click replaces the winch launch and the position but keeps the heading of 120, unlike a new
// scenery, which turns the aircraft to the north.
TEST_F(Page, ClickOnTheMapMakesAnAirborneStartThere)
{
    addScenery("s", "one");
    launcherOptions.scenery_path = root("s").toStdString();
    LocationDialog& p = makePage();
    p.loadSceneries();
    AirportDialog* panel = p.airportDialog();
    panel->setHeading(120);
    panel->setWinchLaunch();
    // The signal is sent directly, so the test needs neither a visible map nor the pixel that
    // belongs to the position.
    emit p.map()->mouseClick(nullptr, 47.005, 10.02);
    EXPECT_DOUBLE_EQ(panel->getLatitude(), 47.005);
    EXPECT_DOUBLE_EQ(panel->getLongitude(), 10.02);
    EXPECT_TRUE(panel->isAirborneStart());
    EXPECT_DOUBLE_EQ(panel->getAltitude(), 1000);
    EXPECT_DOUBLE_EQ(p.map()->aircraftLat(), 47.005);
    EXPECT_DOUBLE_EQ(p.map()->aircraftHeading(), 120);
}

// The airfield and the task belong to a scenery in the list. Clearing the list must therefore
// empty both panels too, or they would point to objects that are gone. Loading again shows that
// the page can still be used afterwards.
TEST_F(Page, ClearingTheListLeavesNoPanelPointingIntoIt)
{
    addScenery("s", "one");
    launcherOptions.scenery_path = root("s").toStdString();
    LocationDialog& p = makePage();
    p.loadSceneries();
    ASSERT_TRUE(p.airportDialog()->selectAirport("Field one"));
    p.newTask();
    ASSERT_NE(p.taskDialog()->taskItem(), nullptr);
    p.clearSceneryList();
    EXPECT_EQ(p.taskDialog()->taskItem(), nullptr);
    EXPECT_EQ(p.taskDialog()->getTask(), nullptr);
    EXPECT_EQ(p.currentScenery(), nullptr);
    EXPECT_EQ(p.airportDialog()->getAirport(), nullptr);
    EXPECT_EQ(p.airportDialog()->getRunwayId(), "");
    // With no rows there is nothing to select, which is reported as false.
    EXPECT_FALSE(p.selectFirstScenery());
    p.loadSceneries();
    EXPECT_TRUE(p.selectFirstScenery());
    EXPECT_EQ(p.currentScenery()->name(), "one");
}

TEST_F(Page, ToolBarShowsOnePanelAndMultiplayerLocksTheList)
{
    LocationDialog& p = makePage();
    p.resize(900, 650);
    p.show();
    // isVisible() is false for a child as long as its window is not shown, so the panels can be
    // judged only after this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    auto* airfield = p.menuBar()->findChild<QPushButton*>("apt_button_");
    auto* task = p.menuBar()->findChild<QPushButton*>("task_button_");
    EXPECT_FALSE(p.airportDialog()->isVisible());
    EXPECT_FALSE(p.taskDialog()->isVisible());
    airfield->setChecked(true);
    EXPECT_TRUE(p.airportDialog()->isVisible());
    // Checking one button takes the other panel away; the airfield button is not touched here.
    task->setChecked(true);
    EXPECT_FALSE(p.airportDialog()->isVisible());
    EXPECT_TRUE(p.taskDialog()->isVisible());

    p.recalcLayout();
    // The panel may reach as far down as the map does, less the height of the tool bar.
    EXPECT_EQ(p.airportDialog()->maximumHeight(), p.map()->height() - p.menuBar()->height());

    p.setMultiplayerMode(true);
    EXPECT_FALSE(p.sceneryList()->isEnabled());
    p.setMultiplayerMode(false);
    EXPECT_TRUE(p.sceneryList()->isEnabled());
}

// Editing can end in two ways, by the panel's button and by the map through taskEditFinished().
// The first is tried with an empty task, which disappears from the panel and the list, and the
// second with one point, which keeps the task.
TEST_F(Page, TaskLeftEmptyAfterEditingIsDropped)
{
    LocationDialog& p = makePage();
    QTreeWidget* list = tasks.tasksList();
    auto* edit = p.taskDialog()->findChild<QPushButton*>("editTaskButton");
    p.newTask();
    ASSERT_NE(p.taskDialog()->taskItem(), nullptr);
    EXPECT_TRUE(edit->isChecked());
    EXPECT_TRUE(p.map()->taskEditMode());
    ASSERT_EQ(list->topLevelItemCount(), 1);

    edit->click(); // editing ends with no point added
    EXPECT_FALSE(edit->isChecked());
    EXPECT_FALSE(p.map()->taskEditMode());
    EXPECT_EQ(p.taskDialog()->taskItem(), nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // A task that got a point is kept, also when the map ends the editing.
    p.newTask();
    p.taskDialog()->addTP(-1, "Hill", 47.01, 10.01);
    p.taskEditFinished();
    EXPECT_FALSE(edit->isChecked());
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(static_cast<QTreeWidgetItem*>(p.taskDialog()->taskItem()), list->topLevelItem(0));
    EXPECT_EQ(p.taskDialog()->getTask()->points.size(), 1u);
}

// The figures shown are cut off, not rounded: 100 km/h is 53.996 knots and 1000 m is 3280.8 ft.
// The altitude read back is still exactly 1000, where converting the 3280 ft shown would give
// 999.7.
TEST_F(Page, UnitsReachTheAirfieldPanel)
{
    LocationDialog& p = makePage();
    // Set along with the call, because the units are kept in a global as well as announced to the
    // page.
    displayUnits = 1;
    p.unitsChanged(1);
    EXPECT_EQ(p.airportDialog()->findChild<QSpinBox*>("airspeed_edit_")->value(), 53);
    EXPECT_EQ(p.airportDialog()->findChild<QSpinBox*>("alt_edit_")->value(), 3280);
    EXPECT_DOUBLE_EQ(p.airportDialog()->getAltitude(), 1000);
    displayUnits = 0;
}

TEST_F(Page, DemoDataShowsItsAirfieldWithBothRunways)
{
    // Replaces the folder the fixture has set. The scenery path is still empty, so loading takes
    // the scenery folder below this one; the next test's folders set the path anew.
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
    LocationDialog& p = makePage();
    p.resize(1100, 700);
    p.show();
    p.loadSceneries();
    ASSERT_EQ(p.sceneryList()->count(), 1);
    EXPECT_EQ(p.sceneryList()->item(0)->text(), "demo");
    EXPECT_EQ(p.currentScenery()->name(), "demo");

    QTest::mouseClick(p.menuBar()->findChild<QPushButton*>("apt_button_"), Qt::LeftButton);
    AirportDialog* panel = p.airportDialog();
    ASSERT_TRUE(panel->isVisible());
    auto* list = panel->findChild<QListWidget*>("apt_list_");
    ASSERT_EQ(list->count(), 1);
    // The rows of a list are not widgets, so the click goes to the viewport at the middle of the
    // row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    auto* runways = panel->findChild<QComboBox*>("rwy_select_");
    ASSERT_EQ(runways->count(), 2);
    QStringList texts = {runways->itemText(0), runways->itemText(1)};
    // Sorted first, so the test does not depend on the order in which the runways are offered.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"RWY 18", "RWY 36"}));
    panel->setAerotow();
    EXPECT_EQ(panel->getTowplane(), "vt-tug");
    EXPECT_DOUBLE_EQ(panel->getRunwayLength(), 800);
    // The aircraft on the map has to follow the panel when the airfield and start method change.
    EXPECT_DOUBLE_EQ(p.map()->aircraftLat(), panel->getLatitude());
    QTest::qWait(50);
    p.grab().save(QString(VT_BINARY_DIR) + "/tests/launcher-location-page.png");
}

} // namespace

// The scroll bar is switched off, so the list depends on the charm being attached to its viewport,
// the widget that receives the mouse events.
TEST_F(Page, SceneryListScrollsByFlicking)
{
    LocationDialog& p = makePage();
    auto* charm = p.findChild<FlickCharm*>();
    ASSERT_NE(charm, nullptr);
    EXPECT_NE(charm->data(p.sceneryList()->viewport()), nullptr);
    EXPECT_EQ(p.sceneryList()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}
