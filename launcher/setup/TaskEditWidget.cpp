#include "launcher/setup/TaskEditWidget.h"

#include <QDataStream>
#include <QDebug>
#include <QDropEvent>
#include <QMimeData>

namespace {
const char* const itemModelFormat = "application/x-qabstractitemmodeldatalist";
}

TaskEditWidget::TaskEditWidget(QWidget* parent) : QTreeWidget(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
}

int TaskEditWidget::draggedRow(const QMimeData* data)
{
    if (!data || !data->hasFormat(itemModelFormat))
        return -1;
    QByteArray encoded = data->data(itemModelFormat);
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    int row = -1, column = -1;
    QMap<int, QVariant> roles;
    stream >> row >> column >> roles;
    return stream.status() == QDataStream::Ok ? row : -1;
}

int TaskEditWidget::dropRow(const QPoint& pos) const
{
    if (QTreeWidgetItem* item = itemAt(pos))
        return indexOfTopLevelItem(item);
    // No row under the drop (below the last one): -1, and the point goes to the front.
    return -1;
}

void TaskEditWidget::dropAt(const QMimeData* data, const QPoint& pos)
{
    const int src = draggedRow(data);
    const int dst = dropRow(pos);
    qDebug() << "drop item " << src << " on " << dst;
    emit moveTP(src, dst);
}

void TaskEditWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void TaskEditWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
}

void TaskEditWidget::dropEvent(QDropEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    dropAt(event->mimeData(), event->pos());
    // A copy action keeps the view from removing the dragged rows after the drop; the
    // panel has already rebuilt them in their new order.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
