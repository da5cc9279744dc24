#include "launcher/setup/TaskDialog.h"

TaskDialog::TaskDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName("TaskDialog");
}

TaskDialog::~TaskDialog() = default;

void TaskDialog::setEditMode(bool on)
{
    if (editMode_ == on)
        return;
    editMode_ = on;
    emit taskEditMode(on);
}

void TaskDialog::editTP(int, QString, double, double) {}
void TaskDialog::addTP(int, QString, double, double) {}
void TaskDialog::insertTP(int, QString, double, double) {}
void TaskDialog::removeTP(int) {}
