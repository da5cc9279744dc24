// The tasks of the selected scenery, shared by the location page, the traffic page and the
// flight editor. For now it holds no task: the list and the tasks file come later.
#pragma once

#include <QDialog>

class LocationSelect;
class QListWidgetItem;

class TaskListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TaskListDialog(QWidget* parent = nullptr);
    ~TaskListDialog() override;

    // Writes the scenery's tasks file; true when there was nothing to write.
    bool saveTasks();
    // Reads the scenery's tasks file (none yet).
    void loadTasks(LocationSelect* scenery) { scenery_ = scenery; }
    LocationSelect* scenery() const { return scenery_; }
    // Items of the task list; none until the list exists.
    QListWidgetItem* newTask() { return nullptr; }
    QListWidgetItem* currentTaskItem() const { return nullptr; }
    QListWidgetItem* taskItemById(int) const { return nullptr; }
    void removeTaskItem(QListWidgetItem*) {}

private:
    LocationSelect* scenery_ = nullptr;
};
