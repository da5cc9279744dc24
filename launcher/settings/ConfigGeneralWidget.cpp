#include "launcher/settings/ConfigGeneralWidget.h"

ConfigGeneralWidget::ConfigGeneralWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigGeneralWidget");
}

ConfigGeneralWidget::~ConfigGeneralWidget() = default;
