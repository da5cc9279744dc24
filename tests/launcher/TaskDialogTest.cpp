/*
 * Drives the launcher's task editor from outside, through calls, widget signals, keys and mouse,
 * and compares what it leaves in the task, in the tree's rows and in the panel's fields. Panel
 * joins a TaskListItem, which holds the points, to a TaskDialog that edits them; tests act on the
 * dialog and read the result back through names(), rows() or child(). The drag tests work either
 * on the tree's drop handling directly or with a mouse drag stepped by timers. Tests share the
 * application object, which must exist before a widget is made, and the global displayUnits, which
 * Units puts back.
 */
#include "LauncherTestSupport.h"

#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskEditWidget.h"
#include "launcher/setup/TaskListItem.h"
#include "launcher/setup/TaskPointItem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Sets the global displayUnits for one scope. The destructor restores the value found at
// construction, even if the test has since assigned others or left early through a failed ASSERT.
struct Units
{
    explicit Units(int units) : saved(displayUnits) { displayUnits = units; }
    ~Units() { displayUnits = saved; }
    int saved;
};

// Finds a widget by object name and type, so renaming a widget breaks the tests here. A miss is
// recorded with the name but does not end the test; the caller gets null.
template <class T> T* child(QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

VntTaskPoint point(const std::string& name, double lat, double lon)
{
    // Fields not set here keep the defaults of VntTaskPoint; the zone test counts on a radius of
    // 500 and an oz of 0.
    VntTaskPoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    return p;
}

// Four points around a triangle, named by their original place in the task.
std::vector<VntTaskPoint> fourPoints()
{
    return {point("1", 47.0, 8.0), point("2", 47.2, 8.3), point("3", 47.1, 8.7), point("4", 46.9, 8.4)};
}

// Course from `from` to `to` as the task rules take it.
double course(const VntTaskPoint& from, const VntTaskPoint& to)
{
    // bearingFrom fills both values by reference; the distance is dropped.
    double metres = 0, bearing = 0;
    to.bearingFrom(from.lat, from.lon, metres, bearing);
    return bearing;
}

// Shown and active, so that the tree's shortcuts see its keys.
void showActive(QWidget& w)
{
    w.show();
    // ASSERT leaves this helper alone: after a failed wait the calling test is marked as failed
    // but runs on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// A dialog editing a task of its own. Members are built in the order declared and destroyed in
// reverse, so the application comes before the widgets, and the dialog goes before the list its
// item was made for. Keep that order.
struct Panel
{
    explicit Panel(std::vector<VntTaskPoint> points = fourPoints())
    {
        item = new TaskListItem(&list, points, 5);
        dialog.setTaskItem(item);
    }

    // Reads the task itself, where rows() reads the tree, so a test can tell an edit of the data
    // from a refresh of the display.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const VntTaskPoint& p : item->task()->points)
            result.push_back(p.name);
        return result;
    }
    // The tree's rows as "role name leg".
    std::vector<std::string> rows()
    {
        std::vector<std::string> result;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = tree()->topLevelItem(i);
            // The blanks stay even where a column is empty: the row of an empty task has neither
            // role nor leg and reads " <empty task> ", with a blank at both ends.
            result.push_back((row->text(0) + " " + row->text(1) + " " + row->text(2)).toStdString());
        }
        return result;
    }
    TaskEditWidget* tree() { return child<TaskEditWidget>(dialog, "taskPointsList"); }
    // Changing the current row is what makes the dialog load that point into its fields; the zone
    // controls and the Delete button then act on it.
    void select(int row) { tree()->setCurrentItem(tree()->topLevelItem(row)); }

    // The comma expression runs launcherApplication() for its effect and yields true. A member
    // initializer is the way to run it ahead of list and dialog, since Qt aborts when a widget is
    // made without an application.
    bool applicationMade = (launcherApplication(), true);
    QTreeWidget list;
    TaskListItem* item = nullptr;
    TaskDialog dialog;
};

TEST(TaskEditor, RowsNameTheRolesAndTheLegs)
{
    Panel empty(std::vector<VntTaskPoint>{});
    EXPECT_EQ(empty.rows(), std::vector<std::string>{" <empty task> "});
    // The placeholder is a row of the plain item type although the task has no point, so a row
    // count of one does not mean one point.
    EXPECT_EQ(empty.tree()->topLevelItem(0)->type(), QTreeWidgetItem::Type);

    Panel one({point("Home", 47, 8)});
    // A single point counts as the start, not the finish, and its leg is zero because no point
    // comes before it.
    EXPECT_EQ(one.rows(), std::vector<std::string>{"Start Home 0.0km"});
    EXPECT_EQ(child<QLineEdit>(one.dialog, "tot_distance_w_")->text(), "0.0 km");

    Panel three({point("A", 47, 8), point("B", 47, 8.5), point("C", 47.4, 8.5)});
    // Turn points take their number from the row: row 1 of three is TP1, while the last row is
    // Finish whatever its number.
    const std::vector<std::string> roles = {"Start", "TP1", "Finish"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(three.tree()->topLevelItem(i)->text(0).toStdString(), roles[i]);

    Panel four;
    EXPECT_EQ(four.tree()->topLevelItem(2)->text(0), "TP2");
    EXPECT_EQ(four.tree()->topLevelItem(3)->text(0), "Finish");
    EXPECT_EQ(four.tree()->columnWidth(0), 60);
    // Rows can be picked up but accept no drop themselves, which keeps the view from nesting one
    // point under another.
    const Qt::ItemFlags flags = four.tree()->topLevelItem(1)->flags();
    EXPECT_TRUE(flags & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(flags & Qt::ItemIsDropEnabled);
}

TEST(TaskEditor, TotalAddsTheLegsBeforeRounding)
{
    // Along the equator the great-circle distance grows evenly with longitude.
    const double kmPerDegree = VntWaypoint(0, 1, "", 0).distanceFrom(0, 0) / 1000;
    // Leg lengths in km are turned into longitudes with kmPerDegree, which comes from the same
    // distance function, so the cases hold whatever earth radius it uses.
    struct Case
    {
        std::vector<double> legsKm;
        std::vector<std::string> legTexts;
        QString total;
    };
    const Case cases[] = {
        {{32.4, 61.3, 29.3}, {"0.0km", "32.4km", "61.3km", "29.3km"}, "123.0 km"},
        // Each leg shows 0.04 km short; the total counts them: 123.1, not 123.0.
        {{32.44, 61.34, 29.34}, {"0.0km", "32.4km", "61.3km", "29.3km"}, "123.1 km"},
    };
    for (const Case& c : cases) {
        std::vector<VntTaskPoint> points = {point("P0", 0, 0)};
        double lon = 0;
        for (double km : c.legsKm) {
            // Longitude accumulates, since a leg starts where the previous one ended: legs of
            // 32.4, 61.3 and 29.3 km put the points 32.4, 93.7 and 123.0 km from P0.
            lon += km / kmPerDegree;
            points.push_back(point("P" + std::to_string(points.size()), 0, lon));
        }
        Panel p(points);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.tree()->topLevelItem(i)->text(2).toStdString(), c.legTexts[i]) << c.total.toStdString();
        EXPECT_EQ(child<QLineEdit>(p.dialog, "tot_distance_w_")->text(), c.total);
    }
}

TEST(TaskEditor, MovePutsThePointAfterItsTarget)
{
    struct Case
    {
        // Both indexes count in the order before the move. Moving 0 onto 2 takes out "1" and puts
        // it behind "3", giving 2, 3, 1, 4. A target of -1 means the front, and one past the end,
        // such as 9, means the last place.
        int src, dst;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {0, 2, {"2", "3", "1", "4"}}, {3, 0, {"1", "4", "2", "3"}}, {0, 3, {"2", "3", "4", "1"}},
        {2, -1, {"3", "1", "2", "4"}}, {1, 9, {"1", "3", "4", "2"}},
        // Not moves: onto itself, from outside the task.
        {1, 1, {"1", "2", "3", "4"}}, {4, 0, {"1", "2", "3", "4"}}, {-1, 2, {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        Panel p;
        p.dialog.moveTP(c.src, c.dst);
        EXPECT_EQ(p.names(), c.order) << c.src << " onto " << c.dst;
        // The tree row, its role and the title of the list item must follow the new order too, not
        // just the stored points.
        EXPECT_EQ(p.tree()->topLevelItem(3)->text(1).toStdString(), c.order[3]);
        EXPECT_EQ(p.tree()->topLevelItem(3)->text(0), "Finish");
        EXPECT_EQ(p.item->text(0).toStdString(),
                  c.order[0] + " - " + c.order[1] + " - " + c.order[2] + " - " + c.order[3]);
    }
    // The moved start faces away from its new first leg.
    Panel p;
    p.dialog.moveTP(0, 2);
    const std::vector<VntTaskPoint>& pts = p.item->task()->points;
    // Turned by 180 degrees and brought back into range: a course of 290 gives 470 and so 110.
    // Exactly 360 is left as it is.
    double behind = course(pts[1], pts[0]) + 180;
    if (behind > 360)
        behind -= 360;
    EXPECT_NEAR(pts[0].angle1, behind, 1e-9);
    // The finish "4" was not moved, but the point before it is now "1" instead of "3", so its
    // angle has to be worked out again.
    EXPECT_NEAR(pts[3].angle1, course(pts[3], pts[2]), 1e-9);
}

// Drag data for the tree's row, as the view itself packs it when a drag starts.
std::unique_ptr<QMimeData> dragOf(QTreeWidget* tree, int row)
{
    // Takes the indexes of the whole row, as a row selection would. mimeData() returns a new
    // object that the caller must delete, hence the unique_ptr.
    QModelIndexList indexes;
    for (int column = 0; column < tree->columnCount(); ++column)
        indexes << tree->model()->index(row, column);
    return std::unique_ptr<QMimeData>(tree->model()->mimeData(indexes));
}

TEST(TaskEditor, DropsMoveThePointAfterTheRowBeneath)
{
    Panel p;
    // Tall enough to leave free space under the fourth row, which the drop below the last row
    // needs; the check against the viewport's height guards this.
    p.dialog.resize(334, 523);
    p.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.dialog));
    TaskEditWidget* tree = p.tree();
    QSignalSpy moves(tree, &TaskEditWidget::moveTP);

    const QPoint onThird = tree->visualItemRect(tree->topLevelItem(2)).center();
    // Row 0 dropped on row 2 arrives as moveTP(0, 2), which puts "1" behind "3".
    tree->dropAt(dragOf(tree, 0).get(), onThird);
    EXPECT_EQ(p.names(), (std::vector<std::string>{"2", "3", "1", "4"}));

    // Below the last row lies no row: the point goes to the front.
    const QRect last = tree->visualItemRect(tree->topLevelItem(3));
    const QPoint below(last.center().x(), last.bottom() + 20);
    ASSERT_LT(below.y(), tree->viewport()->height());
    tree->dropAt(dragOf(tree, 1).get(), below);
    EXPECT_EQ(p.names(), (std::vector<std::string>{"3", "2", "1", "4"}));
    ASSERT_EQ(moves.count(), 2);
    // The signal carries the dragged row first and the row beneath second, with -1 when there is
    // none. Row 1 held "3" by then, so "3" went to the front.
    EXPECT_EQ(moves.at(1).at(0).toInt(), 1);
    EXPECT_EQ(moves.at(1).at(1).toInt(), -1);

    // Drag data without rows names no point.
    QMimeData foreign;
    // The text looks like a row number on purpose: plain text must not be read as row 2.
    foreign.setText("2");
    EXPECT_EQ(TaskEditWidget::draggedRow(&foreign), -1);
    EXPECT_EQ(TaskEditWidget::draggedRow(nullptr), -1);
    EXPECT_EQ(TaskEditWidget::draggedRow(dragOf(tree, 2).get()), 2);

    // A drop that does not come from a drag in this tree is refused.
    std::unique_ptr<QMimeData> data = dragOf(tree, 0);
    // The data is that of a genuine row, but an event built by hand has no source widget, and that
    // is what gets it refused. It goes to the viewport because that is where a scroll area
    // receives drops.
    QDropEvent drop(onThird, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(moves.count(), 2);
    EXPECT_EQ(p.names(), (std::vector<std::string>{"3", "2", "1", "4"}));
}

// A real drag with the mouse: pressed on `from`, then moved through `path` and released
// at its last point (viewport coordinates, may lie outside the window), a step every
// 50 ms; before a step, `ready` must hold (checked every 20 ms). The drag runs its own
// event loop, which takes the window's mouse events: the moves and the release arrive from
// timers, which die with `context` should no drag start.
void dragWithMouse(QTreeWidget* tree, QPoint from, std::vector<QPoint> path,
                   std::function<bool(size_t step)> ready = nullptr)
{
    // The timer callbacks capture locals by reference. Destroying context on return cancels those
    // still pending, so none runs on a dead stack frame.
    QObject context;
    QWidget* viewport = tree->viewport();
    QWindow* window = tree->window()->windowHandle();
    // Performs step i and schedules the next one. It is a named std::function so that the timers
    // can call it again. While ready(i) is false it asks again every 20 ms, with no limit of its
    // own.
    std::function<void(size_t)> step = [&, window](size_t i) {
        if (ready && !ready(i)) {
            QTimer::singleShot(20, &context, [&step, i] { step(i); });
            return;
        }
        // The path is in viewport coordinates, but QTest's window functions expect them relative
        // to the window.
        const QPoint at = viewport->mapTo(tree->window(), path[i]);
        if (i + 1 < path.size()) {
            QTest::mouseMove(window, at);
            QTimer::singleShot(50, &context, [&step, i] { step(i + 1); });
        } else {
            // The last point gets a release without a move before it, so callers put an earlier
            // point close by to bring the drag there first.
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        }
    };
    // Must be queued before the moves below: the second one blocks inside sendEvent until the drag
    // ends, and nothing after it could release the button.
    QTimer::singleShot(50, &context, [&step] { step(0); });
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    // The first move makes the view ready to drag, the second starts the drag and returns
    // when it ends.
    for (int i = 1; i <= 2; ++i) {
        // Both moves clear the distance at which Qt starts a drag: with a distance of 10 pixels
        // they lie 20 and 40 below the press.
        const QPoint away = from + QPoint(0, i * 2 * QApplication::startDragDistance());
        QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
}

TEST(TaskEditor, DraggingARowBelowTheLastMovesItToTheFront)
{
    Panel p;
    showActive(p.dialog);
    TaskEditWidget* tree = p.tree();
    const QRect last = tree->visualItemRect(tree->topLevelItem(3));
    const QPoint end(last.center().x(), last.bottom() + 30);
    // Both points lie under the last row, at 28 and 30 pixels: the first carries the drag there,
    // the second takes the release. With no row beneath, the target is -1.
    dragWithMouse(tree, last.center(), {end - QPoint(0, 2), end});
    EXPECT_EQ(p.names(), (std::vector<std::string>{"4", "1", "2", "3"}));
    ASSERT_EQ(tree->topLevelItemCount(), 4); // the view removed no row after the drop
    EXPECT_EQ(tree->topLevelItem(0)->text(1), "4");
}

// A row dragged over the tree and dropped on another program's window, which takes it as a
// move: the point and its row stay where they were.
TEST(TaskEditor, ARowDroppedOnAnotherProgramStaysInTheTask)
{
    Panel p;
    // In the corner of the screen the panel leaves room to its right for the other program's
    // window, which must not overlap it.
    p.dialog.move(0, 0);
    showActive(p.dialog);
    TaskEditWidget* tree = p.tree();
    const QRect frame = p.dialog.frameGeometry();
    const QRect other(frame.right() + 40, frame.top() + 40, 200, 200);
    QProcess probe;
    // The probe gets its window's position and size as arguments and reports on standard output
    // with the words "ready", "over" and "dropped".
    probe.start(DROP_TARGET_PROBE, {QString::number(other.x()), QString::number(other.y()),
                                    QString::number(other.width()), QString::number(other.height())});
    QString said;
    // Output is collected in said rather than checked piece by piece, so a word split over two
    // reads, or read while waiting for another one, is still found.
    auto heard = [&](const char* line) {
        said += QString::fromLatin1(probe.readAllStandardOutput());
        return said.contains(line);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard("ready"); }, 30000)) << said.toStdString();

    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    const QPoint onThird = tree->visualItemRect(tree->topLevelItem(2)).center();
    // Lies outside the viewport, which dragWithMouse allows. Of the four path points, step 0
    // crosses the panel's own tree, steps 1 and 2 move over the other window, and step 3 is the
    // release.
    const QPoint inOther = tree->viewport()->mapFromGlobal(other.center());
    // The release waits until the other program has seen the drag over its window.
    dragWithMouse(tree, first.center(), {onThird, inOther, inOther + QPoint(0, 4), inOther + QPoint(0, 8)},
                  [&](size_t step) { return step < 3 || heard("over"); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard("dropped"); }, 30000)) << said.toStdString();
    EXPECT_EQ(p.names(), (std::vector<std::string>{"1", "2", "3", "4"}));
    // When a target accepts a move, a standard item view removes the dragged rows from its model.
    // A count of four shows that the tree keeps its row.
    EXPECT_EQ(tree->topLevelItemCount(), 4);
    // Gives the probe up to 10 s to end by itself, as the destructor of QProcess kills one that is
    // still running.
    probe.waitForFinished(10000);
}

TEST(TaskEditor, AddInsertEditAndRemove)
{
    Panel p({point("A", 47, 8), point("B", 47, 8.5)});
    QSignalSpy updates(&p.dialog, &TaskDialog::taskUpdated);
    // A reference to the vector, not to its elements: adding and removing may move the points, so
    // the test indexes anew after such calls.
    std::vector<VntTaskPoint>& pts = p.item->task()->points;

    p.dialog.addTP(17, "C\xc3\xa9", 47.4, 8.5);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[2].index, 17);
    EXPECT_EQ(pts[2].name, "C\xc3\xa9");
    EXPECT_EQ(pts[2].radius, 500);
    EXPECT_EQ(pts[2].angle2, 180);
    EXPECT_EQ(pts[2].maxAltitude, 99999);
    EXPECT_EQ(pts[2].oz, VntTaskPoint::CYLINDER);
    EXPECT_TRUE(pts[2].autoOrient);
    EXPECT_NEAR(pts[2].angle1, course(pts[2], pts[1]), 1e-9); // the new finish faces B
    EXPECT_EQ(p.tree()->topLevelItem(2)->text(1), QString::fromUtf8("C\xc3\xa9"));
    EXPECT_EQ(p.item->text(0), QString::fromUtf8("A - B - C\xc3\xa9"));
    EXPECT_EQ(updates.count(), 1);

    // The number names the point to insert behind: 0 puts M at place 1, and 3, the finish of four
    // points, puts End last. With five points 5 is out of range and, like -2, changes nothing.
    p.dialog.insertTP(0, "M", 47.1, 8.2); // on the first leg
    EXPECT_EQ(p.names(), (std::vector<std::string>{"A", "M", "B", "C\xc3\xa9"}));
    p.dialog.insertTP(3, "End", 47.5, 8.0); // after the finish
    p.dialog.insertTP(5, "X", 0, 0);        // beyond it: nothing
    p.dialog.insertTP(-2, "X", 0, 0);
    EXPECT_EQ(p.names(), (std::vector<std::string>{"A", "M", "B", "C\xc3\xa9", "End"}));

    // A replaced point starts again as a 500 m cylinder.
    pts[2].oz = VntTaskPoint::SECTOR;
    pts[2].radius = 3000;
    pts[2].angle2 = 45;
    pts[2].elevation = 800;
    pts[2].index = 4;
    p.dialog.editTP(2, "B2", 47.25, 8.45);
    EXPECT_EQ(pts[2].name, "B2");
    EXPECT_EQ(pts[2].lat, 47.25);
    EXPECT_EQ(pts[2].lon, 8.45);
    EXPECT_EQ(pts[2].oz, VntTaskPoint::CYLINDER);
    EXPECT_EQ(pts[2].radius, 500);
    EXPECT_EQ(pts[2].angle2, 180);
    EXPECT_EQ(pts[2].elevation, 0);
    // editTP is given no index, so the 4 that belonged to the replaced point must not survive; -1
    // takes its place.
    EXPECT_EQ(pts[2].index, -1);
    p.dialog.editTP(5, "X", 0, 0);
    p.dialog.editTP(-1, "X", 0, 0);

    // Takes out M, so B2 moves up to row 1 and becomes TP1. Row 9 does not exist and is ignored.
    p.dialog.removeTP(1);
    p.dialog.removeTP(9);
    EXPECT_EQ(p.names(), (std::vector<std::string>{"A", "B2", "C\xc3\xa9", "End"}));
    EXPECT_EQ(p.tree()->topLevelItem(1)->text(0), "TP1");

    p.select(2);
    child<QPushButton>(p.dialog, "deleteWpButton")->click();
    EXPECT_EQ(p.names(), (std::vector<std::string>{"A", "B2", "End"}));
    EXPECT_EQ(p.item->text(1), QString::number(p.item->task()->distance(), 'f', 1) + "km");

    // The tree's Delete key removes the current point too.
    showActive(p.dialog);
    p.select(0);
    // The key reaches the tree's shortcut when the window is active and the tree has the focus.
    p.tree()->setFocus();
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    EXPECT_EQ(p.names(), (std::vector<std::string>{"B2", "End"}));

    // Without a task nothing is edited.
    p.dialog.clearTask();
    // clearTask empties the display and detaches the dialog but leaves the item's task alone, so
    // names() still finds both points after the calls below.
    EXPECT_EQ(p.tree()->topLevelItemCount(), 0);
    p.dialog.addTP(1, "Z", 47, 8);
    p.dialog.removeTP(0);
    EXPECT_EQ(p.names(), (std::vector<std::string>{"B2", "End"}));
    p.dialog.setTaskItem(nullptr);
    EXPECT_EQ(p.dialog.taskItem(), nullptr);
    EXPECT_EQ(p.dialog.getTask(), nullptr);
}

TEST(TaskEditor, ZoneEditsChangeTheSelectedPoint)
{
    Panel p;
    QComboBox* type = child<QComboBox>(p.dialog, "oz_type_");
    QSpinBox* radius = child<QSpinBox>(p.dialog, "oz_radius_");
    QLineEdit* name = child<QLineEdit>(p.dialog, "name_edit_");
    // The index in this box is also the value stored in oz, so the order of its entries matters: 0
    // for the cylinder, 2 for the line.
    ASSERT_EQ(type->count(), 3);
    EXPECT_EQ(type->itemText(1), "FAI Sector");
    std::vector<VntTaskPoint>& pts = p.item->task()->points;

    // With no row current the controls change nothing.
    type->setCurrentIndex(1);
    radius->setValue(2000);
    EXPECT_EQ(pts[0].oz, 0);
    EXPECT_EQ(pts[0].radius, 500);
    type->setCurrentIndex(0);

    pts[2].radius = 1234.7;
    pts[2].oz = VntTaskPoint::LINE;
    // The points were changed behind the dialog's back; setting the item again makes it take up
    // the new values. The spies are created afterwards so that they count from zero.
    p.dialog.setTaskItem(p.item);
    QSignalSpy current(&p.dialog, &TaskDialog::setCurrentTP);
    QSignalSpy updates(&p.dialog, &TaskDialog::taskUpdated);
    p.select(2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).value<VntTaskPoint>().name, "3");
    EXPECT_EQ(name->text(), "3");
    EXPECT_EQ(type->currentIndex(), 2);
    EXPECT_EQ(radius->value(), 1234);
    // The spin box holds whole numbers and shows 1234. Writing that back on selection would cut
    // 0.7 m from the point without an edit by the user.
    EXPECT_EQ(pts[2].radius, 1234.7); // showing the point does not edit it
    EXPECT_EQ(updates.count(), 0);

    struct Step
    {
        int type;
        double angle2;
    };
    for (const Step& s : {Step{1, 45}, Step{2, 180}, Step{1, 45}, Step{0, 180}}) {
        type->setCurrentIndex(s.type);
        EXPECT_EQ(pts[2].oz, s.type);
        EXPECT_EQ(pts[2].angle2, s.angle2) << s.type;
    }
    EXPECT_EQ(updates.count(), 4);

    radius->setValue(2500);
    EXPECT_EQ(pts[2].radius, 2500);
    name->setText("Hill\xc3\xbc");
    // setText() does not emit editingFinished, so the signal is raised by hand to stand for
    // leaving the field.
    emit name->editingFinished();
    EXPECT_EQ(pts[2].name, "Hill\xc3\xbc");
    EXPECT_EQ(p.tree()->topLevelItem(2)->text(1), QString::fromUtf8("Hill\xc3\xbc"));
    // The row carries a point too, which must show the edited radius just as the task does.
    EXPECT_EQ(static_cast<TaskPointItem*>(p.tree()->topLevelItem(2))->point().radius, 2500);
    EXPECT_EQ(p.item->text(0), QString::fromUtf8("1 - 2 - Hill\xc3\xbc - 4"));
    // Four zone changes, one radius and one name.
    EXPECT_EQ(updates.count(), 6);
    // The same name again changes nothing.
    emit name->editingFinished();
    EXPECT_EQ(updates.count(), 6);
    // Other points are untouched.
    EXPECT_EQ(pts[1].radius, 500);
    EXPECT_EQ(pts[1].name, "2");
}

TEST(TaskEditor, StartAltitudeInDisplayUnits)
{
    bool app = (launcherApplication(), true);
    ASSERT_TRUE(app);
    Units imperial(1);
    TaskDialog dialog;
    QSpinBox* altitude = child<QSpinBox>(dialog, "start_gate_alt_");
    dialog.setStartGateAltitude(1000);
    // 1000 m is 3280.84 ft, and the box shows the whole feet, cut off rather than rounded.
    EXPECT_EQ(altitude->value(), 3280);
    EXPECT_EQ(altitude->suffix(), " ft");
    EXPECT_DOUBLE_EQ(dialog.getStartGateAltitude(), 1000); // not the 999.744 m of 3280 ft

    displayUnits = 0;
    // The dialog is told after the global has changed; the metres it keeps stay at 1000 while the
    // number and suffix are redone.
    dialog.unitsChanged(0);
    EXPECT_EQ(altitude->value(), 1000);
    EXPECT_EQ(altitude->suffix(), " m");
    EXPECT_DOUBLE_EQ(dialog.getStartGateAltitude(), 1000);
    displayUnits = 1;
    dialog.unitsChanged(1);
    EXPECT_EQ(altitude->value(), 3280);
    // Differs from the 3280 shown, so the box reports a change and the exact 1000 m gives way to
    // 3277 ft, or 998.8296 m.
    altitude->setValue(3277); // typed: read in feet
    EXPECT_NEAR(dialog.getStartGateAltitude(), 3277 * 0.3048, 1e-9);
    displayUnits = 0;
    // No unitsChanged call here: setting the altitude must itself pick up the new unit and suffix.
    // 1234.9 is cut to 1234.
    dialog.setStartGateAltitude(1234.9);
    EXPECT_EQ(altitude->value(), 1234);
    EXPECT_EQ(altitude->suffix(), " m");
}

TEST(TaskEditor, StartTimeAndOpenStart)
{
    bool app = (launcherApplication(), true);
    ASSERT_TRUE(app);
    TaskDialog dialog;
    QCheckBox* open = child<QCheckBox>(dialog, "open_start_");
    QTimeEdit* time = child<QTimeEdit>(dialog, "start_gate_time_");
    EXPECT_TRUE(open->isChecked());
    EXPECT_FALSE(time->isEnabled());
    // -1 stands for no gate time and is returned as long as the start is open.
    EXPECT_EQ(dialog.getStartGateOpenTime(), -1);

    dialog.setOpenStart(false);
    EXPECT_TRUE(time->isEnabled());
    time->setTime(QTime(13, 30, 0));
    // Seconds since midnight: 13 * 3600 + 30 * 60 = 48600.
    EXPECT_EQ(dialog.getStartGateOpenTime(), 48600);

    time->setTime(QTime(9, 0, 0));
    dialog.setStartGateTime(48600);
    EXPECT_EQ(time->time(), QTime(13, 30, 0));
    EXPECT_FALSE(open->isChecked());
    dialog.setOpenStart(true);
    dialog.setStartGateTime(36000);
    EXPECT_TRUE(open->isChecked()); // left as it was
    EXPECT_EQ(time->time(), QTime(10, 0, 0));

    dialog.setOpenStart(false);
    // Zero and negative times mean no gate and switch the open start on, so midnight cannot be set
    // as a gate time this way.
    dialog.setStartGateTime(0);
    EXPECT_TRUE(open->isChecked());
    EXPECT_EQ(dialog.getStartGateOpenTime(), -1);
    dialog.setOpenStart(false);
    dialog.setStartGateTime(-5);
    EXPECT_TRUE(open->isChecked());

    EXPECT_FALSE(dialog.isRegattaStart());
    dialog.setRegattaStart(true);
    EXPECT_TRUE(child<QCheckBox>(dialog, "regatta_start_")->isChecked());
    EXPECT_TRUE(dialog.isRegattaStart());
}

TEST(TaskEditor, ButtonsReachTheLocationPage)
{
    Panel p;
    QSignalSpy newTask(&p.dialog, &TaskDialog::newTask);
    QSignalSpy select(&p.dialog, &TaskDialog::selectTask);
    QSignalSpy waypoints(&p.dialog, &TaskDialog::selectWaypoint);
    QSignalSpy edit(&p.dialog, &TaskDialog::taskEditMode);
    child<QPushButton>(p.dialog, "newTaskButton")->click();
    child<QPushButton>(p.dialog, "loadTaskButton")->click();
    child<QPushButton>(p.dialog, "wptListButton")->click();
    EXPECT_EQ(newTask.count(), 1);
    EXPECT_EQ(select.count(), 1);
    EXPECT_EQ(waypoints.count(), 1);

    p.dialog.setEditMode(true);
    // Asking for the mode already in force emits nothing. The four signals come from the first
    // call, the button that leaves the mode, the third call and editFinished().
    p.dialog.setEditMode(true);
    child<QPushButton>(p.dialog, "editTaskButton")->click();
    p.dialog.setEditMode(true);
    p.dialog.editFinished();
    ASSERT_EQ(edit.count(), 4);
    EXPECT_EQ(edit.at(0).at(0).toBool(), true);
    EXPECT_EQ(edit.at(1).at(0).toBool(), false);
    EXPECT_EQ(edit.at(2).at(0).toBool(), true);
    EXPECT_EQ(edit.at(3).at(0).toBool(), false);
}

TEST(TaskEditor, MultiplayerLocksEditingButNotTheTree)
{
    Panel p;
    showActive(p.dialog);
    // The gate time is missing from this list because its state depends on the open start as well
    // as on the lock.
    const char* locked[] = {"newTaskButton", "editTaskButton", "loadTaskButton", "wptListButton", "deleteWpButton",
                            "name_edit_",    "oz_type_",       "oz_radius_",     "regatta_start_", "open_start_",
                            "start_gate_alt_"};
    // Enables the gate time before locking, so that the unlock has an enabled state to return to.
    p.dialog.setOpenStart(false);
    p.dialog.setMultiplayerMode(true);
    for (const char* name : locked)
        EXPECT_FALSE(child<QWidget>(p.dialog, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QWidget>(p.dialog, "start_gate_time_")->isEnabled());
    // The tree stays enabled so that points can still be selected and looked at; dragging is
    // switched off separately.
    EXPECT_TRUE(p.tree()->isEnabled());
    EXPECT_FALSE(p.tree()->dragEnabled());
    // The Delete key cannot get round the disabled Delete button.
    p.select(1);
    p.tree()->setFocus();
    QTest::keyClick(p.tree(), Qt::Key_Delete);
    EXPECT_EQ(p.names().size(), 4u);

    p.dialog.setMultiplayerMode(false);
    for (const char* name : locked)
        EXPECT_TRUE(child<QWidget>(p.dialog, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QWidget>(p.dialog, "start_gate_time_")->isEnabled());
    EXPECT_TRUE(p.tree()->dragEnabled());
    // Unlocked with an open start, the time stays off.
    p.dialog.setOpenStart(true);
    p.dialog.setMultiplayerMode(true);
    p.dialog.setMultiplayerMode(false);
    EXPECT_FALSE(child<QWidget>(p.dialog, "start_gate_time_")->isEnabled());
}

// Counts the presses that reach it, as the map under the panel would.
class PressCounter : public QWidget
{
public:
    // Counts wheel turns as well. Qt passes a mouse or wheel event that a child ignores on to its
    // parent, so one the panel lets through ends up here.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void wheelEvent(QWheelEvent*) override { ++presses; }
};

TEST(TaskEditor, ClicksOnThePanelStayOffTheMap)
{
    bool app = (launcherApplication(), true);
    ASSERT_TRUE(app);
    PressCounter map;
    map.resize(600, 600);
    // Made with new because its parent, map, deletes it.
    auto* panel = new TaskDialog(&map);
    panel->setGeometry(0, 0, 334, 523);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    QWidget* heading = child<QWidget>(*panel, "mainHeadingLabel");
    QTest::mouseClick(heading, Qt::LeftButton);
    // An angle of 120 is one notch of a common mouse wheel.
    QWheelEvent wheel(QPointF(5, 5), heading->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(heading, &wheel);
    EXPECT_EQ(map.presses, 0);
    // Counter-check that the map does count: x = 500 lies right of the panel, which is 334 wide.
    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    EXPECT_EQ(map.presses, 1);
}

TEST(TaskEditor, PanelPicture)
{
    Panel p({point("Airfield", 47.0, 8.0), point("Ridge Nord", 47.3, 8.4), point("Lake\xc3\xa9", 47.1, 8.9),
             point("Airfield", 47.0, 8.0)});
    // The time is set before the start is closed, since a positive time leaves the open start as
    // it was.
    p.dialog.setStartGateTime(48600);
    p.dialog.setOpenStart(false);
    p.dialog.setRegattaStart(true);
    p.select(1);
    child<QComboBox>(p.dialog, "oz_type_")->setCurrentIndex(1);
    p.dialog.resize(334, 523);
    p.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.dialog));
    const QString path = QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-task-panel.png");
    // Checks that the picture could be saved, not how it looks; that is left to whoever opens the
    // file.
    ASSERT_TRUE(p.dialog.grab().save(path));
}

} // namespace
