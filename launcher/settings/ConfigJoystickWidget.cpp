#include "launcher/settings/ConfigJoystickWidget.h"

ConfigJoystickWidget::ConfigJoystickWidget(QWidget* parent, QWidget* mainWindow) : QWidget(parent), mainWindow_(mainWindow)
{
    setObjectName("ConfigJoystickWidget");
}

ConfigJoystickWidget::~ConfigJoystickWidget() = default;
