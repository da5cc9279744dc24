/*
 * Brings the simulator up in a fixed order and then stays in Qt's event loop until it quits. Qt's
 * application object comes first, then the paths, the window, the signal watch and init; the
 * window shows only after init has succeeded.
 */
#include "sim/VntSimulatorMain.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "base/BtkQuitSignals.h"
#include "sim/VntApplication.h"
#include "sim/VntErrorBox.h"

#include <QApplication>

int runSimulator(int argc, char** argv, const VntApplicationFactory& factory)
{
    if (!initApplicationPaths(argc, argv)) {
        showErrorBox("Fatal Error", "Initialize application paths failed. Check installation!");
        return 1;
    }
    std::unique_ptr<VntApplication> application = factory ? factory() : std::make_unique<VntApplication>();
    VntApplication* app = application.get();
    BtkQuitSignals::watch(app, [app](const BtkQuitSignals::Caught& caught) { app->quitOnSignal(caught); });
    if (!application->init(argc, argv))
        return 1;
    logDebug() << "Show window";
    application->show();
    application->startSimulationLoop();
    logDebug() << "Start event loop";
    QCoreApplication::exec();
    return 0;
}

int vtsimMain(int argc, char** argv)
{
    // Outlives the simulator window, which runSimulator destroys before it returns; Qt widgets
    // need a living QApplication.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Ventora");
    QCoreApplication::setApplicationName("Ventora Simulator");
    QCoreApplication::setOrganizationDomain("ventora.example.org");
    // Gives "1.20.5".
    QCoreApplication::setApplicationVersion(QString("%1.%2.%3").arg(1).arg(20).arg(5));
    return runSimulator(argc, argv);
}
