/*
 * Starts a drag of a waypoint row from mouse events instead of the view's own drag. A left press
 * stores its position, and a move far enough from it packs the pressed row as JSON and passes it
 * to dragRunner, which all lists share.
 */
#include "launcher/setup/WaypointListWidget.h"

#include "launcher/setup/TurnPointItem.h"

#include <QApplication>
#include <QDebug>
#include <QDrag>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>

namespace {

void runDrag(WaypointListWidget& source, QMimeData* data)
{
    // Takes over the data; exec returns once the drag has ended.
    auto* drag = new QDrag(&source);
    drag->setMimeData(data);
    qDebug() << "start drag";
    drag->exec(Qt::CopyAction);
    qDebug() << "finish drag";
}

WaypointListWidget::DragRunner dragRunner = runDrag;

} // namespace

WaypointListWidget::WaypointListWidget(QWidget* parent) : QTreeWidget(parent) {}

WaypointListWidget::DragRunner WaypointListWidget::setDragRunner(DragRunner runner)
{
    DragRunner previous = dragRunner;
    // Null restores the real drag, so dragRunner can be called without a check.
    dragRunner = runner ? runner : runDrag;
    return previous;
}

QByteArray WaypointListWidget::dragPayload(const TurnPointItem& item)
{
    QJsonObject object;
    object["id"] = item.index;
    object["name"] = item.name;
    object["lat"] = item.lat;
    object["lon"] = item.lon;
    object["elev"] = item.elevation;
    object["comment"] = item.description;
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

void WaypointListWidget::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        pressPosition_ = event->pos();
}

void WaypointListWidget::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidget::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Keeps a slightly shaky click from becoming a drag.
    if ((event->pos() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Looks up the press position, because the pointer may already be over another row.
    QTreeWidgetItem* row = itemAt(pressPosition_);
    if (!row || row->type() != TurnPointItem::itemType)
        return;
    auto* data = new QMimeData;
    data->setData(mimeType, dragPayload(*static_cast<TurnPointItem*>(row)));
    dragRunner(*this, data);
}
