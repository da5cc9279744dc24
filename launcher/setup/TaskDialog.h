// The task panel of the location page: the shown task and the race start settings. Holds
// the start settings and the shown task item only until the panel's controls arrive.
#pragma once

#include <QWidget>

class TaskListItem;
class Task;

class TaskDialog : public QWidget
{
    Q_OBJECT
public:
    explicit TaskDialog(QWidget* parent = nullptr);
    ~TaskDialog() override;

    void setRegattaStart(bool on) { regattaStart_ = on; }
    bool isRegattaStart() const { return regattaStart_; }
    void setOpenStart(bool on) { openStart_ = on; }
    void setStartGateAltitude(double metres) { startGateAltitudeM_ = metres; }
    double getStartGateAltitude() const { return startGateAltitudeM_; }
    void setStartGateTime(int secondsOfDay) { startGateTime_ = secondsOfDay; }
    // Seconds since midnight, -1 for an open start.
    int getStartGateOpenTime() const { return openStart_ ? -1 : startGateTime_; }
    // The shown task, or null.
    Task* getTask() const { return nullptr; }
    void setMultiplayerMode(bool on) { multiplayerMode_ = on; }
    bool multiplayerMode() const { return multiplayerMode_; }

    // The task list's item whose task the panel shows, or null.
    void setTaskItem(TaskListItem* item) { taskItem_ = item; }
    TaskListItem* taskItem() const { return taskItem_; }
    void clearTask() { taskItem_ = nullptr; }
    // Checks or unchecks the edit button; its change comes back as taskEditMode().
    void setEditMode(bool on);
    bool editMode() const { return editMode_; }
    void editFinished() { setEditMode(false); }
    void unitsChanged(int units) { units_ = units; }

signals:
    void selectTask();
    void selectWaypoint();
    void newTask();
    void taskEditMode(bool on);
    void taskUpdated();

public slots:
    void editTP(int index, QString name, double lat, double lon);
    void addTP(int index, QString name, double lat, double lon);
    void insertTP(int index, QString name, double lat, double lon);
    void removeTP(int index);

private:
    bool regattaStart_ = false;
    bool openStart_ = true;
    double startGateAltitudeM_ = 1000;
    int startGateTime_ = 0;
    bool multiplayerMode_ = false;
    bool editMode_ = false;
    int units_ = 0;
    TaskListItem* taskItem_ = nullptr;
};
