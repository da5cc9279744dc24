#include "launcher/setup/TaskListDialog.h"

TaskListDialog::TaskListDialog(QWidget* parent) : QDialog(parent) {}

TaskListDialog::~TaskListDialog() = default;

bool TaskListDialog::saveTasks()
{
    return true;
}
