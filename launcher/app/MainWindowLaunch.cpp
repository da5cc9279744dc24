// "Fly now!" and "Resume": the simulator is started detached from the program folder and
// the launcher ends; vtsim starts vt_gui again after the flight.
#include "launcher/app/MainWindow.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/LocationDialog.h"
#include "sim/VntProgramLauncher.h"

#include <QDir>

namespace {
// What the start message names; the program of this platform.
const char* const simulatorProgram = "vtsim";
} // namespace

// Tests the aircraft page first and stops at the first gap, so the user gets one warning at a
// time. A page that was not created counts like a page without a selection.
bool MainWindow::checkSelection()
{
    if (!aircraft_ || !aircraft_->currentAircraft()) {
        LauncherPrompts::warning(this, tr("No aircraft selected"), tr("You must select an aircraft before continuing."));
        return false;
    }
    if (!location_ || !location_->currentScenery()) {
        LauncherPrompts::warning(this, tr("No scenery selected"), tr("You must select a scenery before continuing."));
        return false;
    }
    return true;
}

// The situation file has to be complete before the simulator starts, since the simulator is told
// to read it. If the write fails, the launcher stays open with its pages as they were.
void MainWindow::fly()
{
    if (!checkSelection())
        return;
    const QString path = QString::fromStdString(Btk::userDir) + "/situation/VUVozivori.stn";
    if (!writeSituation(path)) {
        LauncherPrompts::critical(
            this, tr("error"),
            tr("Writing of situation file failed!<p>Please ensure that you have write access to the current disk!"));
        return;
    }
    aircraft_->saveAircraftOptions();
    // Only the bare file name is passed on; the folders go along separately through
    // pathArguments() in launchSimulator().
    launchSimulator("-stn=VUVozivori.stn");
}

void MainWindow::resume()
{
    if (!checkSelection())
        return;
    launchSimulator("-resume");
}

// Once the selection is accepted, each way out ends in shutdown(), on failure as well as on
// success. A null argument is allowed: it is logged as an empty text and left out of the argument
// list.
void MainWindow::launchSimulator(const char* argument)
{
    logInfo() << "Starting Ventora: params = " << (argument ? argument : "");
    if (!checkSelection())
        return;
    const QString programDir = QString::fromStdString(Btk::programDir);
    // Holds programDir by reference, so it may be called only while this function runs. It shuts
    // the window down but cannot leave the function, so each call needs its own return.
    const auto failed = [this, &programDir](const QString& firstLine) {
        LauncherPrompts::critical(nullptr, tr("Error"),
                                  firstLine + QDir::toNativeSeparators(programDir) + "\n" +
                                      tr("Please check installation\n"));
        shutdown();
    };
    if (!QDir(programDir).exists()) {
        failed(tr("couldn't find bin directory!\n"));
        return;
    }
    // Changes the working directory of the launcher process itself, so relative paths used after
    // this point resolve against the program folder.
    if (!QDir::setCurrent(programDir)) {
        failed(tr("couldn't CD to bin directory!\n"));
        return;
    }
    const std::string program = programPath(simulatorProgram);
    logInfo() << "Launching process: " << program;
    std::vector<std::string> arguments;
    if (argument)
        arguments.emplace_back(argument);
    for (const std::string& path : pathArguments()) // the simulator works on this launcher's folders
        arguments.push_back(path);
    if (!launchProgram(program, arguments)) {
        LauncherPrompts::critical(nullptr, tr("Error"),
                                  tr("couldn't launch simulator kernel!\nreason: %1 failed\nPlease check installation\n")
                                      .arg(simulatorProgram));
        shutdown();
        return;
    }
    // Set before shutdown() and only after a successful start; the failure paths above shut down
    // without setting it.
    launching = true;
    shutdown();
}
