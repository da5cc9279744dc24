#include "launcher/settings/ConfigGraphicsWidget.h"

ConfigGraphicsWidget::ConfigGraphicsWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigGraphicsWidget");
}

ConfigGraphicsWidget::~ConfigGraphicsWidget() = default;
