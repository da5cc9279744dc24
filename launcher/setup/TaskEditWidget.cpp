#include "launcher/setup/TaskEditWidget.h"

#include <QCursor>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QLoggingCategory>
#include <QMimeData>

#include <algorithm>

namespace {
const char* const itemModelFormat = "application/x-qabstractitemmodeldatalist";
// The drop's debug line stays quiet unless QT_LOGGING_RULES="ventora.taskedit.debug=true".
Q_LOGGING_CATEGORY(taskEditLog, "ventora.taskedit", QtInfoMsg)
} // namespace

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
    qCDebug(taskEditLog, "drop item %d on %d", src, dst);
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
    event->acceptProposedAction();
}

void TaskEditWidget::startDrag(Qt::DropActions)
{
    QList<QTreeWidgetItem*> rows = selectedItems();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const QTreeWidgetItem* row) { return !(row->flags() & Qt::ItemIsDragEnabled); }),
               rows.end());
    if (rows.isEmpty())
        return;
    QModelIndexList indexes;
    for (QTreeWidgetItem* row : rows)
        for (int column = 0; column < columnCount(); ++column)
            indexes << indexFromItem(row, column);
    QMimeData* data = model()->mimeData(indexes);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualItemRect(rows.first());
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    // The base view removes the selected rows when the drag ends as a move, and a move is
    // all an internal drag can end as, also when another program took the drop. Rows change
    // only through the panel's moveTP, so what the drag returns is no business of the tree.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}
