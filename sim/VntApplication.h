// The simulator's one window and the shell around the flight: reads the command line, the
// options, the situation and the keyboard bindings at start, builds the flight on the first
// paint, then drives the current screen from a 0 ms idle timer (one step, one paint) and
// forwards every input event to it in device pixels. It ends the process by closing the
// window and starting the launcher (or the simulator again).
#pragma once

#include "base/BtkTimer.h"
#include "navdata/VntSituation.h"
#include "navdata/VntWaypointList.h"
#include "sim/VntKeyboardMap.h"
#include "sim/VntNMEA.h"
#include "sim/VntSimContext.h"

#include <QOpenGLWindow>

#include "base/BtkQuitSignals.h"

#include <string>
#include <vector>

class QTimer;
class VntFlightModule;
class VntMapScreenInterface;
class VntScreen;

class VntApplication : public QOpenGLWindow
{
    Q_OBJECT

public:
    VntApplication();
    ~VntApplication() override;

    // True when the simulator can start; false after the reason was reported (a box, or
    // the usage on standard error), and the caller ends the process with code 1.
    virtual bool init(int argc, char** argv);
    // Stops the idle timer, closes the window, cleans up and starts the launcher.
    virtual void exitProcess();
    // Closes the window, cleans up and starts the simulator again on the launcher's situation.
    virtual void restartProcess();

    // A quit signal ends the flight as the quit key and y do; the launcher is started again
    // unless it sent the signal itself.
    void quitOnSignal(const BtkQuitSignals::Caught& caught);
    void startSimulationLoop();
    bool launchGui();
    // Shuts the screens down; safe to run twice.
    void cleanup();
    void switchToFlightModule();
    void switchToMapScreen();
    // The next web image is due after the given real seconds.
    void scheduleWebOutput(double seconds);
    // Saves the frame buffer as the next numbered screenshot; true when a file was written.
    bool grabScreenshot();
    // Once per rendered frame with its real duration: the web image when one is due.
    void webOutput(double realSeconds);
    // The step's NMEA sets, forwarded to the port; false when skipped or failed.
    bool sendNmea(double timeOfDay, const VntAircraftState& state, const VntAircraftControls& controls,
                  VntAtmosphere* atmosphere)
    {
        return nmea.sendGpsSentences(timeOfDay, state, controls, atmosphere);
    }
    bool sendNmea(const VntNmeaInput& input) { return nmea.sendGpsSentences(input); }
    bool sendNmeaState(const VntAircraftState& state) { return nmea.sendStateSentence(state); }
    // Where screenshots go: the documents folder's "Ventora/screenshots".
    static QString screenshotFolder();
    // A results window is up on the flight screen: the web image is the standings.
    bool resultsShown() const;
    // Builds the flight; runs once, from the first paint.
    bool initModules();

    // Where the scenery of the situation lies: its folder below a scenery root, or the data
    // folder's "scenery/" + terrainId.
    std::string sceneryFolder() const;
    // The log file, as the failure boxes name it.
    static std::string logFilePath();

public slots:
    void idleEvent();

protected:
    // The flight screen init makes; tests put one of their own in its place.
    virtual VntFlightModule* createFlightModule();
    // The computer's clock (s since 1970, UTC), which the situation's clock modes read.
    virtual long long nowUtcSeconds() const;

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void initializeGL() override {}
    void resizeGL(int w, int h) override;
    void paintGL() override;

public:
    int savedLabelMode = 0;
    bool framePending = false;
    BtkTimer mouseIdleTimer;
    bool cursorVisible = true;
    QTimer* idleTimer = nullptr;
    VntNMEA nmea;
    VntSituation situation;
    VntKeyboardMap keyboardMap;
    VntWaypointList waypoints;
    VntFlightModule* flightModule = nullptr;
    VntMapScreenInterface* mapScreen = nullptr;
    double webOutputTime = 0; // real s towards the next web image
    std::string aircraftId;
    std::string terrainId;  // the scenery's folder name
    std::string sceneryDir; // its folder
    std::string guiProgram;
    bool resumed = false;
    bool quitBySignal = false;
    // The flight screen's verdict on the player's flight, kept past its cleanup: the
    // launcher analyses only a flight this run has written.
    bool flightSaved = false;
    std::string unsavedFlightProblem;
    bool displayModeChanged = false;
    bool modulesInitialised = false;

private:
    bool readCommandLine(int argc, char** argv, std::string& situationName);
    bool checkDirectories() const;
    bool openLog() const;
    void setupWindowFormat();
    bool readSituation(const std::string& situationName);
    void openNmeaPort();
    bool initFlightSteps();
    void filterForSoftwareRenderer();
    void makeScreenCurrent(VntScreen* screen);
    bool relaunchSimulator();
    // After the flight: a flight that was recorded but not saved is said in a box.
    void reportUnsavedFlight();
    static std::vector<std::string> launchArguments(const std::string& word);
    QPoint devicePosition(const QPointF& position) const;

    VntSimContext simContext_;
};
