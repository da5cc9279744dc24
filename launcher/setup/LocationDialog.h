// The location page: the installed sceneries, the airfield and start panel, the task panel
// and the terrain map. For now it lists no scenery; its two panels already hold values.
#pragma once

#include <QString>
#include <QWidget>

class AirportDialog;
class LocationSelect;
class TaskDialog;
class TaskListDialog;

class LocationDialog : public QWidget
{
    Q_OBJECT
public:
    explicit LocationDialog(TaskListDialog* taskList, QWidget* parent = nullptr);
    ~LocationDialog() override;

    void clearSceneryList();
    void loadSceneries();
    // Matches a folder path first, then a folder name; false when none matches.
    bool selectScenery(const QString& pathOrName);
    bool selectFirstScenery();
    // The selected scenery, or null.
    LocationSelect* currentScenery() const;
    void setTaskById(int id);
    void saveTasks();
    // displayUnits changed: passed on to the airfield and task panels.
    void unitsChanged();
    void setMultiplayerMode(bool on);
    bool multiplayerMode() const { return multiplayerMode_; }

    AirportDialog* airportDialog() const { return airport_; }
    TaskDialog* taskDialog() const { return task_; }
    TaskListDialog* taskListDialog() const { return taskList_; }

private:
    TaskListDialog* taskList_;
    AirportDialog* airport_;
    TaskDialog* task_;
    bool multiplayerMode_ = false;
};
