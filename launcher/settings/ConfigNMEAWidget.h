// The settings page for the NMEA output settings. It shows no controls yet and keeps the options
// record as it is.
#pragma once

#include "launcher/settings/ConfigModule.h"

#include <QWidget>

class ConfigNMEAWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigNMEAWidget(QWidget* parent = nullptr);
    ~ConfigNMEAWidget() override;
};
