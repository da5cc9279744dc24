// The location page: the installed sceneries in a column on the left, the terrain map of
// the chosen one filling the rest, with the map tool bar on top and the airfield and task
// panels at its right edge. It builds the scenery list from the scenery folders, keeps the
// current scenery, and wires map, tool bar, panels and the task list together.
#pragma once

#include <QString>
#include <QMouseEvent>
#include <QWidget>

class AirportDialog;
class GgTerrainGroup;
class LocationSelect;
class MapGraphicsScene;
class MapMenuBar;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class Task;
class TaskListItem;
class TaskDialog;
class TaskListDialog;
class WaypointListDialog;

class LocationDialog : public QWidget
{
    Q_OBJECT
public:
    explicit LocationDialog(TaskListDialog* taskList, QWidget* parent = nullptr);
    ~LocationDialog() override;

    // The scenery roots of the options' scenery_path (";"-separated; empty means the data
    // folder's "scenery"), each sub-folder a candidate; the first that loads becomes current.
    void loadSceneries();
    void clearSceneryList();
    bool selectFirstScenery();
    // The selected scenery, or null.
    LocationSelect* currentScenery() const { return current_; }
    // The first scenery whose terrain has an area holding the point (bounds included).
    LocationSelect* findSceneryAt(double lat, double lon) const;
    // The task shown on the map, or null.
    Task* currentTask() const;
    void setTaskById(int id);
    // Shows no task: the panel and the map empty.
    void clearTask();
    void saveTasks();
    // While joined to a server the scenery list is locked.
    void setMultiplayerMode(bool on);
    bool multiplayerMode() const { return multiplayerMode_; }
    // displayUnits changed.
    void unitsChanged() { unitsChanged(displayUnitsNow()); }

    MapGraphicsScene* map() const { return map_; }
    MapMenuBar* menuBar() const { return menuBar_; }
    QListWidget* sceneryList() const { return sceneryBar_; }

signals:
    void sceneryChanged(GgTerrainGroup* terrain);

public slots:
    void selectionChanged();
    void nextScenery();
    void prevScenery();
    // Matches a folder path first, then a folder name; false when none matches.
    bool selectScenery(QString sc_path);
    void selectScenery(QListWidgetItem* item);
    void updateFromMap(QMouseEvent* event, double lat, double lon);
    void showAirportDialog(bool shown);
    void showTaskDialog(bool shown);
    void showTaskList();
    void newTask();
    void setTaskEditMode(bool editMode);
    void taskEditFinished();
    void showWaypointList();
    // Appends the waypoint list's selected row to the task; nothing without one.
    void addFromWaypointList();
    void updateAircraftPos(double lat, double lon, double hdg);
    AirportDialog* airportDialog() const { return airport_; }
    TaskDialog* taskDialog() const { return task_; }
    TaskListDialog* taskListDialog() const { return taskList_; }
    WaypointListDialog* waypointListDialog() const { return waypointList_; }
    void recalcLayout();
    void unitsChanged(int units);

private:
    static int displayUnitsNow();
    void buildForm();
    void selectAndMakeCurrent(QListWidgetItem* item);
    void showTask(TaskListItem* taskItem);

    TaskListDialog* taskList_;
    LocationSelect* current_ = nullptr;
    QListWidget* sceneryBar_ = nullptr;
    QPushButton* prevButton_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QWidget* mapFrame_ = nullptr;
    MapGraphicsScene* map_ = nullptr;
    MapMenuBar* menuBar_ = nullptr;
    AirportDialog* airport_ = nullptr;
    TaskDialog* task_ = nullptr;
    WaypointListDialog* waypointList_ = nullptr;
    bool multiplayerMode_ = false;
};
