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
#include <QFileInfo>
#include <QLocale>

namespace {

QString userFolder()
{
    return QString::fromStdString(Btk::userDir);
}

// The first fix of an IGC file: the line of its first B record, empty without one.
QString firstFixLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The two limits bound the work on a file that has no B record: at most 10000 reads of at most
    // 4096 bytes, about 40 MB. Trimming drops the line end, so copies with different line ends
    // still compare equal.
    for (int lines = 0; lines < 10000 && !file.atEnd(); ++lines) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith('B'))
            return QString::fromLatin1(line);
    }
    return QString();
}

// The flight log is written all through a flight and its IGC file from it at the end: an
// IGC file older than the log beside it is an earlier flight's.
bool olderThanItsFlightLog(const QString& igcPath)
{
    // Both files must exist for a verdict. An IGC file without a log beside it, or one with
    // exactly the same time, is taken as current.
    const QFileInfo igc(igcPath);
    const QFileInfo log(igc.absolutePath() + "/flight.log");
    return igc.exists() && log.exists() && igc.lastModified() < log.lastModified();
}

} // namespace

// Returns the bare file name that the logbook row will store, or an empty string when the IGC
// folder cannot be made. For a resumed flight it also changes the logbook, so it has to run before
// the new row is added.
QString MainWindow::copyLastFlight(const QDate& day, bool resumed)
{
    const QString igcFolder = userFolder() + "/IGC";
    if (ensureDirectory(igcFolder).isEmpty()) {
        logError() << "Copy IGC file failed: the folder " << igcFolder << " cannot be made";
        LauncherPrompts::warning(this, tr("error"),
                                 tr("The folder <tt>%1</tt> cannot be made: the flight is in the logbook without "
                                    "its IGC file.")
                                     .arg(igcFolder));
        return QString();
    }
    const QString source = userFolder() + "/log/lastflight.igc";
    // A name comes back only when the last row's copy is the earlier part of this same flight. In
    // each other case the name stays empty and a new one is taken for the day.
    QString name = resumed ? resumedPartCopy(igcFolder + "/", source) : QString();
    if (!name.isEmpty()) {
        logInfo() << "Resumed flight: its row and copy " << name << " replace the earlier part's";
        // The caller adds the row of the whole flight afterwards, so the number of rows stays the
        // same.
        logBook_->removeLastEntry();
        // QFile::copy() does not overwrite an existing file, so the earlier part's copy must go
        // before the whole flight can take its name.
        QFile::remove(igcFolder + "/" + name);
    } else {
        name = LogBook::nextCopyName(igcFolder + "/", day);
    }
    logInfo() << "Copy IGC file -> " << name;
    if (!QFile::copy(source, igcFolder + "/" + name))
        logError() << "Copy IGC file failed: " << source << " -> " << igcFolder + "/" + name;
    return name;
}

// Returns true when the flight was analysed, even if it was too short for the logbook. False means
// a stale file, a failed load or a window that was shut down by the time the load returned.
bool MainWindow::analyzeLastFlight(const QString& path, bool resumed)
{
    ui_->mainStack->setCurrentWidget(analysis_);
    if (olderThanItsFlightLog(path)) {
        logError() << "Not analysed: " << path << " is older than the flight log beside it, so the flight that "
                   << "ended was not saved";
        LauncherPrompts::warning(this, tr("error"),
                                 tr("The last flight was not saved (its IGC file is older than its flight log).<p>"
                                    "It is not analysed and not added to the logbook."));
        return false;
    }
    if (!analysis_->loadIGC(path) || isShutDown())
        return false;
    // The task has to be set before the analysis runs. addToLogbook() later asks the analysis page
    // for it again, not the location page.
    if (Task* task = location_->currentTask())
        analysis_->setTask(task);
    analysis_->analyzeFlight();
    // The limit itself is excluded: a flight of exactly 60 seconds gets the message, one of 61
    // seconds gets a row and a copy.
    if (analysis_->flightTime() > 60.0)
        addToLogbook(resumed);
    else
        LauncherPrompts::information(this, tr("Logbook"),
                                     tr("The flight lasted %1 s in the air. Flights of a minute or less get no "
                                        "logbook row and no copy in the IGC folder.")
                                         .arg(int(analysis_->flightTime())));
    return true;
}

// The last row's copy is the earlier part of the resumed flight when both start at the
// same fix; its row and copy then give way to the whole flight's.
QString MainWindow::resumedPartCopy(const QString& igcFolder, const QString& lastFlight) const
{
    // Without this test the index of the last row would be -1 on an empty logbook.
    if (logBook_->rowCount() == 0)
        return QString();
    const QString copy = logBook_->row(logBook_->rowCount() - 1).value(LogBook::IgcFile);
    const QString first = firstFixLine(lastFlight);
    // The whole B record is compared, so time, position and altitudes must all agree. The test for
    // an empty first fix matters because two files without any fix would otherwise compare as
    // equal.
    if (copy.isEmpty() || first.isEmpty() || firstFixLine(igcFolder + copy) != first)
        return QString();
    return copy;
}

// Gathers the results of the finished analysis, files the IGC copy, then adds the row and saves
// the logbook. analyzeFlight() must have run before, as the times are read from the analysis page.
void MainWindow::addToLogbook(bool resumed)
{
    logInfo() << "addToLogbook";
    // Read once and used for both the row and the name of the copy, so a flight filed around
    // midnight cannot get two different dates.
    const QDate today = QDate::currentDate();
    const QString date = QLocale::system().toString(today, QLocale::ShortFormat);
    const AircraftSelect* aircraft = aircraft_->currentAircraft();
    // Leaves before copyLastFlight(), so without an aircraft neither a row nor a copy is made, and
    // a resumed flight's earlier row stays in place.
    if (!aircraft) {
        LauncherPrompts::warning(this, tr("Internal error!"), tr("No selected aircraft found in .stn file!"));
        return;
    }
    // The competition id stands in when the aircraft has no registration.
    const QString registration = aircraft->registration().isEmpty() ? aircraft->compId() : aircraft->registration();
    LogbookFlight flight;
    flight.flightTime = analysis_->flightTime();
    flight.engineTime = analysis_->engineTime();
    if (flight.flightTime > 0)
        logDebug() << "flt_time = " << flight.flightTime;
    if (const Airport* airport = location_->airportDialog()->getAirport())
        flight.airfield = airport->name;
    if (Task* task = analysis_->task()) {
        // Distance and speed are results of this call, so it must come before they are read.
        analysis_->analyzeTask();
        flight.hasTask = true;
        flight.taskDistance = analysis_->taskDistance();
        flight.taskSpeed = analysis_->taskSpeed();
        flight.taskName = task->getName();
    }
    // The five texts go into the row by position, so flightTexts() must return at least five
    // entries and keep their order.
    const QStringList texts = LogBook::flightTexts(flight);

    // Must come before addEntry(): for a resumed flight it removes the last row, which after
    // addEntry() would be the new one.
    const QString name = copyLastFlight(today, resumed);
    logBook_->addEntry(date, aircraft->aircraftType(), registration, texts[0], texts[1], texts[2], texts[3], texts[4],
                       name);
    logBook_->save();
}

// Shows a stored flight with the task declared in its own file instead of the one on the location
// page. Nothing is added to the logbook here, and the file's age is not compared with the flight
// log.
void MainWindow::analyzeDialogIGC(const QString& logfile)
{
    ui_->mainStack->setCurrentWidget(analysis_);
    if (analysis_->loadIGC(logfile))
        analysis_->loadDeclaredTask();
    else
        LauncherPrompts::warning(this, tr("error"), tr("Couldn't load IGC file for analysis!\n."));
}
