// Where the flight screen gets the parts that later layers provide: the HUD, the windows
// and the menu bar, the task marks, the instrument panels and their display, the aircraft
// sounds, the devices and the data links. Those layers install their own services; until
// then this base, whose every part is the null one, stands in.
#pragma once

#include "base/BtkRefPtr.h"

#include <memory>

class GngScene;
class VntAircraftSoundBase;
class VntChatWindowBase;
class VntFlightHud;
class VntFlightModule;
class VntFlightWidget;
class VntHeadTracker;
class VntHelpWindowBase;
class VntInstrumentPanelBase;
class VntJoystickInput;
class VntMultiplayerClient;
class VntMultiplayerSession;
class VntPanelDisplay;
class VntRemoteControlListener;
class VntSoundEnvironment;
class VntTaskMarksNode;
class VntTelemetryOutput;
class VntTrackingClient;

// The windows the keys and command words open on the flight screen.
enum class VntFlightWindowKind {
    aircraftMenu,        // "Select Aircraft"
    padlockMenu,         // "Select Target Aircraft"
    waypointsByDistance, // "Navigate To: (sorted by distance)"
    waypointsByName,     // "Navigate To: (sorted alphabetically)"
    resultsMenu,
    standingsPlot,       // 800 x 600
    frequencyDialog,
};

class VntFlightServices
{
public:
    virtual ~VntFlightServices();

    virtual std::unique_ptr<VntFlightHud> createHud();
    virtual std::unique_ptr<VntPanelDisplay> createPanelDisplay();
    virtual std::unique_ptr<VntJoystickInput> createJoystick();
    // The head-pose stream on the given port.
    virtual std::unique_ptr<VntHeadTracker> createHeadTracker(int port);
    virtual std::unique_ptr<VntSoundEnvironment> createSoundEnvironment();
    virtual std::unique_ptr<VntTelemetryOutput> createTelemetryOutput();
    virtual std::unique_ptr<VntRemoteControlListener> createRemoteControl();
    virtual std::unique_ptr<VntMultiplayerClient> createClient();
    // The multiplayer work of this flight screen over its client.
    virtual std::unique_ptr<VntMultiplayerSession> createMultiplayerSession(VntFlightModule& flight);
    virtual std::unique_ptr<VntTrackingClient> createTrackingClient();

    // Centre (x, y upwards), size in pixels.
    virtual BtkRefPtr<VntChatWindowBase> createChatWindow(double x, double y, double width, double height);
    // The chat window that sends through the flight screen; the one above by default.
    virtual BtkRefPtr<VntChatWindowBase> createFlightChatWindow(VntFlightModule* flight, double x, double y,
                                                                double width, double height);
    virtual BtkRefPtr<VntHelpWindowBase> createHelpWindow(double x, double y, double width, double height);
    // The flight screen's menu bar; null for none.
    virtual BtkRefPtr<VntFlightWidget> createMenuBar(VntFlightModule* flight);
    // The windows the keys and command words open at the screen's centre, each closing again
    // on its toggle key; null for none (the standings plot also while the viewed aircraft has
    // no task).
    virtual BtkRefPtr<VntFlightWidget> createResultsMenu(VntFlightModule* flight, int toggleKey);
    virtual BtkRefPtr<VntFlightWidget> createStandingsPlot(VntFlightModule* flight, int toggleKey);
    // The application's waypoints, sorted by name or by distance from the player.
    virtual BtkRefPtr<VntFlightWidget> createWaypointMenu(VntFlightModule* flight, bool byName, int toggleKey);
    virtual BtkRefPtr<VntFlightWidget> createFrqDialog(VntFlightModule* flight, int toggleKey);
    virtual BtkRefPtr<VntTaskMarksNode> createTaskMarks(GngScene* scene);
    // A new window of the kind, centred on the flight screen, its toggle key set; null
    // when the interface has none of that kind.
    virtual BtkRefPtr<VntFlightWidget> createWindow(VntFlightModule* flight, VntFlightWindowKind kind, int toggleKey);

    // Parts of each aircraft, made while it loads.
    virtual BtkRefPtr<VntInstrumentPanelBase> createInstrumentPanel(GngScene* loaderScene);
    virtual VntAircraftSoundBase* createAircraftSound();

    // The installed services, or the null ones.
    static VntFlightServices& current();
    // Installs services (not owned); null goes back to the null ones.
    static void install(VntFlightServices* services);
};
