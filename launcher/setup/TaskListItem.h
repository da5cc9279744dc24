// One task in the task list: its name and distance, and the task itself (shared).
#pragma once

#include "base/BtkRefPtr.h"
#include "launcher/setup/Task.h"

#include <QTreeWidgetItem>

#include <vector>

class TaskListItem : public QTreeWidgetItem
{
public:
    // Appended to the tree's top level with a new task holding a copy of the points.
    TaskListItem(QTreeWidget* tree, const std::vector<VntTaskPoint>& points, int id);

    Task* task() const { return task_.get(); }
    void updateName();
    void updateDistance();

private:
    BtkRefPtr<Task> task_;
};
