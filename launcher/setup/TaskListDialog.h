// The tasks of the selected scenery, shared by the location page, the traffic page and the
// flight editor. For now it holds no task: the list and the tasks file come later.
#pragma once

#include <QDialog>

class TaskListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TaskListDialog(QWidget* parent = nullptr);
    ~TaskListDialog() override;

    // Writes the scenery's tasks file; true when there was nothing to write.
    bool saveTasks();
};
