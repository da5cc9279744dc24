// The task panel of the location page: the shown task and the race start settings. Holds
// the start settings only until the panel's controls arrive.
#pragma once

#include <QWidget>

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

private:
    bool regattaStart_ = false;
    bool openStart_ = true;
    double startGateAltitudeM_ = 1000;
    int startGateTime_ = 0;
    bool multiplayerMode_ = false;
};
