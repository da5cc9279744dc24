#include "launcher/settings/ConfigMultiplayerWidget.h"

ConfigMultiplayerWidget::ConfigMultiplayerWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigMultiplayerWidget");
}

ConfigMultiplayerWidget::~ConfigMultiplayerWidget() = default;
