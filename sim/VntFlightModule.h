// The flight screen of the simulator: the one object that owns what a flight needs on the
// simulator side. init() builds the scene tree, the render states and the devices; the
// start-up steps then add the scenery, airspace, weather, the player's aircraft, launches,
// other aircraft and the multiplayer connection, in the order module initialisation calls
// them. Later layers' parts (HUD, windows, devices, links) come from the flight services.
//
// Scene tree after init:
//   Root
//     Cockpit objects
//     World objects
//       Surface oriented objects
//         Sky dome xform: sky dome, sun
//         light
//         Geocentric objects: Terrain, Aircraft group, Cumulus Clouds xform (clouds),
//                             atmosphere, task marks, ribbons, labels
//         lens flare, when built
#pragma once

#include "aircraft/VntFlightContext.h"
#include "base/BtkRefPtr.h"
#include "base/BtkTimer.h"
#include "base/BtkVec3d.h"
#include "engine/GngMatrixd.h"
#include "sim/VntNMEA.h"
#include "sim/VntOutputRate.h"
#include "sim/VntScreen.h"
#include "sim/VntSimClock.h"
#include "sim/VntChaseCamera.h"
#include "sim/VntKeyboardMap.h"
#include "sim/VntFreeFlightCamera.h"
#include "sim/VntOverviewCamera.h"
#include "sim/VntViewCamera.h"
#include "terrain/GgProgressCallback.h"
#include "terrain/GgSky.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class GgTerrainGroup;
class GngCamera;
class GngCubeMap;
class GngGroup;
class GngLensFlare;
class GngLightSource;
class GngNode;
class GngScene;
class GngBlendFunc;
class GngState;
class GngTransform;
class VntAerotowLaunch;
class VntAircraft;
class VntAirspace;
class VntAtmosphere;
class VntAutoPilot;
class VntChatWindowBase;
class VntCloudGroup;
class VntFlightHud;
class VntFlightModule;
class VntFlightServices;
class VntFlightWidget;
class VntHeadTracker;
class VntHelpWindowBase;
class VntHudMessage;
class VntJoystickInput;
class VntMPAircraft;
struct VntNetState;
class VntMultiplayerClient;
class VntMultiplayerSession;
class VntNetMessage;
class VntPanelDisplay;
class VntRemoteControlListener;
class VntSituation;
class VntSoundEnvironment;
class VntSun;
class VntTaskMarksNode;
class VntTelemetryOutput;
class VntTerrainSurface;
class VntTowRope;
class VntTrackingClient;
class VntWinch;
class VntWinchLaunch;
class VntWinchVisual;
struct VntAirport;
struct VntFlightEntry;

// The terrain prefetch's progress on the loading screen, drawn while the GUI thread waits.
class VntProgressCallback : public GgProgressCallback
{
public:
    explicit VntProgressCallback(VntFlightHud& hud) : hud_(hud) {}
    void progress(float fraction) override;

private:
    VntFlightHud& hud_;
    bool drawn_ = false;
    int shownDots_ = 0; // the progress dots on the screen, -1 for none
};

// The flight context the aircraft see, answered from the flight screen.
class VntSimFlightContext : public VntFlightContext
{
public:
    explicit VntSimFlightContext(VntFlightModule& flight) : flight_(flight) {}
    BtkRefPtr<VntInstrumentPanelBase> createInstrumentPanel(GngScene* loaderScene) override;
    VntAircraftSoundBase* createSound() override;
    VntHudMessages& hud() override;
    // The flight screen's own time speed-up and exit, as the research pilot asks for them.
    void setTimeScale(double factor) override;
    void requestExit() override;
    // The flight screen itself, for the cockpit instruments that set its radio channel or
    // draw its map.
    VntFlightModule& flightModule() const { return flight_; }

private:
    VntFlightModule& flight_;
};

// The camera in use as the HUD reads it.
struct VntCameraReadout
{
    int mode = 0;           // internal camera mode: 0 inside, 3 free flight, 7 overview
    double latitude = 0.0;  // deg, of the camera itself
    double longitude = 0.0; // deg
    double altitude = 0.0;  // m
    double heading = 0.0;   // deg
};

class VntFlightModule : public VntScreen
{
public:
    using AircraftList = std::list<VntAircraft*>;

    // Services null: the installed ones (VntFlightServices::current()).
    explicit VntFlightModule(VntApplication* application, VntFlightServices* services = nullptr);
    ~VntFlightModule() override;

    void activate() override;
    bool keyPress(int x, int y, int code, const QString& text) override;
    bool keyRelease(int x, int y, int code) override;
    void render() override;
    void step() override;
    void resize(int w, int h) override;
    virtual void menuBar();
    // Builds the scene and the devices; false when the UDP output cannot be opened.
    virtual bool init();
    // One command line of the text-command interpreter; true when it was understood.
    virtual bool command(const std::string& line);
    // Mouse input, after the chat window and the root widgets (device pixels, y down).
    bool mousePress(int x, int y, int button) override;
    bool mouseDoubleClick(int x, int y, int button) override;
    bool mouseRelease(int x, int y, int button) override;
    bool wheel(int delta, int x, int y, int buttons) override;
    bool mouseMove(int x, int y) override;
    bool mouseDrag(int x, int y) override;
    // Axes, buttons and hats of the joystick onto the player's controls and the view.
    void processJoystick();
    // The cockpit instrument under the point: the docked overlay first, then the 3D
    // cockpit; instrument and hit node are the panel display's.
    bool pick(int x, int y, BtkRefPtr<GngNode>& instrument, BtkRefPtr<GngNode>& hit);
    // The padlock target moves to the next aircraft of the list, skipping one stale one.
    void cyclePadlockTarget();
    // The closest other aircraft (m, straight line) to the reference (the viewed one when
    // null), stale multiplayer aircraft left out; null when there is none.
    VntAircraft* nearestAircraft(VntAircraft* reference = nullptr);
    void padlockNearest();
    // The screen saver's camera cycle: inside, flyby, spot with padlock, map, every 30 s.
    void autoViewStep(double dt);
    // Opens one of the in-simulator windows the keys and words name; false when the
    // interface makes none.
    bool openWindow(int kind, int toggleKey);
    // The bindings the keys are read against: the application's, or standaloneKeys.
    VntKeyboardMap& keyboardMap();

    // The start-up steps, in the order module initialisation calls them.
    virtual bool initScenery(const std::string& sceneryFolder);
    virtual bool initAirspace(const std::string& sceneryFolder);
    virtual void setDateTime(int month, int day, int hours, int minutes, int seconds);
    // How far the flight's local clock runs ahead of UTC (s); files and sentences for other
    // tools carry UTC, the local time minus this.
    void setUtcOffset(int seconds);
    // The situation's date and its start time by its clock mode, with the offset that goes
    // with it; nowUtcSeconds: the computer's clock (s since 1970).
    void startClock(const VntSituation& situation, long long nowUtcSeconds);
    virtual bool initWeather(const VntSituation& situation);
    virtual bool initPlayerAircraft(const VntSituation& situation, bool resumed);
    virtual bool initAirport(const VntAirport& airport);
    virtual bool initTowplane(const std::string& towplaneId, double heading);      // degrees
    virtual bool initWinchLaunch(double heading, double cableLength);             // degrees, m
    virtual bool initCompetition(const VntSituation& situation);
    virtual bool initOtherAircraft(const VntSituation& situation, bool resumed);
    virtual bool initUAV(double cruiseAltitude, double cruiseSpeed);             // m, km/h
    virtual void setViewAircraft(VntAircraft* aircraft);
    virtual void prefetchTerrain(double latitude, double longitude);             // degrees
    virtual bool connectMultiplayer(const VntSituation& situation);
    // Where the player's aircraft is (degrees); the start position until it flies.
    virtual double playerLatitude() const;
    virtual double playerLongitude() const;
    // The current camera's mode and position; the viewed aircraft's for cameras that stand
    // on it.
    virtual VntCameraReadout cameraReadout() const;
    // Ends the flight; safe to run twice.
    virtual void cleanup();

    // One terrain area from base name + ".grd"; false with a log line.
    virtual bool addTerrain(const std::string& baseName, int latitude, int longitude, int block);
    // Places the player's aircraft; mode 0 altitude above sea level, 1 above ground.
    bool setInitialPosition(double latitude, double longitude, double altitude, int mode);
    // One flight entry of the situation; false (logged) when it cannot be used.
    bool initFlight(const VntFlightEntry& entry, const VntSituation& situation, bool resumed);
    bool initTracking(const VntSituation& situation);
    void releaseLaunch();
    void addAircraft(VntAircraft* aircraft);
    void removeAircraft(VntAircraft* aircraft);
    void viewAircraftByIndex(int index);
    BtkRefPtr<GngLensFlare> createLensFlare();
    bool isResultsMenuShown() const;
    // The windows of the keys and command words: each opens shown among the root widgets
    // with the given toggle key; false when none opened. The chat key opens the chat window
    // for typing and the help key shows the help window, both only when not shown.
    bool openResultsMenu(int toggleKey);
    bool openStandingsPlot(int toggleKey);
    bool openWaypointMenu(bool byName, int toggleKey);
    bool openFrqDialog(int toggleKey);
    void openChatWindow();
    void showHelpWindow();
    // Fades out every shown results menu, or standings plot, of the root widgets.
    void hideResultsMenus();
    void hideStandingsPlots();
    // Copies the flight screen's state into the aircraft's flight context; every step.
    void updateFlightContext();
    // Whether some aircraft of the list flies a task: its fixes then advance the task.
    bool flightHasTask() const;
    // The program ends as on the user's quit once the running step is over; a flight that
    // has asked once stays ending.
    void requestExit() { exitRequested = true; }
    // Pausing sets the time scale back to 1 and queues the paused message; resuming
    // removes it and re-bases the simulation clock.
    void setPaused(bool value);
    // The sun, light and sky colours for the time of day.
    virtual void updateLighting();
    // The cockpit seen from the pilot's eye into the canopy's reflection texture.
    void renderCanopyReflection();
    // The inside and spot views; nothing without a viewed aircraft.
    void setInsideView();
    void setSpotView();
    void setFixedView();
    // Places the flyby camera ahead on the viewed aircraft's track (the argument is unused).
    void setFlybyView(bool ignored = false);
    void setFreeFlightView();
    void setChaseView();
    void setOverviewView();
    // Views the next aircraft of the list, round to the first.
    void cycleVisibleAircraft();
    // Orients the current camera for this frame (flyby re-placement, padlock, head tracker,
    // automatic panning, g head shift) and moves the cameras that fly by themselves.
    void updateCameraOrientation(double realDt);
    // The earth-centred point the ray through the window centre meets first; false: none.
    bool pickWindowCentre(BtkVec3d& point);

    // Operations the keys, command words, joystick and menus share.
    void setTimeScale(double factor);
    void setAutoRoll(bool on, bool message);
    void setAutoSpeed(bool on, bool message);
    void setAutoSpeedCommand(bool on, bool message);
    bool isAutoRollOn() const;
    bool isAutoSpeedOn() const;
    bool sendChatMessage(const std::string& text);
    void setCommChannel(uint16_t channel);
    void setFog(bool on);
    void setCloudsVisible(bool visible);
    void setSunVisible(bool visible);
    void setRibbonsVisible(bool visible);
    void setLabelsVisible(bool visible);
    void setLensFlareVisible(bool visible);
    void setSkyDomeVisible(bool visible);
    void showTaskMarks(bool on);
    bool taskMarksShown() const;
    bool ribbonsShown() const;
    // Whether a new own state must go to the server rather than be extrapolated there.
    static bool needsStateUpdate(const VntNetState& next, const VntNetState& lastSent);
    // The current camera's transform from local north-east-down at the viewed aircraft to
    // camera axes.
    GngMatrixd cameraViewTransform(VntAircraft& aircraft);
    bool insideViewActive() const { return currentCamera == &insideCamera; }
    // Messages from and to the multiplayer server; also while paused.
    virtual void updateMultiplayer();
    // One message from the server; false when it was refused.
    bool handleMessage(VntNetMessage& message);

    VntFlightServices& services;

    // Scene
    GngScene* scene = nullptr;
    BtkRefPtr<GngCamera> camera;
    BtkRefPtr<GngTransform> geocentricGroup;
    BtkRefPtr<GngTransform> surfaceGroup;
    BtkRefPtr<GngTransform> cloudXform;
    BtkRefPtr<GngTransform> skyDomeXform;
    BtkRefPtr<GngGroup> cockpitGroup;
    BtkRefPtr<GngGroup> worldGroup;
    BtkRefPtr<GngGroup> aircraftGroup;
    BtkRefPtr<GngLightSource> light;
    BtkRefPtr<VntSun> sun;
    BtkRefPtr<GngLensFlare> lensFlare;
    BtkRefPtr<GngState> terrainState;
    BtkRefPtr<VntTaskMarksNode> taskGfx;
    BtkRefPtr<GngCubeMap> envMap;

    // Views. The render places the eye at the viewed aircraft's reference point (the render
    // origin) and composes the current camera's view transform from the aircraft's frames.
    VntViewCamera insideCamera{VntViewCamera::Inside};
    VntViewCamera spotCamera{VntViewCamera::Spot};
    VntViewCamera fixedCamera{VntViewCamera::Fixed};
    VntViewCamera flybyCamera{VntViewCamera::Flyby};
    VntFreeFlightCamera freeFlightCamera;
    VntChaseCamera chaseCamera;
    VntOverviewCamera overviewCamera;
    VntViewCamera* currentCamera = &insideCamera;
    // Automatic panning of the inside view.
    bool autoPan = false;
    bool panLeftRequest = false, panRightRequest = false, panUpRequest = false, panDownRequest = false;
    bool panRequestFromKeys = false;
    double autoPanRest[2] = {0, 0}; // degrees: heading and pitch offsets
    double panYawTarget = 45, panPitchTarget = 60; // degrees
    bool mouseLook = false;
    double headRoll = 0; // rad about the viewing axis, from the head tracker
    BtkVec3d headShift;     // m, body axes: the pilot's head from the eye point
    BtkVec3d eyePosition;   // m, earth-centred: the render origin of the last frame
    BtkVec3d viewDirection{1, 0, 0}; // unit, local north-east-down, of the last frame
    GngMatrixd viewMatrix;  // local north-east-down to camera axes, of the last frame
    bool wireframe = false;
    bool viewChanged = false;
    bool screenshotRequested = false;
    float sunGlare = 0.0f;  // 0 .. 1, from the lighting
    float loadingFade = 1.0f;
    double loadingFadeStart = 0; // ms of wall time
    bool loadingFadeRestart = true;
    BtkRefPtr<GngBlendFunc> blendFunc; // the world's blending, set at the start of each frame
    // Ropes and winches of other players' launches, with the glider and towplane of each.
    struct RemoteLaunch
    {
        BtkRefPtr<VntTowRope> rope;
        BtkRefPtr<VntWinch> winch;
        VntMPAircraft* glider = nullptr;
        VntAircraft* towplane = nullptr;
    };
    std::vector<RemoteLaunch> remoteLaunches;

    // Overlay and devices
    std::unique_ptr<VntFlightHud> hud;
    std::unique_ptr<VntPanelDisplay> panelDisplay;
    bool showCockpit = true;
    std::unique_ptr<VntHeadTracker> trackIR;
    VntAircraft* playerAircraft = nullptr;
    VntSimClock simClock;
    uint8_t day = 1, month = 6;
    int year = 2000; // the situation's; the date stays the start's past midnight
    int utcOffsetSeconds = 0; // s the flight's clock runs ahead of UTC (setUtcOffset)
    BtkRefPtr<VntTowRope> towRope;
    BtkRefPtr<VntWinch> winch;
    BtkRefPtr<VntWinchVisual> winchVisual; // the winch model, when the options name one
    std::unique_ptr<VntJoystickInput> joystick;
    VntAircraft* towplane = nullptr;
    VntAerotowLaunch* aerotowLaunch = nullptr; // owned
    VntWinchLaunch* winchLaunch = nullptr;     // owned
    std::unique_ptr<VntTrackingClient> trackingClient;
    AircraftList aircraftList;
    AircraftList::iterator cycleIterator;
    AircraftList::iterator padlockTarget; // end of the list: none
    VntAircraft* viewAircraft = nullptr;
    BtkRefPtr<GngNode> forceVectors;
    BtkRefPtr<GngGroup> labels;
    BtkRefPtr<GngGroup> ribbons;
    std::unique_ptr<VntSoundEnvironment> soundEnv;
    BtkRefPtr<VntAtmosphere> atmosphere;
    BtkRefPtr<VntAirspace> airspace;
    GgTerrainGroup* terrainGroup = nullptr; // a child of geocentricGroup, which keeps it
    std::unique_ptr<VntTerrainSurface> terrainSurface; // the terrain group's query seam
    GgSky sky;
    BtkRefPtr<VntCloudGroup> cloudGroup;

    // Time keeping, prompts and windows
    double physicsStep = 1.0 / 50.0; // s
    double stepRemainder = 0;        // s
    BtkTimer frameTimer;
    double framesPerSecond = 0;
    int frameCount = 0;
    double frameTime = 0;           // s, the current frame
    double lightingCountdown = 60;  // s
    BtkRefPtr<VntHudMessage> pausedMessage;
    BtkRefPtr<VntHudMessage> quitMessage;
    std::list<BtkRefPtr<VntFlightWidget>> rootWidgets;
    BtkRefPtr<VntChatWindowBase> chatWindow;
    BtkRefPtr<VntHelpWindowBase> helpWindow;
    BtkRefPtr<VntFlightWidget> menuBarWidget;

    // Switches
    bool paused = true;
    bool showThermals = false;
    bool autoRudder = false;
    bool messagesEnabled = true;
    bool quitPromptShown = false;
    bool exitRequested = false; // by a pilot, from inside the step
    bool competitionMode = false, regattaStart = false;
    bool startGateOpened = true;
    bool speedCmdDisplay = false; // the HUD's speed-to-fly bar (speed_cmd key)
    int startGateTime = 0; // s of the day
    bool gateWarned3Min = false, gateWarned60s = false;
    double lastCountdownSecond = 0; // s of the day at the last gate check
    int lastSubSteps = 0;           // physics sub-steps of the last running step
    bool fixedFrameTime = false;
    double fixedFrameDt = 0.05; // s
    std::string moviePath;
    bool autoViewCycle = false;
    // Staggered, so the first sentences of the two kinds go out apart.
    VntOutputRate nmeaGpsRate{0.5}, nmeaInstrRate{0.7};
    std::unique_ptr<VntTelemetryOutput> outputUdp;
    std::unique_ptr<VntRemoteControlListener> remoteControl;
    bool connected = false;
    bool connectOk = false;
    std::unique_ptr<VntMultiplayerClient> client;
    std::unique_ptr<VntMultiplayerSession> multiplayer; // over the client
    std::string nick;
    int playerId = 255;     // 255: none
    uint16_t commChannel = 188; // (MHz - 118) x 40; 122.700 MHz
    // Remote players by id, sized by the multiplayer connection.
    std::vector<VntAircraft*> remoteAircraft, remoteTowplanes;
    std::vector<double> remoteStateTimes; // s, the last state heard
    std::vector<int> remoteLoadStates;

    VntSimFlightContext flightContext{*this};

    // Input state. The picked instrument and node are held, so an aircraft that leaves
    // between press and release cannot leave them dangling.
    VntKeyboardMap standaloneKeys; // the bindings of a flight without application
    BtkRefPtr<GngNode> pickedInstrument, pickedNode;
    VntAircraft* pickedAircraft = nullptr; // whose cockpit they are in; cleared when it leaves
    int mouseLookStartX = 0, mouseLookStartY = 0;
    double mouseLookHeading = 0, mouseLookPitch = 0; // degrees at the right press
    double autoViewTimer = 0;                        // s towards the next switch
    double autoViewInterval = 30.0;                  // s

protected:
    // The window handle the devices bind to; null off screen.
    virtual void* windowHandle() const { return nullptr; }
    // The aerotow and winch physics of one sub-step, after that sub-step's aircraft.
    virtual void stepLaunchObjects(double dt);
    // The time of day (ms) of a clock reading in seconds of the day.
    static uint32_t clockMilliseconds(double seconds);
    // The fixed frame time's wait for the rest of its frame.
    virtual void sleepMilliseconds(int milliseconds);
    virtual void writeNmeaSentences();
    virtual void writeInstrumentSentences();
    // What the GPS set reports of the player's aircraft now: the time it was due for and its
    // date, both in UTC.
    VntNmeaInput nmeaInput() const;
    // Wall-clock milliseconds for the loading fade.
    virtual double wallMilliseconds() const;
    // The requested exit: the application's, queued so that it runs after the frame that
    // asked and the flight screen is not deleted under its own step; once only.
    virtual void endFlight();
    // The restart the same way (the quit prompt's or the remote control's).
    void restartFlight();

private:
    friend struct VntFlightKeys;
    friend struct VntFlightWords;
    // The render's steps.
    void placeEye();
    void updateAtmosphereDrawing();
    void updateAircraftVisuals();
    void placeViewedModels();
    void updateRopesAndWinches();
    void updateViewDirection();
    void updateFogColour();
    void setProjection();
    void renderCockpit();
    void drawOverlay();
    void drawFullScreenQuad(float red, float green, float blue, float alpha);
    void trimTextures();
    // The cockpit's transform from body axes to the head's.
    GngMatrixd insideHeadTransform(VntAircraft& aircraft) const;
    // Views that stand elsewhere than at the aircraft: from local north-east-down at the
    // aircraft, through earth-centred axes, to the camera's.
    GngMatrixd outsideViewTransform(VntAircraft& aircraft, VntViewCamera& view);
    void leaveOverview();
    // Makes the camera current with the common steps of every view switch.
    void switchView(VntViewCamera& view, bool lensFlareShown);
    void placeFlyby();
    // The chase camera starts over at the viewed aircraft's present pose.
    void startChase();
    // One pose of the viewed aircraft for the chase camera, dt seconds after the last.
    void addChasePose(double dt);
    // Clears HUD messages of priority 0 and below and shows the text for 1 s.
    void flashMessage(const std::string& text);
    VntAutoPilot* autopilot() const;
    void orientFlyby();
    bool orientPadlock();
    void followHeadTracker();
    void autoPanInside(double realDt);
    void applyGEffects();
    VntAircraft* padlockAircraft() const;
    bool handleQuitPrompt(int code);
    // Ends the aerotow and the winch launch once their rope, hooks or winch let go, and
    // retires a towplane whose pilot has finished.
    void endLaunchObjects();
    void checkStartGate();
    void showGateMessage(const std::string& text, double seconds);
    void setupBufferBudget();
    void logGlStrings();
    void setupPromptsAndLoadingScreen();
    bool setupOutputs();
    void setupSound();
    void setupJoystick();
    void setupSky();
    void setupEnvironmentMap();
    void setupTerrainGroup();
    void buildGroups();
    void linkSceneTree();
    void setupWindows();
    // The message convention of the keys: short messages go, the text shows for 1 s.
    void showMessage(const std::string& text, double seconds, int priority);
    // The point d metres ahead of the glider along its body x axis (degrees).
    void pointAhead(double distance, double& latitude, double& longitude, double& north, double& east) const;
    // The soaring pilot of an AI entry; false (logged) without one.
    bool initAiPilot(VntAircraft* aircraft, const VntFlightEntry& entry, const VntSituation& situation,
                     double gateAltitude, bool resumed);
    // Failing steps after an aircraft was built: it is not added, so it goes here.
    void deleteUnlisted(VntAircraft*& aircraft);

    double startLatitude = 0, startLongitude = 0; // degrees
    bool cleanedUp = false;
    bool exitQueued = false;
    void queueExit(void (VntApplication::*leave)());

public:
    // Set by cleanup: the player's IGC file was written in this run; and why not, when a
    // flight was recorded that could not be saved (empty when no flight log was begun).
    bool playerFlightSaved = false;
    std::string playerFlightProblem;
};
