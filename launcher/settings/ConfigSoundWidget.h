// The settings page for the sound settings. It shows no controls yet and keeps the options
// record as it is.
#pragma once

#include "launcher/settings/ConfigModule.h"

#include <QWidget>

class ConfigSoundWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigSoundWidget(QWidget* parent = nullptr);
    ~ConfigSoundWidget() override;
};
