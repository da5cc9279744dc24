#include "launcher/setup/WeatherDialog.h"

#include "launcher/setup/WindLayerDialog.h"

WeatherDialog::WeatherDialog(QWidget* parent) : QWidget(parent), windLayers_(new WindLayerDialog(this))
{
    setObjectName("WeatherDialog");
    windLayers_->hide();
}

WeatherDialog::~WeatherDialog() = default;
