#include "launcher/setup/AircraftDialog.h"

AircraftDialog::AircraftDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName("AircraftDialog");
}

AircraftDialog::~AircraftDialog() = default;

void AircraftDialog::clearAircraftList() {}

void AircraftDialog::loadAircraft() {}

bool AircraftDialog::selectAircraft(const QString&)
{
    return false;
}

bool AircraftDialog::selectFirstAircraft()
{
    return false;
}

AircraftSelect* AircraftDialog::currentAircraft() const
{
    return nullptr;
}

void AircraftDialog::saveAircraftOptions() {}
