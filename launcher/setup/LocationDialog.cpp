#include "launcher/setup/LocationDialog.h"

#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskListDialog.h"

LocationDialog::LocationDialog(TaskListDialog* taskList, QWidget* parent)
    : QWidget(parent), taskList_(taskList), airport_(new AirportDialog(this)), task_(new TaskDialog(this))
{
    setObjectName("LocationDialog");
}

LocationDialog::~LocationDialog() = default;

void LocationDialog::clearSceneryList() {}

void LocationDialog::loadSceneries() {}

bool LocationDialog::selectScenery(const QString&)
{
    return false;
}

bool LocationDialog::selectFirstScenery()
{
    return false;
}

LocationSelect* LocationDialog::currentScenery() const
{
    return nullptr;
}

void LocationDialog::setTaskById(int) {}

void LocationDialog::saveTasks()
{
    if (taskList_)
        taskList_->saveTasks();
}

void LocationDialog::unitsChanged() {}

void LocationDialog::setMultiplayerMode(bool on)
{
    multiplayerMode_ = on;
}
