#include "launcher/setup/FlightsDialog.h"

FlightsDialog::FlightsDialog(TaskListDialog* taskList, QWidget* parent) : QWidget(parent), taskList_(taskList)
{
    setObjectName("FlightsDialog");
}

FlightsDialog::~FlightsDialog() = default;

void FlightsDialog::writeFlights(QTextStream&) const {}

void FlightsDialog::setMultiplayerMode(bool on)
{
    multiplayerMode_ = on;
    if (on)
        flights_.clear(); // the server decides the traffic
}
