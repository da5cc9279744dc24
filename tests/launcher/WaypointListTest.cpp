// The waypoint list: rows in file order, the name filter, the double click that centres
// the map, the JSON drag and "Add to task" through the location page.
#include "LauncherTestSupport.h"
#include "MapViewFixture.h"

#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/MapGraphicsScene.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"
#include "launcher/setup/TurnPointItem.h"
#include "launcher/setup/WaypointListDialog.h"
#include "launcher/setup/WaypointListWidget.h"
#include "navdata/VntWaypoint.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The constructor takes position, name and elevation. Index and description are filled in
// afterwards, so a test can tell a row by its index as well as by its name.
VntWaypoint waypoint(int index, const char* name, const char* description, double lat, double lon, double elev)
{
    VntWaypoint w(lat, lon, name, elev);
    w.index = index;
    w.description = description;
    return w;
}

// The names are out of alphabetical order, so a list that sorted itself would fail the row checks.
// Three of them contain "ber" in different cases, two of those contain "berg", and Valley matches
// neither; it also has the empty description.
std::vector<VntWaypoint> sample()
{
    return {waypoint(1, "Arneberg", "summit", 47.1, 10.1, 1200), waypoint(2, "Valley", "", 47.2, 10.2, 500),
            waypoint(3, "BERGEN", "town", 60.39, 5.32, 12), waypoint(4, "Bern", "capital", 46.95, 7.45, 540)};
}

// The filter hides rows and leaves them in the tree, so topLevelItemCount() still counts them.
// Only the isHidden() test tells what the user sees.
QStringList shownNames(WaypointListDialog& dialog)
{
    QStringList names;
    for (int row = 0; row < dialog.list()->topLevelItemCount(); ++row)
        if (!dialog.list()->topLevelItem(row)->isHidden())
            names << dialog.list()->topLevelItem(row)->text(0);
    return names;
}

// Drags seen instead of run.
std::vector<QByteArray> dragged;
// Stands in for the code that would run the drag, and so takes over the mime data. The payload is
// copied out before the delete, because nothing else frees the data here.
void recordDrag(WaypointListWidget&, QMimeData* data)
{
    dragged.push_back(data->data(WaypointListWidget::mimeType));
    delete data;
}

class WaypointList : public testing::Test
{
protected:
    // The recorder is a plain function and can only write to a variable outside the fixture, so
    // drags left by an earlier test are dropped here.
    WaypointList() { dragged.clear(); }
    // Qt needs the application object before the first widget exists. As a fixture member it is
    // fetched before the test body builds a dialog.
    QApplication& app = launcherApplication();
};

TEST_F(WaypointList, RowsFollowTheFileAndShowNameAndDescription)
{
    WaypointListDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Waypoints");
    EXPECT_EQ(dialog.addButton()->text(), "Add to task");
    dialog.setWaypoints(sample());
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 4);
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(0), "Arneberg");
    EXPECT_EQ(dialog.list()->topLevelItem(0)->text(1), "summit");
    EXPECT_EQ(dialog.list()->topLevelItem(3)->text(0), "Bern");
    EXPECT_EQ(dialog.list()->columnWidth(0), 120);
    // A second fill replaces the rows: one waypoint gives one row, not five.
    dialog.setWaypoints({sample()[1]});
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 1);
}

TEST_F(WaypointList, FilterIgnoresCaseAndNewRowsShowUntilItChanges)
{
    WaypointListDialog dialog;
    dialog.setWaypoints(sample());
    // "ber" may stand anywhere in the name: it is at the end of Arneberg's stem, at the start of
    // BERGEN and Bern. One more letter, "berg", drops Bern.
    dialog.filter()->setText("ber");
    EXPECT_EQ(shownNames(dialog), QStringList({"Arneberg", "BERGEN", "Bern"}));
    dialog.filter()->setText("berg");
    EXPECT_EQ(shownNames(dialog), QStringList({"Arneberg", "BERGEN"}));
    dialog.filter()->clear();
    EXPECT_EQ(shownNames(dialog).size(), 4);
    // This text hides three of the four old rows. The refill then builds new rows that start out
    // visible, although the text still reads VALLEY.
    dialog.filter()->setText("VALLEY");
    dialog.setWaypoints(sample());
    EXPECT_EQ(shownNames(dialog).size(), 4) << "the filter applies on its next change";
}

TEST_F(WaypointList, DoubleClickZoomsToTheRow)
{
    WaypointListDialog dialog;
    dialog.setWaypoints(sample());
    QSignalSpy zoom(&dialog, &WaypointListDialog::zoomToWaypoint);
    // The tree's own signal is raised directly, so the dialog needs no window or mouse position.
    // Row 2 is BERGEN, whose latitude and longitude must arrive in that order.
    emit dialog.list()->itemDoubleClicked(dialog.list()->topLevelItem(2), 0);
    ASSERT_EQ(zoom.count(), 1);
    EXPECT_DOUBLE_EQ(zoom[0][0].toDouble(), 60.39);
    EXPECT_DOUBLE_EQ(zoom[0][1].toDouble(), 5.32);
    // A null item must return quietly, so the count stays at one.
    dialog.itemDoubleClicked(nullptr, 0);
    EXPECT_EQ(zoom.count(), 1);
}

TEST_F(WaypointList, DragCarriesIndentedJsonAndStartsOnlyPastTheDragDistance)
{
    WaypointListDialog dialog;
    dialog.setWaypoints({waypoint(7, "N", "D", 60.5, 10.25, 300)});
    dialog.resize(309, 304);
    dialog.show();
    // The row's rectangle is used as a mouse position below, so the window has to be laid out and
    // on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The runner is shared by the whole widget class. Up to the line that puts the old one back
    // only EXPECT is used, since a failing ASSERT would leave the test and keep the recorder
    // installed for later tests.
    WaypointListWidget::DragRunner previous = WaypointListWidget::setDragRunner(recordDrag);
    QWidget* viewport = dialog.list()->viewport();
    const QPoint row = dialog.list()->visualItemRect(dialog.list()->topLevelItem(0)).center();
    const int distance = QApplication::startDragDistance();

    QMouseEvent press(QEvent::MouseButtonPress, row, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // In a move event no button changes, hence NoButton, while the held left button goes in the
    // second argument. Without it the move would not look like a drag.
    QMouseEvent near(QEvent::MouseMove, row + QPoint(distance - 1, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &near);
    EXPECT_TRUE(dragged.empty()) << "closer than the drag distance";
    // The distance is split over both axes so that the two parts add up to exactly the limit: 10
    // becomes 5 and 5, 11 becomes 5 and 6. The straight line is only about 7 of 10, so this starts
    // a drag only if the axes are summed and the limit itself counts.
    QMouseEvent far(QEvent::MouseMove, row + QPoint(distance / 2, distance - distance / 2), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &far);
    QMouseEvent release(QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    WaypointListWidget::setDragRunner(previous);

    ASSERT_EQ(dragged.size(), 1u);
    // The payload is compared byte for byte: key order, four-space indent, the final newline and
    // 300 without decimals are all part of it.
    EXPECT_EQ(dragged[0].toStdString(), "{\n"
                                        "    \"comment\": \"D\",\n"
                                        "    \"elev\": 300,\n"
                                        "    \"id\": 7,\n"
                                        "    \"lat\": 60.5,\n"
                                        "    \"lon\": 10.25,\n"
                                        "    \"name\": \"N\"\n"
                                        "}\n");
}

TEST_F(WaypointList, SelectedWaypointIsTheCurrentRow)
{
    WaypointListDialog dialog;
    dialog.setWaypoints(sample());
    // Filling the list makes no row current, so callers must expect null until the user picks one.
    EXPECT_EQ(dialog.selectedWaypoint(), nullptr);
    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
    ASSERT_NE(dialog.selectedWaypoint(), nullptr);
    EXPECT_EQ(dialog.selectedWaypoint()->index, 2);
    EXPECT_EQ(dialog.selectedWaypoint()->name, "Valley");
    EXPECT_DOUBLE_EQ(dialog.selectedWaypoint()->elevation, 500);
    QSignalSpy select(&dialog, &WaypointListDialog::selectWaypoint);
    dialog.show();
    dialog.addButton()->click();
    EXPECT_EQ(select.count(), 1);
    EXPECT_TRUE(dialog.isVisible()) << "the list stays open";
    dialog.closeButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WaypointList, AddToTaskWithoutASelectedRowChangesNothing)
{
    LauncherFolders folders;
    TaskListDialog tasks;
    LocationDialog page(&tasks);
    WaypointListDialog* list = page.waypointListDialog();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
    list->setWaypoints(sample());
    std::vector<VntTaskPoint> points(1);
    points[0].name = "Start";
    TaskListItem* item = tasks.newTask();
    ASSERT_NE(item, nullptr);
    item->task()->points = points;
    page.taskDialog()->setTaskItem(item);
    // No row is current yet, so the click must leave the single Start point alone.
    list->addButton()->click();
    ASSERT_EQ(item->task()->points.size(), 1u);
    EXPECT_EQ(item->task()->points[0].name, "Start");
    // With a row selected the button appends it.
    list->list()->setCurrentItem(list->list()->topLevelItem(2));
    list->addButton()->click();
    ASSERT_EQ(item->task()->points.size(), 2u);
    EXPECT_EQ(item->task()->points[1].name, "BERGEN");
    // The index travels with the name and position, so the task point can still be matched to its
    // waypoint.
    EXPECT_EQ(item->task()->points[1].index, 3);
    EXPECT_DOUBLE_EQ(item->task()->points[1].lat, 60.39);
}

TEST_F(WaypointList, ThePageFillsItFromTheMapAndWiresItToMapAndTaskPanel)
{
    LauncherFolders folders;
    // The options are global. They are set to defaults before the page reads them and again at the
    // end, so that neither earlier nor later tests are affected.
    launcherOptions = VntOptions();
    // The scenery has to be on disk before loadSceneries() looks for it.
    mapfixture::writeScenery(folders.root, "data/scenery/test");
    TaskListDialog tasks;
    LocationDialog page(&tasks);
    page.loadSceneries();
    ASSERT_NE(page.currentScenery(), nullptr);
    WaypointListDialog* list = page.waypointListDialog();
    ASSERT_EQ(list->list()->topLevelItemCount(), int(page.map()->waypoints().size()));
    EXPECT_EQ(list->list()->topLevelItem(1)->text(0), "Hill");
    // The list is still hidden, yet the double click must reach the map: the wiring does not
    // depend on the list being open.
    emit list->list()->itemDoubleClicked(list->list()->topLevelItem(1), 0);
    EXPECT_DOUBLE_EQ(page.map()->centerLat(), 47.005);
    EXPECT_DOUBLE_EQ(page.map()->centerLon(), 10.005);
    EXPECT_FALSE(list->isVisible());
    emit page.taskDialog()->selectWaypoint();
    EXPECT_TRUE(list->isVisible());
    // A new task is shown on the panel and on the map, in edit mode; left empty, it goes
    // from both when editing ends.
    page.newTask();
    TaskListItem* item = page.taskDialog()->taskItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(page.map()->task(), item->task());
    EXPECT_EQ(page.currentTask(), item->task());
    EXPECT_TRUE(page.map()->taskEditMode());
    // Adding is switched on first, so that the check below proves that leaving edit mode also ends
    // adding.
    page.map()->setAdding(true);
    page.setTaskEditMode(false);
    EXPECT_FALSE(page.map()->taskEditMode());
    EXPECT_FALSE(page.map()->adding());
    EXPECT_EQ(page.map()->task(), nullptr);
    launcherOptions = VntOptions();
}

} // namespace
