// The tree of the waypoint list. A row dragged out of it travels as a small JSON document
// ("id", "name", "lat", "lon", "elev", "comment") under the mime type "application/xml",
// which is what a drop target looks for.
#pragma once

#include <QPoint>
#include <QTreeWidget>

class QMimeData;
class TurnPointItem;

class WaypointListWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit WaypointListWidget(QWidget* parent = nullptr);

    // The drag's payload for a row: Qt's indented JSON text.
    static QByteArray dragPayload(const TurnPointItem& item);
    static constexpr const char* mimeType = "application/xml";

    // Runs the drag and owns the data; tests replace it to see what would be dragged
    // without a drop loop.
    using DragRunner = void (*)(WaypointListWidget& source, QMimeData* data);
    static DragRunner setDragRunner(DragRunner runner);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The view's own drag (of its item model's data) would run before ours and hand the
    // drop target a second, foreign payload: only ours starts.
    void startDrag(Qt::DropActions) override {}

private:
    QPoint pressPosition_;
};
