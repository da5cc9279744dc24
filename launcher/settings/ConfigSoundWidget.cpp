#include "launcher/settings/ConfigSoundWidget.h"

ConfigSoundWidget::ConfigSoundWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigSoundWidget");
}

ConfigSoundWidget::~ConfigSoundWidget() = default;
