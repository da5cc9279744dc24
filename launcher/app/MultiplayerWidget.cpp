#include "launcher/app/MultiplayerWidget.h"

MultiplayerWidget::MultiplayerWidget(MainWindow* mainWindow, QWidget* parent)
    : QWidget(parent), mainWindow_(mainWindow)
{
    setObjectName("MultiplayerWidget");
}

MultiplayerWidget::~MultiplayerWidget() = default;

void MultiplayerWidget::refreshServerList() {}

void MultiplayerWidget::stopServer(const QString&, int) {}
