// vtserver: the windowless multiplayer server. Qt only for the application's names and
// paths; failures go to standard error, never to a display.
#include "base/BtkApplicationPaths.h"
#include "base/BtkQuitSignals.h"
#include "server/VntServer.h"

#include <QCoreApplication>

#include <clocale>
#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Ventora");
    QCoreApplication::setApplicationName("Ventora Simulator");
    QCoreApplication::setApplicationVersion(QString("%1.%2.%3").arg(1).arg(20).arg(5));
    QCoreApplication::setOrganizationDomain("ventora.invalid");
    std::setlocale(LC_ALL, "C");
    if (!initApplicationPaths(argc, argv)) {
        std::cerr << "Fatal Error: Initialize application paths failed. Check installation!\n";
        return 1;
    }
    BtkQuitSignals::install(); // the main loop takes them as a shutdown now
    auto* server = new VntServer; // lives until the process ends
    if (!server->startup(argc, argv))
        return 1;
    server->mainLoop();
}
