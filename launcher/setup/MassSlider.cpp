/*
 * Writes the slider's value into the load station it points to, which must outlive the slider.
 */
#include "launcher/setup/MassSlider.h"

#include "launcher/setup/LoadStation.h"

MassSlider::MassSlider(LoadStation* station, QWidget* parent) : QSlider(Qt::Horizontal, parent), station_(station)
{
}

void MassSlider::setLevel(int value)
{
    if (station_)
        station_->level = value;
}
