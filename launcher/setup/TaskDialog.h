// The task panel over the location page's map: the turn points of the shown task with their
// legs and the total, the selected point's name and zone, and the race start settings.
// Edits go straight into the shown list item's task. The start altitude is passed in m and
// shown in whole display units (truncated); the zone radius is always in m.
#pragma once

#include "navdata/VntTaskPoint.h"

#include <QFrame>
#include <QMetaType>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidgetItem;
class Task;
class TaskEditWidget;
class TaskListItem;

Q_DECLARE_METATYPE(VntTaskPoint)

class TaskDialog : public QFrame
{
    Q_OBJECT
public:
    explicit TaskDialog(QWidget* parent = nullptr);
    ~TaskDialog() override;

    // Shows the item's task; nothing for a null item or one without a task.
    void setTaskItem(TaskListItem* item);
    // Forgets the shown item; the tree empties.
    void clearTask();
    TaskListItem* taskItem() const { return taskItem_; }
    // The shown task, or null.
    Task* getTask() const;
    // Checks or unchecks the edit button; its change comes back as taskEditMode().
    void setEditMode(bool on);

    double getStartGateAltitude() const; // m
    void setStartGateAltitude(double metres);
    // Seconds since midnight, -1 for an open start.
    int getStartGateOpenTime() const;
    // Shows midnight plus `seconds` (within one day); 0 or less checks "Open".
    void setStartGateTime(int seconds);
    void setOpenStart(bool on);
    bool isRegattaStart() const;
    void setRegattaStart(bool on);
    // Locks the task and race controls while a server dictates them.
    void setMultiplayerMode(bool on);

signals:
    void newTask();
    void selectTask();
    void selectWaypoint();
    void taskEditMode(bool on);
    // After every rebuild and every change of the selected point.
    void taskUpdated();
    void setCurrentTP(VntTaskPoint tp);

public slots:
    void addTP(int id, QString name, double lat, double lon);
    // Inserts after the point at `id` (the first point of the clicked leg).
    void insertTP(int id, QString name, double lat, double lon);
    // Replaces the point at `id` by a fresh 500 m cylinder at the new place.
    void editTP(int id, QString name, double lat, double lon);
    // Moves the point at `src_id` right after the point at `dst_id`; -1 puts it first.
    void moveTP(int src_id, int dst_id);
    void deleteSelectedTP();
    void removeTP(int id);
    void currentTPChanged(QTreeWidgetItem* curr, QTreeWidgetItem* prev);
    void ozRadiusChanged(int radius);
    void ozTypeChanged(int index);
    void tpNameChanged();
    void editFinished();
    void unitsChanged(int units);

protected:
    // Clicks and wheel turns on the panel stay here and never reach the map beneath.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void buildForm();
    void updateTPList();
    // Sector angles again and the list item's name and distance.
    void taskChanged();
    // Writes the current point back into the task and its row.
    void applyCurrentTP();
    VntTaskPoint newPoint(int id, const QString& name, double lat, double lon) const;
    bool hasTask() const;

    TaskListItem* taskItem_ = nullptr;
    VntTaskPoint currentTP_;
    bool multiplayerMode_ = false;

    QLabel* mainHeadingLabel = nullptr;
    QPushButton* newTaskButton = nullptr;
    QPushButton* editTaskButton = nullptr;
    QPushButton* loadTaskButton = nullptr;
    QPushButton* wptListButton = nullptr;
    QPushButton* deleteWpButton = nullptr;
    TaskEditWidget* taskPointsList = nullptr;
    QLineEdit* tot_distance_w_ = nullptr;
    QLineEdit* name_edit_ = nullptr;
    QComboBox* oz_type_ = nullptr;
    QSpinBox* oz_radius_ = nullptr;
    QSpinBox* start_gate_alt_ = nullptr;
    QTimeEdit* start_gate_time_ = nullptr;
    QCheckBox* open_start_ = nullptr;
    QCheckBox* regatta_start_ = nullptr;
    QAction* deleteAction_ = nullptr;
};
