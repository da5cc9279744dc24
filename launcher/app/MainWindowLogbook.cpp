// The main window between the analysis page and the logbook: the simulator's last flight
// analysed and filed with a dated copy of its IGC file, and a logbook row shown again.
#include "launcher/app/MainWindow.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "launcher/analysis/AnalysisDialog.h"
#include "launcher/analysis/LogBook.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/AircraftSelect.h"
#include "launcher/setup/Airport.h"
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/Task.h"
#include "ui_MainWindow.h"

#include <QDate>
#include <QFile>
#include <QLocale>

namespace {

QString userFolder()
{
    return QString::fromStdString(Btk::userDir);
}

} // namespace

bool MainWindow::analyzeLastFlight(const QString& path)
{
    ui_->mainStack->setCurrentWidget(analysis_);
    if (!analysis_->loadIGC(path))
        return false;
    if (Task* task = location_->currentTask())
        analysis_->setTask(task);
    analysis_->analyzeFlight();
    if (analysis_->flightTime() > 60.0)
        addToLogbook();
    return true;
}

void MainWindow::addToLogbook()
{
    logInfo() << "addToLogbook";
    const QDate today = QDate::currentDate();
    const QString date = QLocale::system().toString(today, QLocale::ShortFormat);
    const AircraftSelect* aircraft = aircraft_->currentAircraft();
    if (!aircraft) {
        LauncherPrompts::warning(this, tr("Internal error!"), tr("No selected aircraft found in .stn file!"));
        return;
    }
    const QString registration = aircraft->registration().isEmpty() ? aircraft->compId() : aircraft->registration();
    LogbookFlight flight;
    flight.flightTime = analysis_->flightTime();
    flight.engineTime = analysis_->engineTime();
    if (flight.flightTime > 0)
        logDebug() << "flt_time = " << flight.flightTime;
    if (const Airport* airport = location_->airportDialog()->getAirport())
        flight.airfield = airport->name;
    if (Task* task = analysis_->task()) {
        analysis_->analyzeTask();
        flight.hasTask = true;
        flight.taskDistance = analysis_->taskDistance();
        flight.taskSpeed = analysis_->taskSpeed();
        flight.taskName = task->getName();
    }
    const QStringList texts = LogBook::flightTexts(flight);

    const QString igcFolder = ensureDirectory(userFolder() + "/IGC") + "/";
    const QString name = LogBook::nextCopyName(igcFolder, today);
    logInfo() << "Copy IGC file -> " << name;
    const QString source = userFolder() + "/log/lastflight.igc";
    if (!QFile::copy(source, igcFolder + name))
        logError() << "Copy IGC file failed: " << source << " -> " << igcFolder + name;
    logBook_->addEntry(date, aircraft->aircraftType(), registration, texts[0], texts[1], texts[2], texts[3], texts[4],
                       name);
    logBook_->save();
}

void MainWindow::analyzeDialogIGC(const QString& logfile)
{
    ui_->mainStack->setCurrentWidget(analysis_);
    if (analysis_->loadIGC(logfile))
        analysis_->loadDeclaredTask();
    else
        LauncherPrompts::warning(this, tr("error"), tr("Couldn't load IGC file for analysis!\n."));
}
