#include "launcher/setup/AirportDialog.h"

AirportDialog::AirportDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName("AirportDialog");
}

AirportDialog::~AirportDialog() = default;

bool AirportDialog::selectAirport(const QString&)
{
    return false;
}

bool AirportDialog::selectRWY(const QString&)
{
    return false;
}
