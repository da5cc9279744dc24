#include "launcher/settings/ConfigNMEAWidget.h"

ConfigNMEAWidget::ConfigNMEAWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigNMEAWidget");
}

ConfigNMEAWidget::~ConfigNMEAWidget() = default;
