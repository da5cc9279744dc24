// The thin bar over the top of the location page's map: the Airfield and Task toggles
// (at most one checked) and the two zoom buttons. It only emits signals; the page wires
// them to its panels and the map.
#pragma once

#include <QFrame>

class QPushButton;
class QToolButton;

class MapMenuBar : public QFrame
{
    Q_OBJECT
public:
    explicit MapMenuBar(QWidget* parent = nullptr);
    ~MapMenuBar() override;

signals:
    void airportButtonChecked(bool checked);
    void taskButtonChecked(bool checked);
    void zoomIn();
    void zoomOut();

public slots:
    void handleAirportButton(bool checked);
    void handleTaskButton(bool checked);
    void handleZoomInButton();
    void handleZoomOutButton();

private:
    QPushButton* apt_button_ = nullptr;
    QPushButton* task_button_ = nullptr;
    QToolButton* zoom_in_button_ = nullptr;
    QToolButton* zoom_out_button_ = nullptr;
};
