/*
 * Keeps the tasks of one scenery as rows of a tree and lets the user pick one. The rows are the
 * only store: loading fills them through TaskFile, saving collects the tasks from them again, and
 * searches and new ids walk over them. Loading for a scenery also sets path_, which saveTasks
 * without an argument depends on. OK and Cancel only close the dialog; the choice is the tree's
 * current row, read through currentTaskItem, and nothing is saved unless a caller asks for it.
 */
#include "launcher/setup/TaskListDialog.h"

#include "base/BtkApplicationPaths.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/TaskFile.h"
#include "launcher/setup/TaskListItem.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Set on the dialog and inherited by its child widgets. The adjacent literals join into one
// string, so a rule may run over two of them, as the header's does.
const char* const dialogStyle =
    "QDialog { background-color: black; }"
    "QWidget { color: white; font-family: \"Roboto\"; font-weight: 500; }"
    "QLabel { font-size: 14px; }"
    "QPushButton { color: #cccccc; background-color: #333; border-radius: 4px; padding: 6px; }"
    "QTreeWidget { font-size: 14px; color: #cccccc; background-color: #333333; border-radius: 4px; }"
    "QTreeWidget::item:selected { background-color: #0078bd; }"
    "QHeaderView::section { font-weight: bold; font-size: 12px; color: #cccccc; background-color: black;"
    " border: none; }"
    "QScrollBar:vertical { width: 10px; }";
} // namespace

// Builds the widgets but leaves the column widths alone; fixColumns sets those after each load.
TaskListDialog::TaskListDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("TaskListDialog");
    resize(511, 293);
    setWindowTitle(tr("Select task"));
    setModal(true);
    setStyleSheet(dialogStyle);
    auto* label = new QLabel(tr("Select task"), this);
    label->setObjectName("label");
    tasksList_ = new QTreeWidget(this);
    tasksList_->setObjectName("tasksList");
    tasksList_->setHeaderLabels({tr("Task"), tr("Distance"), tr("Actions")});
    tasksList_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    tasksList_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    tasksList_->setRootIsDecorated(false);
    tasksList_->setItemsExpandable(false);
    tasksList_->setAllColumnsShowFocus(true);
    tasksList_->setWordWrap(true);
    tasksList_->setExpandsOnDoubleClick(false);
    tasksList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Otherwise the "Actions" column would take the spare width that fixColumns gives to the
    // task's name.
    tasksList_->header()->setStretchLastSection(false);
    tasksList_->header()->setMinimumSectionSize(0);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("ok_button_");
    ok->setMinimumWidth(60);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("cancel_button_");
    cancel->setMinimumWidth(60);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(tasksList_, 1, 0);
    layout->addLayout(buttons, 2, 0);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TaskListDialog::~TaskListDialog() = default;

void TaskListDialog::fixColumns()
{
    // The task's name takes what the distance and the "Actions" heading leave, about 340
    // pixels in the dialog's own size, so that no column runs past the list's edge.
    tasksList_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Fixed stops the user from dragging the section, while setColumnWidth below can still set its
    // width.
    tasksList_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    tasksList_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    tasksList_->setColumnWidth(1, 70);
}

void TaskListDialog::loadTasks(LocationSelect* scenery)
{
    scenery_ = scenery;
    // Without a scenery there is no file: the empty path_ turns saveTasks() into a successful
    // no-op.
    if (!scenery) {
        path_.clear();
        tasksList_->clear();
        return;
    }
    const QString folder = QString::fromStdString(Btk::userDir) + "/scenery/" + scenery->name();
    path_ = folder + "/tasks.dat"; // where the tasks belong, made or not: a save elsewhere would lose them
    if (ensureDirectory(folder).isEmpty())
        LauncherPrompts::warning(this, tr("error"),
                                 tr("The folder <tt>%1</tt> cannot be made: the tasks of this scenery cannot be saved.")
                                     .arg(folder));
    // The result is not used here: a scenery whose file cannot be read simply shows an empty list.
    loadTasks(path_);
}

// Leaves path_ alone, so after loading some other file saveTasks() still writes to the scenery's
// own. Clearing the tree deletes the old items, and item pointers handed out earlier must not be
// used afterwards.
bool TaskListDialog::loadTasks(const QString& path)
{
    tasksList_->clear();
    std::vector<BtkRefPtr<Task>> tasks;
    const bool read = TaskFile::read(path.toStdString(), tasks);
    for (const BtkRefPtr<Task>& task : tasks)
        new TaskListItem(tasksList_, task->points, task->id);
    fixColumns();
    return read;
}

// Having no path counts as success, since there is nothing to store; false means that a write
// failed.
bool TaskListDialog::saveTasks()
{
    return path_.isEmpty() || saveTasks(path_);
}

bool TaskListDialog::saveTasks(const QString& path)
{
    std::vector<BtkRefPtr<Task>> tasks;
    // Row order becomes file order, and so the order of the rows after the next load.
    for (int row = 0; row < tasksList_->topLevelItemCount(); ++row)
        if (TaskListItem* item = itemAt(row))
            tasks.emplace_back(item->task());
    return TaskFile::write(path.toStdString(), tasks);
}

// Null for a row out of range and for a row that is not a TaskListItem; callers check for it.
TaskListItem* TaskListDialog::itemAt(int row) const
{
    return dynamic_cast<TaskListItem*>(tasksList_->topLevelItem(row));
}

// The new row becomes the current one, so currentTaskItem returns it at once. It has no points
// yet, and TaskFile leaves it out of the file until it gets some.
TaskListItem* TaskListDialog::newTask()
{
    const int id = nextTaskId();
    auto* item = new TaskListItem(tasksList_, {}, id);
    tasksList_->setCurrentItem(item);
    qDebug().nospace() << "newTask(): ID = " << id;
    return item;
}

// Returns the first listed task with the same points in the same order, or appends a new one. Only
// an appended task becomes the current row; a match leaves the selection as it was.
Task* TaskListDialog::findOrAddTask(const std::vector<VntTaskPoint>& points)
{
    Task wanted(points, -1);
    // Tasks read from a file had their sector angles computed, so the wanted points get theirs
    // before equals compares the two.
    wanted.calcSectorAngles();
    for (int row = 0; row < tasksList_->topLevelItemCount(); ++row) {
        TaskListItem* item = itemAt(row);
        if (!item || item->task()->points.size() != wanted.points.size())
            continue;
        bool same = true;
        for (size_t i = 0; same && i < wanted.points.size(); ++i)
            same = item->task()->points[i].equals(wanted.points[i]);
        if (same)
            return item->task();
    }
    auto* item = new TaskListItem(tasksList_, points, nextTaskId());
    tasksList_->setCurrentItem(item);
    return item->task();
}

// One above the highest id in the list: ids 3 and 7 give 8, an empty list gives 1. Gaps are not
// filled, but once the task with the highest id is removed, its number can be given out again.
int TaskListDialog::nextTaskId() const
{
    int highest = 0;
    for (int row = 0; row < tasksList_->topLevelItemCount(); ++row)
        if (TaskListItem* item = itemAt(row))
            highest = std::max(highest, item->task()->id);
    return highest + 1;
}

TaskListItem* TaskListDialog::currentTaskItem() const
{
    return dynamic_cast<TaskListItem*>(tasksList_->currentItem());
}

// Loading does not check that ids are unique; of several tasks with the same id, the topmost row
// is returned.
TaskListItem* TaskListDialog::taskItemById(int id) const
{
    for (int row = 0; row < tasksList_->topLevelItemCount(); ++row)
        if (TaskListItem* item = itemAt(row); item && item->task()->id == id)
            return item;
    return nullptr;
}

// An unknown id leaves the current row unchanged.
void TaskListDialog::selectTaskById(int id)
{
    if (TaskListItem* item = taskItemById(id))
        tasksList_->setCurrentItem(item);
}

void TaskListDialog::removeTaskItem(TaskListItem* item)
{
    // The index is -1 for null and for an item that is not a top-level row of this tree, and then
    // nothing is deleted.
    const int row = tasksList_->indexOfTopLevelItem(item);
    // takeTopLevelItem only detaches the row and passes its ownership to the caller, hence the
    // delete. Whoever still holds the item must let go of it before this call.
    if (row >= 0)
        delete tasksList_->takeTopLevelItem(row);
}
