// The launcher's one top-level window: the page stack chosen from the side bar, the top
// bar (version, Load, Save, Options) and the bottom bar (Quit, Resume, Fly now!). It owns
// every page, brings the launcher up from the options file in init, runs the settings
// dialog and ends the program through shutdown.
#pragma once

#include "launcher/app/LauncherGlobals.h"

#include <QString>
#include <QWidget>

class AboutBox;
class AircraftDialog;
class AnalysisDialog;
class FlightsDialog;
class LocationDialog;
class LogBook;
class MultiplayerWidget;
class QDate;
class Task;
class TaskListDialog;
class VntNetMessage;
class VntOptions;
class VntSituation;
class WeatherDialog;
struct VntNetServerInfo;

namespace Ui {
class MainWindow;
}

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // Indices of the page stack.
    enum Page { AircraftPage, LocationPage, WeatherPage, TrafficPage, LogbookPage, MultiplayerPage, AnalysisPage };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void init(const QString& stnPath);
    bool loadOptions(const QString& path);
    void setDefaultOptions();
    bool checkSceneries();
    bool checkJoysticks();
    void openConfigDialog(int page);

    bool loadSituation(const QString& path);
    bool applySituation(const VntSituation& situation);
    bool writeSituation(const QString& path);
    bool writeServerSituation(const QString& path);
    // The flight the simulator has just saved, on the analysis page; one of more than 60 s
    // is filed in the logbook with a dated copy (MainWindowLogbook.cpp). An IGC file older
    // than the flight log beside it is an earlier flight's: refused with a message.
    // resumed: the flight went on from a resumed one, whose row it replaces.
    bool analyzeLastFlight(const QString& path, bool resumed = false);
    void addToLogbook(bool resumed = false);

    // `ask` false (a quit signal): nobody is there to answer, so a running server is left running.
    void shutdown(bool ask = true);
    void openSituationFile();
    void saveSituationFile();
    void fly();
    void resume();
    // Starts vtsim with the one argument (none when null) and shuts the launcher down.
    void launchSimulator(const char* argument);
    // Multiplayer login and logout on the server of the multiplayer page's host and port.
    bool connectMP();
    void disconnectMP();
    // One message received during a login or logout; false when it cannot be handled.
    bool parsePacket(VntNetMessage& message);

    Ui::MainWindow* form() const { return ui_; }
    AircraftDialog* aircraftDialog() const { return aircraft_; }
    LocationDialog* locationDialog() const { return location_; }
    WeatherDialog* weatherDialog() const { return weather_; }
    FlightsDialog* flightsDialog() const { return flights_; }
    LogBook* logBook() const { return logBook_; }
    MultiplayerWidget* multiplayerWidget() const { return multiplayer_; }
    AnalysisDialog* analysisDialog() const { return analysis_; }
    AboutBox* aboutBox() const { return about_; }
    TaskListDialog* taskListDialog() const { return taskList_; }

    // Multiplayer state of the login.
    bool multiplayerMode = false; // joined to a server
    int mpPlayerId = -1;
    bool mpConnected = false;
    bool mpLoginFailed = false;
    QString mpLoginError;
    // Set just before the shutdown that follows a started simulator.
    bool launching = false;
    bool isShutDown() const { return shutDown_; }

public slots:
    void connectDisconnectMP();
    void analyzeDialogIGC(const QString& logfile);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // lastflight.igc copied into the IGC folder under the day's next name, or over the
    // resumed flight's earlier part (whose row goes); that name, or "" (with a message)
    // when the folder cannot be made.
    QString copyLastFlight(const QDate& day, bool resumed);
    // The multiplayer LOGIN of this machine, pilot and nick.
    VntNetMessage loginMessage() const;
    void createPages();
    void connectButtons();
    void logStartup();
    // What the flight and the server file share: scenery, date and time, airfield, weather
    // (layers regenerated first when generate-layers is on), start gate and the shown task.
    void fillSharedSituation(VntSituation& situation);
    void fillFlightSituation(VntSituation& situation);
    // Whether an aircraft and a scenery are chosen; the warning box when not.
    bool checkSelection();
    // A whole server reply into the pages; false when its scenery is not installed.
    bool applyServerInfo(const VntNetServerInfo& info);
    // The scenery list built again from the options' folders, the selected scenery with its
    // airfield, runway, start and task kept when it is still there.
    void reloadSceneries();
    // The task the task panel shows, or null.
    Task* shownTask() const;
    // The last logbook row's IGC copy when it is the earlier part of the resumed flight.
    QString resumedPartCopy(const QString& igcFolder, const QString& lastFlight) const;
    // The situation's own task, the listed task of its id, or none.
    void applyTask(const VntSituation& s);
    // The start method, tow plane, airfield and runway, and an airborne start's position.
    void applyStart(const VntSituation& s, const QString& airfieldName, const QString& runwayId, double startLat,
                    double startLon);

    Ui::MainWindow* ui_;
    TaskListDialog* taskList_ = nullptr;
    AircraftDialog* aircraft_ = nullptr;
    LocationDialog* location_ = nullptr;
    WeatherDialog* weather_ = nullptr;
    FlightsDialog* flights_ = nullptr;
    LogBook* logBook_ = nullptr;
    MultiplayerWidget* multiplayer_ = nullptr;
    AnalysisDialog* analysis_ = nullptr;
    AboutBox* about_ = nullptr;
    bool shutDown_ = false;
};
