// The settings page for the multiplayer settings. It shows no controls yet and keeps the options
// record as it is.
#pragma once

#include "launcher/settings/ConfigModule.h"

#include <QWidget>

class ConfigMultiplayerWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigMultiplayerWidget(QWidget* parent = nullptr);
    ~ConfigMultiplayerWidget() override;
};
