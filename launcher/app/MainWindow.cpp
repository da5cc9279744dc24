/*
 * Builds the launcher window and carries it from start to quit. The constructor opens the log,
 * creates the pages and wires the buttons; init must follow, since it reads the adapter and the
 * options, fills the aircraft and scenery lists and only then loads a situation. The global
 * launcherOptions is shared by the defaults, the settings dialog and the scenery check, while
 * displayUnits remembers which units the pages show. Closing the window, a quit signal and the
 * destructor all meet in shutdown, which does its work once.
 */
#include "launcher/app/MainWindow.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "base/BtkThread.h"
#include "devices/joystick/GngJoysticks.h"
#include "engine/GngFont.h"
#include "engine/GngGL.h"
#include "launcher/app/AboutBox.h"
#include "launcher/analysis/AnalysisDialog.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/LauncherStartup.h"
#include "launcher/analysis/LogBook.h"
#include "launcher/app/MultiplayerWidget.h"
#include "launcher/settings/ConfigDialog.h"
#include "launcher/settings/JoystickProvider.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/FlightsDialog.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/WeatherDialog.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "simui/widgets/VntWidget.h"
#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <strings.h>

namespace {

constexpr int currentCfgVersion = 7;
// Where the missing-scenery message sends the user.
const char* const sceneryDownloadLine = "Sceneries can be downloaded from https://ventora.example.org/scenery\n";

QString userDir()
{
    return QString::fromStdString(Btk::userDir);
}

QString optionsPath()
{
    return userDir() + "/options.dat";
}

// The adapter's capabilities are read once per process; the defaults depend on them, and
// no GL view of the launcher may have started yet.
void readAdapterCapabilities()
{
    if (GngGL::isInitialized())
        return;
    QOpenGLContext context;
    QOffscreenSurface surface;
    if (!context.create()) {
        logError() << "No OpenGL context for the adapter's capabilities";
        return;
    }
    // The surface takes the format the context really got, which can differ from the one
    // requested; makeCurrent needs the two to be compatible.
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) {
        logError() << "No OpenGL context for the adapter's capabilities";
        return;
    }
    // Needs the context to be current, because GL can be queried only through a current one.
    GngGL::initExtensions();
    context.doneCurrent();
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), ui_(new Ui::MainWindow)
{
    // Comes before setupUi, so that any resource path the form uses can be resolved.
    initLauncherResources();
    ui_->setupUi(this);
    logStartup();
    ui_->versionButton->setText(LauncherVersion::text);
    createPages();
    connectButtons();
}

MainWindow::~MainWindow()
{
    // Does nothing if the window was already shut down; otherwise the aircraft options and tasks
    // are saved here, while their pages still exist.
    shutdown();
    // Frees only the struct of pointers; the widgets are children of the window and go with it.
    delete ui_;
}

void MainWindow::logStartup()
{
    // Btk::userDir must be set by now. A log that cannot be opened is reported on stderr and the
    // start goes on.
    std::string logPath = Btk::userDir + "/vt_gui.log";
    if (!BtkLogger::instance().open(logPath.c_str(), LOG_DEBUG, false))
        fprintf(stderr, "Couldn't open log file!\n");
    BtkThread::setYield(0);
    logDebug() << "Executable dir = " << Btk::programDir;
    logDebug() << "Application data dir = " << Btk::dataDir;
    logDebug() << "User data dir = " << Btk::userDir;
    logInfo() << "Started Ventora GUI...";
    logInfo() << "   Version.: " << LauncherVersion::text;
    logInfo() << "   Build...: " << LauncherVersion::patch;
    logInfo() << "   OS......: " << "Linux";
}

void MainWindow::createPages()
{
    // Created first, because the location and flights pages are handed this pointer.
    taskList_ = new TaskListDialog(this);
    taskList_->hide();
    aircraft_ = new AircraftDialog();
    // The stack numbers its widgets in the order they are added, and that order has to match enum
    // Page: aircraft 0, location 1, up to analysis 6. addWidget also makes the stack the parent,
    // which is why a page can be created without one.
    ui_->mainStack->addWidget(aircraft_);
    location_ = new LocationDialog(taskList_);
    ui_->mainStack->addWidget(location_);
    weather_ = new WeatherDialog();
    ui_->mainStack->addWidget(weather_);
    flights_ = new FlightsDialog(taskList_);
    ui_->mainStack->addWidget(flights_);
    logBook_ = new LogBook();
    ui_->mainStack->addWidget(logBook_);
    connect(logBook_, &LogBook::analyzeIGC, this, &MainWindow::analyzeDialogIGC);
    multiplayer_ = new MultiplayerWidget(this);
    ui_->mainStack->addWidget(multiplayer_);
    analysis_ = new AnalysisDialog(location_);
    ui_->mainStack->addWidget(analysis_);
    about_ = new AboutBox(this);
    about_->hide();
}

void MainWindow::connectButtons()
{
    connect(ui_->versionButton, &QPushButton::clicked, about_, &QWidget::show);
    connect(ui_->loadButton, &QPushButton::clicked, this, &MainWindow::openSituationFile);
    connect(ui_->saveButton, &QPushButton::clicked, this, &MainWindow::saveSituationFile);
    connect(ui_->optionsButton, &QPushButton::clicked, this, [this] { openConfigDialog(0); });
    struct PageButton
    {
        QPushButton* button;
        QWidget* page;
    };
    for (const PageButton& entry : {PageButton{ui_->aircraftButton, aircraft_}, {ui_->locationButton, location_},
                                    {ui_->weatherButton, weather_}, {ui_->trafficButton, flights_},
                                    {ui_->logbookButton, logBook_}}) {
        // A copy for the lambda: entry is gone after the loop, while the page pointer is still
        // needed at each click.
        QWidget* page = entry.page;
        connect(entry.button, &QPushButton::clicked, this, [this, page] { ui_->mainStack->setCurrentWidget(page); });
    }
    // Not in the table above, because showing this page also refreshes the server list.
    connect(ui_->mpButton, &QPushButton::clicked, this, [this] {
        ui_->mainStack->setCurrentWidget(multiplayer_);
        multiplayer_->refreshServerList();
    });
    // Goes through closeEvent and so through its question.
    connect(ui_->quitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->resumeButton, &QPushButton::clicked, this, &MainWindow::resume);
    connect(ui_->flyButton, &QPushButton::clicked, this, &MainWindow::fly);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMessageBox::StandardButton answer =
        LauncherPrompts::question(this, tr("Really quit?"), tr("Are you sure you want to quit?"));
    // Anything but Yes leaves the window open and the pages untouched.
    if (answer == QMessageBox::Yes) {
        event->accept();
        shutdown();
    } else {
        event->ignore();
    }
}

void MainWindow::shutdown(bool ask)
{
    if (shutDown_)
        return;
    // Set before anything below opens a box: a signal caught while the question waits calls
    // shutdown again, and that call must return at once.
    shutDown_ = true;
    // When a simulator has just been started, neither the login nor the server is touched.
    if (mpConnected && !launching)
        disconnectMP();
    if (multiplayer_ && multiplayer_->isServerRunning() && !launching && ask) {
        QMessageBox::StandardButton answer = LauncherPrompts::question(
            this, tr("Shutdown server?"), tr("The multiplayer server is still running, do you want to shut it down?"));
        if (answer == QMessageBox::Yes)
            multiplayer_->stopServer();
    }
    if (logBook_)
        logBook_->save();
    VntWidget::cleanupFonts();
    GngFont::clearCache();
    if (aircraft_) {
        // The options are saved from the page, so this has to come before the delete.
        aircraft_->saveAircraftOptions();
        delete aircraft_;
        // A deleted child leaves its parent by itself, so the window does not delete it a second
        // time; the null is for the test above.
        aircraft_ = nullptr;
    }
    if (location_) {
        location_->saveTasks();
        delete location_;
        location_ = nullptr;
    }
    // Has an effect only while an event loop runs, which is why runLauncher tests isShutDown
    // before it starts the loop.
    QCoreApplication::quit();
}

void MainWindow::init(const QString& stnPath)
{
    readAdapterCapabilities();
    const QString path = optionsPath();
    // A missing or unreadable file leads to the defaults, which are written at once.
    if (!loadOptions(path)) {
        setDefaultOptions();
        launcherOptions.write(path.toStdString());
    }
    displayUnits = launcherOptions.units;
    multiplayer_->setWebServer(QString::fromStdString(launcherOptions.mp_webserver));
    multiplayer_->setNickname(QString::fromStdString(launcherOptions.mp_nickname));

    setWindowTitle("Ventora Simulator");
    aircraft_->clearAircraftList();
    location_->clearSceneryList();
    aircraft_->loadAircraft();
    location_->loadSceneries();

    // When the file cannot be loaded, a default-constructed situation is applied, so the pages do
    // not depend on the file being there.
    if (!loadSituation(stnPath))
        applySituation(VntSituation());
    logBook_->load();

    // A version 6 file gives 6 < 7: the user is told, the settings named in setDefaultOptions are
    // reset and the dialog opens. The new number reaches the file only through openConfigDialog,
    // so after Cancel the message comes again at the next start.
    if (launcherOptions.cfg_version < currentCfgVersion) {
        LauncherPrompts::information(nullptr, tr("Configure simulator"),
                                     tr("New configuration options are available.\nPlease check the configuration "
                                        "and adjust\nthe settings to your needs.\n"));
        launcherOptions.cfg_version = currentCfgVersion;
        setDefaultOptions();
        openConfigDialog(0);
    }
    if (!checkSceneries()) {
        LauncherPrompts::warning(
            nullptr, tr("Missing Scenery"),
            tr("No sceneries could be found.\nYou must install a scenery package before running the simulator.\n") +
                tr(sceneryDownloadLine) +
                tr("\nIf you have installed a scenery, but not in the default location,\nset up the scenery path "
                   "on the Configuration/General Page\n"));
        openConfigDialog(0);
    }
    // The result is not needed here: a failure is already logged and the launcher works without
    // controllers.
    checkJoysticks();
}

bool MainWindow::loadOptions(const QString& path)
{
    // A first start has no options yet: that is no failure to report on the console.
    if (!QFileInfo::exists(path)) {
        logInfo() << "No options file yet: " << path;
        return false;
    }
    return launcherOptions.read(path.toStdString());
}

// Resets the graphics settings below and leaves other options, such as the units and the scenery
// path, as they were. The tests at the end need what readAdapterCapabilities found, so init calls
// that first.
void MainWindow::setDefaultOptions()
{
    VntOptions& o = launcherOptions;
    logDebug() << "Set default config";
    o.use_triangle_lists = false;
    o.use_display_lists = true;
    o.use_vbo = false;
    o.texture_cache_idx = 3;
    o.terrain_pix_scale = 4.0;
    o.use_forest = true;
    o.tree_spread_distance = 20.0;
    o.tree_far_distance = 3000.0;
    o.canopy_reflection_mode = 1;
    o.env_mapping = true;
    o.terrain_shadows = true;
    o.terrain_noise = true;
    o.anisotropic_filter = 2.0;
    o.fsaa = 4;
    o.screen_depth = 32;
    o.fullscreen = false;
    logDebug() << "Default screen res: " << o.screen_width << "x" << o.screen_height;
    // Only ever switched off here: what the adapter lacks cannot be used.
    if (!GngGL::hasFramebufferObject())
        o.use_fbo = false;
    // Both were switched on above, so these tests have to follow the assignments: without shader
    // objects the two end up false.
    if (!GngGL::hasShaderObjects()) {
        o.use_forest = false;
        o.terrain_noise = false;
    }
    if (!GngGL::hasCubeMap())
        o.env_mapping = false;
}

// True at the first folder with an icon.png one level below a root. With the path "/a;/b" and the
// file /b/alps/icon.png, /a gives nothing and /b settles it.
bool MainWindow::checkSceneries()
{
    // The default is stored in the options and not just used here, so a settings dialog opened
    // afterwards is loaded with it.
    if (launcherOptions.scenery_path.empty())
        launcherOptions.scenery_path = Btk::dataDir + "/scenery";
    const QStringList roots = QString::fromStdString(launcherOptions.scenery_path).split(';');
    for (const QString& root : roots) {
        const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& folder : folders)
            if (QFileInfo::exists(root + "/" + folder + "/icon.png"))
                return true;
    }
    return false;
}

namespace {
// How many (device block id, connected controller) pairs are equal, ignoring case. Each
// block's ids count up to its first closing brace.
int countKnownJoysticks(const std::string& path, const GngJoysticks& joysticks)
{
    BtkCfgFile file(path);
    // No file means no known controller: each connected one then counts as new.
    if (!file.is_open())
        return 0;
    int count = 0;
    char line[512];
    while (file.getLine(line, sizeof line)) {
        if (!file.isBlock(line, "device"))
            continue;
        // Reads on from the same position, so this loop uses up the block and the outer one
        // continues after its brace.
        while (file.getLine(line, sizeof line) && !BtkCfgFile::isBlockEnd(line)) {
            std::string id;
            if (!BtkCfgFile::getString(line, "id", id))
                continue;
            // No break: two controllers of the same id both match one block and count 2, which
            // keeps the second from being taken for new.
            for (int i = 0; i < joysticks.size(); ++i)
                if (strcasecmp(id.c_str(), joysticks.at(i).guidText.c_str()) == 0)
                    ++count;
        }
    }
    return count;
}
} // namespace

// False only when the controllers cannot be initialised; none, known ones and new ones all give
// true.
bool MainWindow::checkJoysticks()
{
    GngJoysticks joysticks;
    // winId creates the native window if there is none yet, so there is a handle to pass.
    if (!JoystickProvider::current().init(joysticks, reinterpret_cast<void*>(winId()))) {
        logError() << "Init joystick devices failed!";
        return false;
    }
    if (joysticks.size() == 0)
        return true;
    // Two controllers with one stored id give 1 < 2 and the message comes; with both stored, 2 < 2
    // does not hold.
    if (countKnownJoysticks(Btk::userDir + "/joystick.dat", joysticks) < joysticks.size()) {
        LauncherPrompts::information(
            nullptr, tr("Configure simulator"),
            tr("New joystick detected.\nPlease check the configuration and adjust\nthe settings to your needs.\n"));
        openConfigDialog(ConfigDialog::Joystick);
    }
    joysticks.release();
    return true;
}

void MainWindow::openConfigDialog(int page)
{
    ConfigDialog dialog(this);
    dialog.loadModules(launcherOptions);
    // Page 0 leaves the dialog on the page it opens with.
    if (page > 0)
        dialog.showModule(page);
    // Copied before storeModules overwrites the options, to tell afterwards whether the scenery
    // list must be rebuilt.
    const std::string oldSceneryPath = launcherOptions.scenery_path;
    // Cancel returns before storeModules, so nothing is taken over or written.
    if (LauncherPrompts::exec(dialog) != QDialog::Accepted)
        return;
    dialog.storeModules(launcherOptions);
    // displayUnits still holds what the pages show, so they are told only when the units really
    // changed.
    if (launcherOptions.units != displayUnits) {
        displayUnits = launcherOptions.units;
        location_->unitsChanged();
        weather_->unitsChanged(displayUnits);
    }
    const QString path = optionsPath();
    logInfo() << "Save config: " << path;
    if (!launcherOptions.write(path.toStdString())) {
        logError() << "Error: couldn't write config file " << path;
        LauncherPrompts::warning(this, tr("error"),
                                 tr("Couldn't write config file!\n.Please ensure that you have write access "
                                    "to\nthe installation directory"));
        return;
    }
    if (launcherOptions.scenery_path != oldSceneryPath)
        reloadSceneries();
}

void MainWindow::reloadSceneries()
{
    const bool hadScenery = location_->currentScenery() != nullptr;
    // Kept by path, since the scenery pointer cannot be used once the list is cleared.
    const QString selectedPath = hadScenery ? location_->currentScenery()->path() : QString();
    // The pages as they stand, to be set again on the rebuilt list: the records the
    // airfield and task panels point into go with the old list.
    VntSituation kept;
    if (hadScenery) {
        fillFlightSituation(kept);
        location_->saveTasks();
    }
    location_->clearSceneryList();
    location_->loadSceneries();
    if (!hadScenery)
        return;
    // The scenery has to be selected before the start and the task, which refer to places in it.
    // If its path is no longer listed, the kept values are dropped and the user chooses anew.
    if (!location_->selectScenery(selectedPath)) {
        LauncherPrompts::warning(this, tr("Scenery location changed"),
                                 tr("Couldn't find scenery '") + selectedPath +
                                     tr("'\nPlease select an existing scenery.\n"));
        return;
    }
    applyStart(kept, QString::fromLocal8Bit(kept.airport.name.c_str()),
               QString::fromLocal8Bit(kept.airport.runway.c_str()), kept.latitude, kept.longitude);
    applyTask(kept);
}

void MainWindow::openSituationFile()
{
    const QString path = LauncherPrompts::getOpenFileName(this, tr("Choose a file to open"), userDir() + "/situation",
                                                          tr("Situation files (*.stn);;All Files (*)"));
    // An empty path means Cancel, which is no error and gets no box.
    if (path.isEmpty())
        return;
    if (!loadSituation(path))
        LauncherPrompts::warning(this, tr("error"), tr("Load situation file <br><tt>") + path + tr("</tt>\n failed!"));
}

void MainWindow::saveSituationFile()
{
    QString path = LauncherPrompts::getSaveFileName(this, tr("Choose a file to save"), userDir() + "/situation",
                                                    tr("Situation files (*.stn);;All Files (*)"));
    if (path.isEmpty())
        return;
    // The name "ridge" becomes "ridge.stn", while "RIDGE.STN" stays as typed because case is
    // ignored.
    if (!path.endsWith(".stn", Qt::CaseInsensitive))
        path += ".stn";
    if (!writeSituation(path))
        LauncherPrompts::warning(this, tr("error"), tr("Save situation file <br><tt>") + path + tr("</tt>\n failed!"));
}

