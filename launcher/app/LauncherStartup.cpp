/*
 * Takes the process from its raw arguments to the Qt event loop. vtGuiMain fixes the GL format,
 * creates and names the application and hands over to runLauncher, which resolves the paths, loads
 * the fonts, opens the main window and passes it the situation chosen on the command line. The
 * order matters: the window's constructor already needs the user folder for its log, and a quit
 * signal can end the start half way.
 */
#include "launcher/app/LauncherStartup.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkQuitSignals.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/MainWindow.h"
#include "sim/VntErrorBox.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSurfaceFormat>

#include <cstring>
#include <memory>

// A function at global scope, since Q_INIT_RESOURCE cannot be used inside a namespace.
static void registerBundle()
{
    Q_INIT_RESOURCE(launcher);
}

LauncherCommandLine scanCommandLine(int argc, char** argv)
{
    LauncherCommandLine line;
    // With "-r -stn=a.stn b -a" the scan stops at b: the last flight counts as resumed, the
    // situation is a.stn and the final -a is not seen.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-')
            break;
        if (strstr(arg, "-stn="))
            line.situationName = QString::fromLocal8Bit(strchr(arg, '=') + 1);
        else if (strcmp(arg, "-a") == 0 || strcmp(arg, "-r") == 0) {
            line.analyzeLastFlight = true;
            // The or keeps an earlier -r when -a follows it.
            line.resumedFlight = line.resumedFlight || arg[1] == 'r';
        }
    }
    return line;
}

QString situationPath(const QString& userDir, const QString& name)
{
    const QString folder = userDir + "/situation";
    // Never a path built on the empty result: reading and saving there then fail and say so.
    if (ensureDirectory(folder).isEmpty())
        logError() << "The situation folder " << folder << " cannot be made: situations are neither read nor saved";
    return folder + "/" + name;
}

void setLauncherSurfaceFormat()
{
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);
}

void setLauncherNames()
{
    QCoreApplication::setOrganizationName("Ventora");
    QCoreApplication::setApplicationName("Ventora Simulator");
    QCoreApplication::setApplicationVersion(
        QString("%1.%2.%3").arg(LauncherVersion::major).arg(LauncherVersion::minor).arg(LauncherVersion::patch));
}

void initLauncherResources()
{
    static bool done = false;
    if (!done)
        registerBundle();
    done = true;
}

int addLauncherFonts()
{
    // The font paths below start with ":/", so the bundle has to be registered first.
    initLauncherResources();
    int loaded = 0;
    for (const char* name : {"Lato-Regular.ttf", "Montserrat-Bold.ttf", "Montserrat-Regular.ttf",
                             "OpenSans-Regular.ttf", "OpenSans-Semibold.ttf", "Roboto-Medium.ttf",
                             "Roboto-Regular.ttf", "Oswald-Bold.ttf", "Oswald-Regular.ttf"})
        if (QFontDatabase::addApplicationFont(QString(":/fonts/") + name) >= 0)
            ++loaded;
    return loaded;
}

// Qt's debug output (the pages' traces) and its warnings go to vt_gui.log, not the console.
void logQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    switch (type) {
    case QtDebugMsg:
        logDebug() << text;
        break;
    case QtInfoMsg:
        logInfo() << text;
        break;
    case QtWarningMsg:
        logWarning() << text;
        break;
    default:
        logError() << text;
        break;
    }
}

int runLauncher(int argc, char** argv)
{
    qInstallMessageHandler(logQtMessage);
    // Must succeed before the window is built, whose constructor opens its log below Btk::userDir.
    if (!initApplicationPaths(argc, argv)) {
        showErrorBox("Fatal Error", "Initialize application paths failed. Check installation!");
        return 1;
    }
    addLauncherFonts();
    auto window = std::make_unique<MainWindow>(nullptr);
    MainWindow* shown = window.get();
    BtkQuitSignals::watch(shown, [shown](const BtkQuitSignals::Caught& caught) {
        logInfo() << "vt_gui: signal " << caught.signal << " from process " << caught.sender << ": quit";
        shown->shutdown(false);
    });
    window->show();
    LauncherCommandLine line = scanCommandLine(argc, argv);
    const QString userDir = QString::fromStdString(Btk::userDir);
    window->init(situationPath(userDir, line.situationName));
    // After a shutdown the aircraft and location pages are deleted, so the analysis is not
    // started.
    if (line.analyzeLastFlight && !shown->isShutDown())
        window->analyzeLastFlight(userDir + "/log/lastflight.igc", line.resumedFlight);
    // A signal that came while a box of the start was open has quit already: the loop
    // would start after that quit and never end.
    if (shown->isShutDown())
        return 0;
    return QCoreApplication::exec();
}

int vtGuiMain(int argc, char** argv)
{
    setLauncherSurfaceFormat();
    // Outlives the window, which runLauncher destroys before it returns. It also takes Qt's own
    // options out of argc and argv, so that scanCommandLine does not stop at the value of one such
    // as "-platform xcb".
    QApplication app(argc, argv);
    setLauncherNames();
    return runLauncher(argc, argv);
}
