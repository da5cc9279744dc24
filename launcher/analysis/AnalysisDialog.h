// The flight analysis page: one IGC flight as a coloured track on its own terrain map and
// its barogram, and the numbers the logbook keeps for it (flight and engine time, task
// distance and speed). It never writes files.
#pragma once

#include "aircraft/IGCLib.h"
#include "base/BtkRefPtr.h"
#include "launcher/setup/Task.h"

#include <QWidget>

class LocationDialog;
class MapGraphicsScene;
class PlotWidget;
class QPushButton;
class QStackedWidget;

class AnalysisDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AnalysisDialog(LocationDialog* locationPage, QWidget* parent = nullptr);
    ~AnalysisDialog() override;

    // The file on the map of the scenery under its middle fix, and its barogram (pressure
    // altitude, or GNSS altitude from a recorder without one). False, with a message that
    // names the file and the reason, leaves the page as it was.
    bool loadIGC(const QString& path);
    // Take-off, landing, flight time and engine time of the loaded flight, by a
    // sailplane's speeds or, when the glider type or the track's speeds say so, by a
    // paraglider's or hang glider's.
    bool analyzeFlight();
    // Task distance and speed over the page's task.
    bool analyzeTask();
    // The file's declared task becomes the page's and the map's; false when it has none.
    bool loadDeclaredTask();
    void setTask(Task* task);

    Task* task() const { return task_.get(); }
    const IGCLib& igc() const { return igc_; }
    double maxAltitude() const { return maxAltitude_; } // m
    double flightTime() const { return flightTime_; }   // s
    double engineTime() const { return engineTime_; }   // s
    double taskDistance() const { return taskDistance_; } // m
    double taskSpeed() const { return taskSpeed_; }       // km/h, -1 none
    MapGraphicsScene* map() const { return map_; }
    PlotWidget* plot() const { return plot_; }

public slots:
    void selectMapPage();
    void selectPlotPage();

private:
    void buildForm();
    void showTrack(IGCLib& igc);

    IGCLib igc_;
    BtkRefPtr<Task> task_;
    LocationDialog* location_;
    MapGraphicsScene* map_ = nullptr;
    PlotWidget* plot_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* mapPage_ = nullptr;
    QWidget* plotPage_ = nullptr;
    QPushButton* mapButton_ = nullptr;
    QPushButton* plotButton_ = nullptr;
    QPushButton* zoomInButton_ = nullptr;
    QPushButton* zoomOutButton_ = nullptr;
    double maxAltitude_ = -99999;
    double flightTime_ = 0;
    double engineTime_ = 0;
    double taskDistance_ = 0;
    double taskSpeed_ = -1;
};
