#include "launcher/setup/TaskDialog.h"

TaskDialog::TaskDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName("TaskDialog");
}

TaskDialog::~TaskDialog() = default;
