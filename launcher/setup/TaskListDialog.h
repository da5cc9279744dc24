// The "Select task" dialog: the tasks of the current scenery, read from and written to its
// "tasks.dat". Shared by the location page, the traffic page and the flight editor.
#pragma once

#include "navdata/VntTaskPoint.h"

#include <QDialog>
#include <QString>

#include <vector>

class LocationSelect;
class QTreeWidget;
class Task;
class TaskListItem;

class TaskListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TaskListDialog(QWidget* parent = nullptr);
    ~TaskListDialog() override;

    // The scenery's file in the user's folder; none (an empty list) without a scenery.
    void loadTasks(LocationSelect* scenery);
    bool loadTasks(const QString& path);
    // The remembered file; true when there is none to write.
    bool saveTasks();
    bool saveTasks(const QString& path);
    const QString& tasksPath() const { return path_; }
    LocationSelect* scenery() const { return scenery_; }

    TaskListItem* newTask();
    // The listed task with these points, else a new one numbered nextTaskId.
    Task* findOrAddTask(const std::vector<VntTaskPoint>& points);
    int nextTaskId() const;
    TaskListItem* currentTaskItem() const;
    TaskListItem* taskItemById(int id) const;
    void selectTaskById(int id);
    void removeTaskItem(TaskListItem* item);
    QTreeWidget* tasksList() const { return tasksList_; }

private:
    TaskListItem* itemAt(int row) const;
    void fixColumns();

    QTreeWidget* tasksList_;
    QString path_;
    LocationSelect* scenery_ = nullptr;
};
