// The location page's non-modal list of the scenery's waypoints: name and description in
// the file's order, a name filter, a double click that centres the map on a row, and
// "Add to task", which hands the selected row to the task panel through the page.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class TurnPointItem;
class VntWaypoint;
class WaypointListWidget;

class WaypointListDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WaypointListDialog(QWidget* parent = nullptr);

    // One row per waypoint; the filter text stays as it is.
    void setWaypoints(const std::vector<VntWaypoint>& waypoints);
    // The current row when it is a waypoint row, else null.
    TurnPointItem* selectedWaypoint() const;

    WaypointListWidget* list() const { return list_; }
    QLineEdit* filter() const { return filter_; }
    QPushButton* addButton() const { return okButton_; }
    QPushButton* closeButton() const { return cancelButton_; }

signals:
    void zoomToWaypoint(double lat, double lon);
    void selectWaypoint();

public slots:
    void applyFilter(QString filter);
    void itemDoubleClicked(QTreeWidgetItem* item, int column);

private:
    QLabel* heading_ = nullptr;
    QLineEdit* filter_ = nullptr;
    WaypointListWidget* list_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
