/*
 * Takes the simulator's window from the command line to the hand-over to the launcher. init() must
 * succeed first: it reads the options and the situation that the first paintGL() needs to build
 * the modules. After that a timer drives idleEvent(), which steps the current screen and asks for
 * a repaint, and paintGL() renders that screen and permits the next step. Input goes to the same
 * current screen and is dropped while there is none. Both ways out run cleanup() before the report
 * and the launch, because cleanup() collects the result of saving the flight.
 */
#include "sim/VntApplication.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkThread.h"
#include "engine/GngBufferObject.h"
#include "engine/GngFont.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSceneryFolder.h"
#include "sim/VntErrorBox.h"
#include "sim/VntFlightModule.h"
#include "sim/VntKeyCode.h"
#include "sim/VntMapScreenInterface.h"
#include "sim/VntProgramLauncher.h"
#include "sim/VntScreenImages.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntSurfaceFormat.h"
#include "sim/VntUserInterface.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <ctime>

namespace {

const char* const initCaption = "Initialization failed";
const char* const lastFlightName = "lastflight.stn";
// Lists only part of what readCommandLine() takes: -gui=, -movie_path= and -movie_fps= pass as
// well.
const char* const usage =
    "usage: vtsim [-stn=<situation file> -datadir=<path> -userdir=<path> -resume]";
// Counted from the last button press, move or wheel turn; keys, releases and double clicks do not
// restart it.
constexpr double cursorHideMs = 5000.0;

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// "-stn=a=b.stn" gives "a=b.stn". Without a "=" find() returns npos, npos + 1 wraps to 0 and the
// whole text comes back.
std::string afterFirstEquals(const std::string& text)
{
    return text.substr(text.find('=') + 1);
}

// The box of a failed start-up step; the log line, when there is one, comes first.
bool stepFailed(const char* logLine, const std::string& what)
{
    // A null logLine means that the caller writes its own log line or none.
    if (logLine)
        logError() << logLine;
    showErrorBox(initCaption, "Initialize " + what + " failed, see log file " + VntApplication::logFilePath() +
                                  " for details");
    // The result is always false, so a failed step can be left with "return stepFailed(...)".
    return false;
}

// Like stepFailed() but with the caller's own text and no log line, so it also serves texts that
// do not point to the log.
bool initFailed(const std::string& text)
{
    showErrorBox(initCaption, text);
    return false;
}

// The codes are separate bits, so heldButtonCodes() can add them up. Other buttons give 0, and
// their events still reach the screen with that code.
int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 4;
    default: return 0;
    }
}

// Left and right held together give 1 + 4 = 5; buttons without a code add nothing.
int heldButtonCodes(Qt::MouseButtons buttons)
{
    int codes = 0;
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton})
        if (buttons & button)
            codes += buttonCode(button);
    return codes;
}

// GL_MULTISAMPLE through the scene's state cache, which sends nothing when it already holds it.
void setMultisample(bool on)
{
    // While a cache exists the change must go through it, or its remembered state would no longer
    // match GL's. Without one the call goes straight to GL.
    GngStateManager* cache = GngStateManager::current();
    if (cache && on)
        cache->enable(GL_MULTISAMPLE);
    else if (cache)
        cache->disable(GL_MULTISAMPLE);
    else if (on)
        GngGLCalls::enable(GL_MULTISAMPLE);
    else
        GngGLCalls::disable(GL_MULTISAMPLE);
}

} // namespace

VntApplication::VntApplication()
{
    // quitOnSignal() compares this pointer to learn whether the flight still runs; cleanup()
    // clears it.
    theApplication = this;
    BtkSimContext::install(&simContext_);
    idleTimer = new QTimer(this);
    connect(idleTimer, SIGNAL(timeout()), this, SLOT(idleEvent()));
}

// cleanup() has often run already through exitProcess(). A second pass is harmless to the modules,
// since their pointers are null by then.
VntApplication::~VntApplication()
{
    logDebug() << "~VntApplication()";
    cleanup();
    BtkSimContext::install(nullptr);
}

std::string VntApplication::logFilePath()
{
    return Btk::userDir + "/vtsim.log";
}

std::string VntApplication::sceneryFolder() const
{
    return sceneryDir;
}

long long VntApplication::nowUtcSeconds() const
{
    return static_cast<long long>(::time(nullptr));
}

VntFlightModule* VntApplication::createFlightModule()
{
    return new VntFlightModule(this);
}

// Each step reports its own failure, on standard error or in a box, so the caller only has to end
// the program on false. No GL work is done here; that waits for the first paint.
bool VntApplication::init(int argc, char** argv)
{
    // Owned by this object through a plain pointer, as is mapScreen; cleanup() deletes both.
    flightModule = createFlightModule();
    mapScreen = VntUserInterface::current().createMapScreen(this);
    // The launcher to start at the end unless -gui= names another; "none" or an empty name starts
    // nothing.
    guiProgram = "vt_gui";

    std::string situationName;
    // The order matters: the log lies in the user directory, so that must be known to be set
    // before openLog() builds its path.
    if (!readCommandLine(argc, argv, situationName) || !checkDirectories() || !openLog())
        return false;
    logInfo() << "Starting Ventora kernel...";
    logInfo() << "   Version...: V1.20.5";
    logInfo() << "   Build.....: 5";
    logInfo() << "   OS........: Linux";

    std::string optionsPath = Btk::userDir + "/options.dat";
    logDebug() << "Loading options file: " << optionsPath;
    if (!theOptions.read(optionsPath))
        return initFailed("Failed to read options file!");
    // The default from the options counts only without -stn=, which is why the options are read
    // after the command line.
    if (situationName.empty())
        situationName = theOptions.default_stn;
    GngArraySettings::useBufferObjects = theOptions.use_vbo;
    GngGL::setAnisotropyLevel(float(theOptions.anisotropic_filter));
    // -resume beats both -stn= and the default: the flight goes on from the copy that an earlier
    // start left behind.
    if (resumed)
        situationName = lastFlightName;

    setupWindowFormat();
    if (!readSituation(situationName))
        return false;
    // A port that does not open is no reason to stop; the method switches the output off and the
    // start goes on.
    openNmeaPort();

    logDebug() << "Read keyboard config";
    if (!keyboardMap.read("keyboard.dat"))
        return initFailed("Initialize keyboard failed, see log file " + logFilePath() + " for details");
    // Logs "Read turnpoint list"; a scenery without a list starts with none.
    waypoints.readScenery(sceneryFolder());
    return true;
}

// Parsing ends at the first argument that is empty or lacks a leading "-": with "-resume x
// -stn=a.stn" the -stn= is never seen. When an option is repeated, the last one counts. An unknown
// option fails the start.
bool VntApplication::readCommandLine(int argc, char** argv, std::string& situationName)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-')
            break;
        // The first row that matches decides, in this order.
        if (contains(arg, "-datadir=") || contains(arg, "-userdir=")) {
            continue; // resolved already by the application paths
        } else if (contains(arg, "-stn=")) {
            situationName = afterFirstEquals(arg);
        } else if (arg == "-resume") {
            resumed = true;
        } else if (contains(arg, "-gui=")) {
            guiProgram = afterFirstEquals(arg);
        } else if (contains(arg, "-movie_path=") || contains(arg, "-movie_fps=")) {
            continue; // accepted; movie recording takes no settings from here
        } else {
            fprintf(stderr, "unknown option: %s\n%s\n", arg.c_str(), usage);
            return false;
        }
    }
    return true;
}

bool VntApplication::checkDirectories() const
{
    // Stops at the first directory that is missing, so one start shows at most one of the two
    // messages. Standard error gets the text too, as no log is open yet.
    for (const auto& [dir, what] : {std::pair{&Btk::dataDir, "Application"}, std::pair{&Btk::userDir, "User"}}) {
        if (!dir->empty())
            continue;
        std::string text = std::string(what) + " data directory not set - check installation!";
        showErrorBox(initCaption, text);
        fprintf(stderr, "fatal error: %s\n", text.c_str());
        return false;
    }
    return true;
}

bool VntApplication::openLog() const
{
    // The false starts the file anew; restartProcess() passes true when it has to go on with the
    // old one.
    if (BtkLogger::instance().open(logFilePath().c_str(), LOG_DEBUG, false))
        return true;
    showErrorBox(initCaption, "Couldn't open log file for writing, please check file permissions!");
    fprintf(stderr, "Couldn't open log file!\n");
    return false;
}

void VntApplication::setupWindowFormat()
{
    int depthBits = theOptions.screen_zbuffer;
    // Multisampling caps the depth buffer: 32 bits with 4x MSAA become 24, while 32 bits without
    // it stay 32.
    if (theOptions.fsaa > 0 && depthBits > 24)
        depthBits = 24;
    logPrintf(LOG_INFO, "Setup window: %d x %d: - %d bits Z buffer, %dx MSAA", theOptions.screen_width,
              theOptions.screen_height, depthBits, theOptions.fsaa);
    QSurfaceFormat format;
    // The renderer draws with the fixed-function pipeline.
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSamples(theOptions.fsaa);
    format.setDepthBufferSize(depthBits);
    logDebug() << "Request OpenGL format: ";
    printSurfaceFormat(format);
    setFormat(format);
    // These are Qt's logical pixels; resizeGL() turns them into device pixels for the screens.
    resize(theOptions.screen_width, theOptions.screen_height);
    setTitle("Ventora");
}

// Besides reading the situation, this sets aircraftId, sceneryDir and terrainId, which the later
// start-up steps use. init() needs sceneryDir right afterwards for the turnpoints.
bool VntApplication::readSituation(const std::string& situationName)
{
    logInfo() << "Load situation file: " << situationName;
    const std::string folder = Btk::userDir + "/situation/";
    if (!situation.read(folder + situationName))
        return initFailed("Couldn't read startup situation file!");
    // The copy is what a later -resume reads. A resumed run has just read that very file, so it is
    // not copied onto itself. A failed copy is reported, but the flight still starts.
    if (!resumed && !Btk::copyFileAtomic(folder + situationName, folder + lastFlightName)) {
        logWarning() << "couldn't write current situation file!";
        showErrorBox(initCaption, "Couldn't write current situation file, please check file permissions!");
    }
    aircraftId = situation.aircraftId;
    if (situation.terrainId.empty()) {
        logError() << "No scenery in situation file!";
        return initFailed("No scenery in situation file!");
    }
    // The launcher names the scenery by its folder; that folder or a plain name may not lead
    // out of the scenery roots.
    sceneryDir = sceneryFolderOf(situation.terrainId, theOptions.scenery_path);
    // The last part of the path: ".../scenery/alps" gives "alps". Without a slash npos + 1 wraps
    // to 0 and the whole text is the name.
    terrainId = sceneryDir.substr(sceneryDir.find_last_of('/') + 1);
    // Silent when the situation gave either the full folder or its plain name; the warning is for
    // an ID that was changed on the way.
    if (sceneryDir != situation.terrainId && terrainId != situation.terrainId)
        logWarning() << "Scenery name \"" << situation.terrainId << "\" read as \"" << terrainId << "\"";
    return true;
}

void VntApplication::openNmeaPort()
{
    // Either option on its own is enough to want the port.
    if (!theOptions.use_nmea && theOptions.use_nmea_special <= 0)
        return;
    logDebug() << "Open NMEA Port";
    if (nmea.open(theOptions.nmea_port, theOptions.nmea_speed))
        return;
    logPrintf(LOG_WARNING, "Couldn't open NMEA port (%s) - disabling NMEA output", theOptions.nmea_port.c_str());
    // Both switches are cleared, since either one left on would still ask for output through a
    // port that is not open.
    theOptions.use_nmea = false;
    theOptions.use_nmea_special = 0;
}

void VntApplication::startSimulationLoop()
{
    fprintf(stderr, "Start simulation loop\n");
    // An interval of 0 makes Qt fire the timer each time the event loop has dealt with its waiting
    // events, so frames follow one another without a fixed pause.
    idleTimer->start(0);
}

// Mesa's software rasterisers take seconds a frame to filter textures anisotropically: there
// the filter is off unless the user chose one in the launcher.
void VntApplication::filterForSoftwareRenderer()
{
    if (!GngGL::isSoftwareRenderer() || theOptions.anisotropicFilterChosen || GngGL::anisotropyLevel() <= 1.0f)
        return;
    // glGetString may return null, from which a std::string must not be built.
    const char* text = GngGLCalls::getString(GL_RENDERER);
    const std::string renderer = text ? text : "";
    // Only the engine's level changes; the value in theOptions stays as it was read.
    GngGL::setAnisotropyLevel(1.0f);
    logInfo() << "Software renderer (" << renderer
              << "): anisotropic filtering 1x (off); a value chosen in the launcher's graphics settings is kept";
}

// Runs inside the first paintGL(), because the GL calls need a current context.
bool VntApplication::initModules()
{
    logInfo() << "Initialize OpenGL extensions";
    GngGL::initExtensions();
    filterForSoftwareRenderer();
    if (!GngGL::hasFramebufferObject())
        theOptions.use_fbo = false;
    VntUserInterface::current().initStyle(theOptions.ui_font_size, devicePixelRatio());
    if (!initFlightSteps())
        return false;
    theOptions.use_grand_prix_rules = situation.regatta_start;
    logDebug() << "Enter flight mode";
    // Comes last on purpose: until now currentScreen is null, so a box's event loop during the
    // start can neither step nor draw a half-built flight.
    switchToFlightModule();
    return true;
}

// Steps 4 to 20 of the start: the flight screen's set-up in its fixed order.
bool VntApplication::initFlightSteps()
{
    // The first failure ends the sequence with false. Later steps build on earlier ones: the map
    // screen takes the flight's terrain group, and the prefetch takes the player's position.
    VntFlightModule& flight = *flightModule;
    logDebug() << "Init flight module...";
    if (!flight.init())
        return stepFailed("Flight module init failed!", "flight module");
    logDebug() << "Flight module initialized";

    logDebug() << "Init scenery...";
    if (!flight.initScenery(sceneryFolder()))
        return stepFailed("Scenery init failed!", "scenery");
    logDebug() << "Scenery initialized";
    flight.initAirspace(sceneryFolder());
    flight.year = situation.year;
    flight.startClock(situation, nowUtcSeconds());

    logDebug() << "Init weather...";
    if (!flight.initWeather(situation))
        return stepFailed("Weather init failed!", "weather");
    logDebug() << "Weather initialized";

    logDebug() << "Init player aircraft: " << aircraftId;
    if (!flight.initPlayerAircraft(situation, resumed))
        return stepFailed("Aircraft initialize failed!", "aircraft");
    logDebug() << "Player aircraft initialized";
    // An airport without a name means the situation has none, and the step is left out.
    if (!situation.airport.name.empty())
        flight.initAirport(situation.airport);

    logDebug() << "Init aerotow...";
    // A resumed flight is past its launch, so neither the tow nor the winch is set up again,
    // whatever the situation says.
    if (!resumed && situation.aerotow && !flight.initTowplane(situation.towplaneId, situation.yaw))
        return stepFailed("Aerotow initialize failed!", "aerotow");
    logDebug() << "Aerotow initialized";

    logDebug() << "Init winch launch...";
    // A length of 0 in the situation means "not given": 0 with 1000 in the options gives 1000,
    // while 800 in the situation stays 800.
    double cableLength = situation.winch_cable_length == 0 ? theOptions.winch_cable_length : situation.winch_cable_length;
    if (!resumed && situation.winchlaunch && !flight.initWinchLaunch(situation.yaw, cableLength))
        return stepFailed("Winch launch initialize failed!", "winch launch");
    logDebug() << "Winch launch initialized";
    flight.initCompetition(situation);

    logDebug() << "Init map screen...";
    if (!mapScreen->init(flight.terrainGroup))
        return stepFailed(nullptr, "map screen");
    logDebug() << "Init other aircraft..";
    flight.initOtherAircraft(situation, resumed);
    if (situation.uav && !flight.initUAV(situation.uav_cruise_alt, situation.uav_cruise_speed)) {
        stepFailed(nullptr, "UAV flight");
        logError() << "Error: couldn't initialize UAV flight!";
        return false;
    }
    flight.setViewAircraft(flight.playerAircraft);

    // The loader threads run flat out while the start waits for them.
    BtkThread::setYield(0);
    flight.prefetchTerrain(flight.playerLatitude(), flight.playerLongitude());
    // Back to the user's setting once the wait is over, so that the loaders no longer run at full
    // rate during the flight.
    BtkThread::setYield(theOptions.thread_yield);
    // Must run before a screen becomes current, because idleEvent() reads the elapsed time as soon
    // as there is one.
    mouseIdleTimer.start();
    cursorVisible = true;

    if (situation.multiplayer && !flight.connectMultiplayer(situation))
        return stepFailed("Init multiplayer failed!", "multiplayer");
    return true;
}

void VntApplication::idleEvent()
{
    // One step per painted frame: until paintGL() has cleared the flag, further timer ticks do
    // nothing. While the window is not painted, the simulation therefore stands still.
    if (framePending)
        return;
    if (currentScreen) {
        currentScreen->step();
        bool idle = mouseIdleTimer.elapsed() > cursorHideMs;
        // Qt stacks override cursors, so each set needs exactly one restore. cursorVisible makes
        // sure that only a change of state touches the stack.
        if (idle && cursorVisible) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
            cursorVisible = false;
        } else if (!idle && !cursorVisible) {
            QGuiApplication::restoreOverrideCursor();
            cursorVisible = true;
        }
    }
    // update() only asks for a paint; the drawing happens later in paintGL(), from the event loop.
    update();
    framePending = true;
}

void VntApplication::paintGL()
{
    if (!modulesInitialised) {
        // Set first: the box of a failed step runs an event loop that may paint again.
        modulesInitialised = true;
        // After a failure the rest of this paint still runs, but currentScreen is null and nothing
        // is drawn. The queued call ends the program once the paint has returned.
        if (!initModules()) {
            // Closing the window inside its own paint would pull the surface from under Qt.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    exitProcess();
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        logDebug() << "Actual OpenGL format: ";
        printSurfaceFormat(format());
        logDebug() << "Current size: " << width() << "x" << height();
        // The same call is made in cleanup() while displayModeChanged is set; here it is made only
        // while the flag is clear.
        if (theOptions.fullscreen && !displayModeChanged)
            ChangeScreenResolution(*this);
    }
    if (currentScreen) {
        // Asks the format the window really got, not the fsaa option, since the driver may grant
        // fewer samples than requested.
        const bool multisample = format().samples() > 0;
        if (multisample)
            setMultisample(true);
        currentScreen->render();
        if (multisample)
            setMultisample(false);
    }
    framePending = false;
}

// Qt passes logical pixels, the screens work in device pixels: 800x600 at a ratio of 1.5 becomes
// 1200x900. A size that arrives before a screen is current is not lost, as makeScreenCurrent()
// passes it on.
void VntApplication::resizeGL(int w, int h)
{
    const double ratio = devicePixelRatio();
    const int deviceWidth = int(w * ratio), deviceHeight = int(h * ratio);
    logDebug() << "resizeGL: " << w << "x" << h << ", dev.scale = " << ratio << " => " << deviceWidth << "x"
               << deviceHeight;
    if (currentScreen)
        currentScreen->resize(deviceWidth, deviceHeight);
}

// Scales first and truncates after: x = 10.6 at a ratio of 1.5 is 15.9 and gives 15.
QPoint VntApplication::devicePosition(const QPointF& position) const
{
    const double ratio = devicePixelRatio();
    return QPoint(int(position.x() * ratio), int(position.y() * ratio));
}

void VntApplication::keyPressEvent(QKeyEvent* event)
{
    if (!currentScreen)
        return;
    // The position is the cursor's on the desktop, not in the window.
    QPoint position = devicePosition(QCursor::pos());
    currentScreen->keyPress(position.x(), position.y(), keyEventToCode(*event), event->text());
}

void VntApplication::keyReleaseEvent(QKeyEvent* event)
{
    if (!currentScreen)
        return;
    QPoint position = devicePosition(QCursor::pos());
    currentScreen->keyRelease(position.x(), position.y(), keyEventToCode(*event));
}

void VntApplication::mousePressEvent(QMouseEvent* event)
{
    if (!currentScreen)
        return;
    QPoint position = devicePosition(event->localPos());
    currentScreen->mousePress(position.x(), position.y(), buttonCode(event->button()));
    // Restarting the count is also what brings a hidden cursor back, at the next idleEvent().
    mouseIdleTimer.start();
}

void VntApplication::mouseReleaseEvent(QMouseEvent* event)
{
    if (!currentScreen)
        return;
    QPoint position = devicePosition(event->localPos());
    currentScreen->mouseRelease(position.x(), position.y(), buttonCode(event->button()));
}

void VntApplication::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!currentScreen)
        return;
    QPoint position = devicePosition(event->localPos());
    currentScreen->mouseDoubleClick(position.x(), position.y(), buttonCode(event->button()));
}

void VntApplication::mouseMoveEvent(QMouseEvent* event)
{
    if (!currentScreen)
        return;
    QPoint position = devicePosition(event->localPos());
    // With any button held the move counts as a drag; the screen is not told which button, so it
    // has to remember that from the press.
    if (event->buttons() != Qt::NoButton)
        currentScreen->mouseDrag(position.x(), position.y());
    else
        currentScreen->mouseMove(position.x(), position.y());
    mouseIdleTimer.start();
}

void VntApplication::wheelEvent(QWheelEvent* event)
{
    if (!currentScreen)
        return;
    // Truncated to whole logical pixels first, then scaled.
    QPointF logical(int(event->position().x()), int(event->position().y()));
    // x = 10.9 at a ratio of 2 becomes 10 and then 20, where scaling first would give 21.
    QPoint position = devicePosition(logical);
    // Only the vertical turn is passed on, in Qt's eighths of a degree: one notch of a common
    // wheel is 120.
    currentScreen->wheel(event->angleDelta().y(), position.x(), position.y(), heldButtonCodes(event->buttons()));
    mouseIdleTimer.start();
}

void VntApplication::makeScreenCurrent(VntScreen* screen)
{
    currentScreen = screen;
    if (screen) {
        const double ratio = devicePixelRatio();
        // resizeGL() reaches only the current screen, so this one may have missed a change of size
        // while it was away. It gets the present size before it is activated.
        screen->resize(int(width() * ratio), int(height() * ratio));
        screen->activate();
    }
    webOutputTime = theOptions.web_output_interval;
}

void VntApplication::switchToFlightModule()
{
    makeScreenCurrent(flightModule);
    // Brings back the mode that switchToMapScreen() put aside.
    labelMode = savedLabelMode;
}

void VntApplication::switchToMapScreen()
{
    makeScreenCurrent(mapScreen);
    // Saves the flight screen's label mode before the map's own value replaces it. Meant for
    // coming from the flight: called twice in a row, it would save the map's 1 over the flight's
    // mode.
    savedLabelMode = labelMode;
    labelMode = 1;
}

void VntApplication::scheduleWebOutput(double seconds)
{
    // Counts the given seconds as already elapsed: an interval of 60 with 10 leaves 50.
    webOutputTime = theOptions.web_output_interval - seconds;
}

void VntApplication::exitProcess()
{
    // Stopped first, so that no more steps are taken while the window closes or a box runs its
    // event loop. The launcher is started last, when the flight has been written. Ending the event
    // loop is left to the caller.
    idleTimer->stop();
    close();
    cleanup();
    reportUnsavedFlight();
    logInfo() << "vtsim: exit process";
    if (!launchGui())
        logError() << "vtsim: launch GUI failed!";
}

void VntApplication::quitOnSignal(const BtkQuitSignals::Caught& caught)
{
    // cleanup() clears theApplication, so a signal that comes after it finds nothing left to save
    // and only quits.
    if (quitBySignal || theApplication != this) {
        QCoreApplication::quit(); // a second signal, or the flight has ended already
        return;
    }
    // Set before exitProcess(), because reportUnsavedFlight() reads it to leave out its box.
    quitBySignal = true;
    const std::string sender = BtkQuitSignals::executableOf(caught.sender);
    // Canonical paths have their links resolved, so a launcher started through a link is still
    // recognised. A sender whose program is not known never counts as the launcher.
    const bool fromLauncher =
        !sender.empty() && QFileInfo(QString::fromStdString(sender)).canonicalFilePath() ==
                               QFileInfo(QString::fromStdString(programPath(guiProgram))).canonicalFilePath();
    logInfo() << "vtsim: signal " << caught.signal << " from process " << caught.sender
              << (fromLauncher ? " (the launcher)" : "") << ": quit";
    if (fromLauncher)
        guiProgram = "none"; // it is there already
    exitProcess();
    QCoreApplication::quit(); // also when no window was shown yet
}

void VntApplication::restartProcess()
{
    close();
    cleanup();
    reportUnsavedFlight();
    logInfo() << "vtsim: restart process";
    // The new run truncates vtsim.log as it starts: this one stops writing into it first.
    BtkLogger& log = BtkLogger::instance();
    // Kept so that the log can be reopened at the same level if the new run does not start.
    const int level = log.minimumLevel();
    log.handOver();
    if (!relaunchSimulator()) {
        // No new run has taken over the file, so this one appends to it again; otherwise the error
        // line below would have nowhere to go.
        log.open(logFilePath().c_str(), level, true);
        logError() << "vtsim: re-launch vtsim failed!";
    }
}

// The word (if any), then the folders this run was given: the started program works on the
// same ones.
std::vector<std::string> VntApplication::launchArguments(const std::string& word)
{
    std::vector<std::string> arguments;
    // launchGui() passes an empty word when no flight was saved; it must not become an empty
    // argument.
    if (!word.empty())
        arguments.push_back(word);
    for (const std::string& path : pathArguments())
        arguments.push_back(path);
    return arguments;
}

bool VntApplication::relaunchSimulator()
{
    // The new run gets this fixed situation, not the one this run was started with.
    return launchProgram(programPath("vtsim"), launchArguments("-stn=VUVozivori.stn"));
}

// Tells the launcher what to do with the flight: no word when none was saved, "-r" for a saved
// resumed flight, "-a" for any other saved one. Having no launcher to start counts as success, so
// the caller logs no error. Needs the flightSaved that cleanup() sets.
bool VntApplication::launchGui()
{
    if (guiProgram.empty() || guiProgram == "none") {
        logInfo() << "No GUI module selected, quitting";
        return true;
    }
    const std::string path = programPath(guiProgram);
    // Without a flight written now, the last one on disk is an older flight: not analysed.
    const std::string argument = !flightSaved ? "" : resumed ? "-r" : "-a";
    logDebug() << "launching GUI: " << path << " " << argument;
    return launchProgram(path, launchArguments(argument));
}

void VntApplication::reportUnsavedFlight()
{
    if (unsavedFlightProblem.empty())
        return;
    const std::string text = "The flight could not be saved: " + unsavedFlightProblem +
                             ".\nIt is not analysed and not added to the logbook; see " + logFilePath() + ".";
    logError() << "vtsim: " << text;
    if (!quitBySignal) // a signal asks for an end now, not for a box to be closed
        showErrorBox("Flight not saved", text);
    // Emptied so that the same flight is not reported twice.
    unsavedFlightProblem.clear();
}

// Can run more than once, as exitProcess() and the destructor both call it; each module is deleted
// and its pointer cleared only if it is still there.
void VntApplication::cleanup()
{
    // Screens give their GL objects back; the context is gone once the window has closed.
    if (isValid())
        makeCurrent();
    // Cleared before the modules are deleted, so an event that still arrives finds no screen
    // instead of a deleted one.
    currentScreen = nullptr;
    logDebug() << "VntApplication cleanup";
    if (displayModeChanged)
        ChangeScreenResolution(*this);
    VntUserInterface::current().cleanupFonts();
    GngFont::clearCache();
    logDebug() << "cleanup fonts done";
    if (flightModule) {
        flightModule->cleanup();
        // Both results are copied before the delete, because the launch and the report need them
        // when the module is gone. A second pass finds no module and leaves them as they are.
        flightSaved = flightModule->playerFlightSaved;
        unsavedFlightProblem = flightModule->playerFlightProblem;
        delete flightModule;
        flightModule = nullptr;
        logDebug() << "cleanup flight module done";
    }
    if (mapScreen) {
        delete mapScreen;
        mapScreen = nullptr;
        logDebug() << "cleanup map module done";
    }
    // Qt's image conversions run on its pool; its idle threads would outlive the program.
    QThreadPool::globalInstance()->waitForDone();
    // Clears the global only if it still points here, so another instance that has registered
    // itself meanwhile stays known.
    if (theApplication == this)
        theApplication = nullptr;
}
