// The settings page for the graphics settings. It shows no controls yet and keeps the options
// record as it is.
#pragma once

#include "launcher/settings/ConfigModule.h"

#include <QWidget>

class ConfigGraphicsWidget : public QWidget, public ConfigModule
{
    Q_OBJECT
public:
    explicit ConfigGraphicsWidget(QWidget* parent = nullptr);
    ~ConfigGraphicsWidget() override;
};
