/*
 * Exercises the task list dialog without showing it: numbering and selecting tasks, finding an
 * equal task before adding one, and loading and saving the tasks of a scenery. Tests put
 * TaskListItem rows straight into the dialog's tree and then ask the dialog about them. For the
 * file tests a LocationSelect names the scenery; loadTasks with it sets the path that saveTasks
 * later writes to, so it has to come first.
 */
#include "LauncherTestSupport.h"

#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/TaskListItem.h"

#include <QFileInfo>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

VntTaskPoint point(const std::string& name, double lat, double lon)
{
    VntTaskPoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    return p;
}

// Members are built in the order they are declared, and this order matters: Qt needs its
// application object before the first widget, and the folders exist before the dialog is made.
struct ListFixture
{
    bool applicationMade = (launcherApplication(), true);
    LauncherFolders folders;
    TaskListDialog list;
};

// The next id is the highest one plus one, not the last one or the count: with 3, 7 and 5 listed
// it is 8. An empty list starts at 1. Selecting an id that is not listed leaves the current row as
// it was.
TEST(TaskList, IdsNumberFromTheHighest)
{
    ListFixture f;
    EXPECT_EQ(f.list.nextTaskId(), 1);
    new TaskListItem(f.list.tasksList(), {point("A", 47, 8)}, 3);
    new TaskListItem(f.list.tasksList(), {point("B", 47, 8)}, 7);
    new TaskListItem(f.list.tasksList(), {point("C", 47, 8)}, 5);
    EXPECT_EQ(f.list.nextTaskId(), 8);
    TaskListItem* fresh = f.list.newTask();
    EXPECT_EQ(fresh->task()->id, 8);
    EXPECT_EQ(f.list.currentTaskItem(), fresh);
    EXPECT_EQ(fresh->text(0), "(Empty task)");
    EXPECT_EQ(fresh->text(1), "0.0km");
    EXPECT_EQ(f.list.taskItemById(5)->task()->points[0].name, "C");
    EXPECT_EQ(f.list.taskItemById(4), nullptr);
    f.list.selectTaskById(7);
    EXPECT_EQ(f.list.currentTaskItem()->task()->id, 7);
    f.list.selectTaskById(99);
    EXPECT_EQ(f.list.currentTaskItem()->task()->id, 7);
}

// Two tasks are equal when their points and zones agree. The angle of a point that orients itself
// is left out, because it follows from the legs and may be outdated in a file.
TEST(TaskList, FindOrAddReusesAnEqualTaskWhateverItsStoredAngle)
{
    ListFixture f;
    const std::vector<VntTaskPoint> points = {point("S", 47, 8), point("T", 47.3, 8.4), point("F", 47, 8.8)};
    auto* listed = new TaskListItem(f.list.tasksList(), points, 3);
    listed->task()->points[1].angle1 += 40; // stale angle from an older file
    EXPECT_EQ(f.list.findOrAddTask(points), listed->task());
    EXPECT_EQ(f.list.tasksList()->topLevelItemCount(), 1);

    std::vector<VntTaskPoint> moved = points;
    moved[2].lat += 2e-5; // beyond the 1e-5 degrees that count as one place
    // No listed task matches, so a new one is added with id 3 + 1 = 4 and becomes the current row.
    Task* added = f.list.findOrAddTask(moved);
    EXPECT_NE(added, listed->task());
    EXPECT_EQ(added->id, 4);
    EXPECT_EQ(f.list.currentTaskItem()->task(), added);
    EXPECT_EQ(f.list.tasksList()->topLevelItemCount(), 2);

    std::vector<VntTaskPoint> radius = points;
    radius[1].radius += 1e-7;
    EXPECT_EQ(f.list.findOrAddTask(radius), listed->task()) << "radii 1e-7 m apart are one zone";

    std::vector<VntTaskPoint> fixed = points;
    fixed[1].autoOrient = 0;
    EXPECT_NE(f.list.findOrAddTask(fixed), listed->task()) << "a fixed sector is another zone";
}

// The scenery lies in the data folder, yet its tasks are kept under the same name in the user
// folder. A scenery without a tasks file gives an empty list.
TEST(TaskList, SceneryFileRoundTripDropsEmptyTasks)
{
    ListFixture f;
    f.folders.addScenery("alps");
    QListWidget bar;
    auto* scenery = new LocationSelect(&bar);
    scenery->init("alps", QString::fromStdString(f.folders.data + "/scenery/alps"));
    f.list.loadTasks(scenery);
    EXPECT_EQ(f.list.tasksPath(), QString::fromStdString(f.folders.user + "/scenery/alps/tasks.dat"));
    EXPECT_EQ(f.list.tasksList()->topLevelItemCount(), 0);

    new TaskListItem(f.list.tasksList(), {point("Zürich", 47.4, 8.5), point("Bern", 46.9, 7.4)}, 2);
    f.list.newTask(); // never filled
    // The row from newTask has no points and is not written, so only task 2 comes back after the
    // reload.
    ASSERT_TRUE(f.list.saveTasks());
    f.list.loadTasks(scenery);
    ASSERT_EQ(f.list.tasksList()->topLevelItemCount(), 1);
    const QTreeWidgetItem* item = f.list.tasksList()->topLevelItem(0);
    EXPECT_EQ(item->text(0), QString::fromUtf8("Zürich - Bern"));
    EXPECT_TRUE(item->text(1).endsWith("km"));
    EXPECT_EQ(f.list.tasksList()->columnWidth(1), 70);

    f.list.removeTaskItem(f.list.taskItemById(2));
    EXPECT_EQ(f.list.tasksList()->topLevelItemCount(), 0);
    f.list.loadTasks(nullptr);
    EXPECT_TRUE(f.list.saveTasks()) << "no scenery: nothing to write";
}

// A scenery folder in the user folder that cannot be made: the tasks keep their own path,
// so saving fails and says so; nothing is written at the filesystem's root.
TEST(TaskList, ASceneryFolderThatCannotBeMadeKeepsTheTasksPath)
{
    ListFixture f;
    RecordingPrompts prompts;
    f.folders.addScenery("alps");
    // A plain file takes the name of the folder, so no directory can be created below it.
    f.folders.root.write("user/scenery", "a file where the folder should be");
    QListWidget bar;
    auto* scenery = new LocationSelect(&bar);
    scenery->init("alps", QString::fromStdString(f.folders.data + "/scenery/alps"));
    f.list.loadTasks(scenery);
    EXPECT_EQ(f.list.tasksPath(), QString::fromStdString(f.folders.user + "/scenery/alps/tasks.dat"));
    // The user is told once, while loading; the path must stay complete all the same, because a
    // path cut down to "/tasks.dat" would point at the root.
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_TRUE(prompts.prompts[0].text.contains("cannot be made")) << prompts.prompts[0].text.toStdString();
    new TaskListItem(f.list.tasksList(), {point("Zürich", 47.4, 8.5), point("Bern", 46.9, 7.4)}, 2);
    EXPECT_FALSE(f.list.saveTasks());
    EXPECT_FALSE(QFileInfo::exists("/tasks.dat"));
}

} // namespace
