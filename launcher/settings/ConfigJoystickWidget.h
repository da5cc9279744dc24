// The settings page for the joystick set-up. It shows no controls yet and keeps the options
// record as it is.
#pragma once

#include "launcher/settings/ConfigModule.h"

#include <QWidget>

class ConfigJoystickWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    ConfigJoystickWidget(QWidget* parent, QWidget* mainWindow);
    ~ConfigJoystickWidget() override;

private:
    QWidget* mainWindow_; // owns the message boxes of the page
};
