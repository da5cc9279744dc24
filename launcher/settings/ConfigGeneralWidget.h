// The settings page for the general settings. It shows no controls yet and keeps the options
// record as it is.
#pragma once

#include "launcher/settings/ConfigModule.h"

#include <QWidget>

class ConfigGeneralWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigGeneralWidget(QWidget* parent = nullptr);
    ~ConfigGeneralWidget() override;
};
