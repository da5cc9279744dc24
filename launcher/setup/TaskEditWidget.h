// The task panel's turn point tree. Rows are reordered by dragging inside the tree: a drop
// asks the panel to move the point (moveTP) and the panel rebuilds the rows; the tree never
// moves a row itself. Drags from other widgets are refused.
#pragma once

#include <QTreeWidget>

class QMimeData;

class TaskEditWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TaskEditWidget(QWidget* parent = nullptr);

    // First dragged row in item-model drag data; -1 when there is none.
    static int draggedRow(const QMimeData* data);
    // Row a point dropped at `pos` (viewport coordinates) lands after: the row under it, or
    // the last row below the rows, so such a drop moves the point to the end; -1 when empty.
    int dropRow(const QPoint& pos) const;
    // What a drop of `data` at `pos` does: emits moveTP(dragged row, drop row).
    void dropAt(const QMimeData* data, const QPoint& pos);

signals:
    void moveTP(int src_id, int dst_id);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};
