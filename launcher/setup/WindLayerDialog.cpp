#include "launcher/setup/WindLayerDialog.h"

WindLayerDialog::WindLayerDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName("WindLayerDialog");
}

WindLayerDialog::~WindLayerDialog() = default;

void WindLayerDialog::addWindLayer(double altitude, double direction, double strength)
{
    WindLayerData layer;
    layer.altitude = altitude;
    layer.direction = direction;
    layer.strength = strength;
    layers_.append(layer);
}
