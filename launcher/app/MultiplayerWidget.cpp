#include "launcher/app/MultiplayerWidget.h"

MultiplayerWidget::MultiplayerWidget(MainWindow* mainWindow, QWidget* parent)
    : QWidget(parent), mainWindow_(mainWindow)
{
    setObjectName("MultiplayerWidget");
}

MultiplayerWidget::~MultiplayerWidget() = default;

int MultiplayerWidget::serverFlags() const
{
    // 8 and 16 are always set; the server takes the value as it is.
    int flags = 8 | 16;
    if (!useTask_)
        flags |= 4;
    if (allowThermalCheat_)
        flags |= 1;
    if (allowVisualTracks_)
        flags |= 2;
    return flags;
}

void MultiplayerWidget::refreshServerList() {}

void MultiplayerWidget::stopServer(const QString&, int) {}
