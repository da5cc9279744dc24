// The host page's local server: started detached with its situation file, watched through
// its pid file once a second and stopped through its kill file.
#include "launcher/app/MultiplayerWidget.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/MainWindow.h"
#include "navdata/VntOptions.h"
#include "ui_MultiplayerWidget.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cerrno>
#include <csignal>

namespace {

// Both files lie in serversDir() and hold two lines each: the pid file the process id and the
// start time in seconds, the kill file the minutes and the message given to requestServerStop.
const char* const pidName = "VTServer.pid";
const char* const killName = "VTServer.kill";
const char* const shutdownText = "Server is shutting down";

bool writeLines(const QString& path, const QString& first, const QString& second)
{
    // Written whole under a temporary name, so the server never reads half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((first + "\n" + second + "\n").toUtf8());
    return file.commit();
}

// A process id that names no process of this machine; 0 and below name none we can check.
bool processGone(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH counts as
    // gone: EPERM, for one, means that the process lives but belongs to another user. The sign is
    // tested first because kill() takes 0 and negative values as process groups.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

// The path ends in a slash, so callers append a file name directly.
QString MultiplayerWidget::serversDir()
{
    const QString path = QString::fromStdString(Btk::userDir) + "/servers/";
    // Before the paths are known this would be a folder at the file system's root.
    if (!Btk::userDir.empty())
        Btk::makeFolder(path.toStdString());
    return path;
}

// Which way the button acts follows serverRunning, which updateServerStatus renews from the pid
// file. A server found at launcher start is therefore stopped by the first click, not started a
// second time.
void MultiplayerWidget::startStopServer()
{
    if (serverRunning)
        requestServerStop(shutdownText, 0);
    else
        startServer();
}

void MultiplayerWidget::stopServer() { requestServerStop(shutdownText, 0); }

void MultiplayerWidget::startServer()
{
    // Joining automatically goes straight to connectMP() and does not pass through
    // verifyConnect(), so the name is demanded and saved here, before anything is launched.
    // Hosting without joining needs no name.
    if (ui_->auto_join_->isChecked()) {
        if (ui_->player_name_->text().isEmpty()) {
            LauncherPrompts::warning(this, "Missing info", "You must select a Pilot name (Nickname)");
            return;
        }
        saveNickname();
    }
    const QString programDir = QString::fromStdString(Btk::programDir);
    const auto installError = [&programDir](const QString& firstLine) {
        LauncherPrompts::critical(nullptr, "Error",
                                  firstLine + QDir::toNativeSeparators(programDir) + "\nPlease check installation\n");
    };
    if (!QDir(programDir).exists()) {
        installError("couldn't find bin directory!\n");
        return;
    }
    // This moves the whole launcher, not just the child: the default serverStarter_ names no
    // working folder, so the server inherits the one set here.
    if (!QDir::setCurrent(programDir)) {
        installError("couldn't CD to bin directory!\n");
        return;
    }
    const QString program = QString::fromStdString(programPath("vtserver"));
    logInfo() << "Launching process: " << program;
    const QString folder = serversDir();
    if (!mainWindow_ || !mainWindow_->writeServerSituation(folder + "VTServer.stn")) {
        LauncherPrompts::critical(nullptr, "Error",
                                  "couldn't launch multiplayer server!\nreason: Save situation file failed\n");
        return;
    }
    QStringList arguments{"-stn=VTServer.stn", QString("-log=%1/VTServer.log").arg(folder)};
    // The index follows the order in which the constructor fills the box: 0 private, 1 local
    // network, 2 Internet. Internet mode gets both -web and -lan; every index other than 1 and 2,
    // including -1 for no choice, falls back to -private.
    const int mode = ui_->network_mode_->currentIndex();
    if (mode == 2)
        arguments << QString("-web=%1").arg(webServer);
    if (mode == 1 || mode == 2)
        arguments << "-lan";
    else
        arguments << "-private"; // reachable from this machine only
    for (const std::string& path : pathArguments())
        arguments << QString::fromStdString(path);
    qint64 pid = -1;
    // An unset starter counts as a failed launch. Up to here no member that describes the server
    // has changed, so returning leaves the page's state as it was.
    if (!serverStarter_ || !serverStarter_(program, arguments, &pid)) {
        LauncherPrompts::critical(
            nullptr, "Error", "couldn't launch multiplayer server!\nreason: vtserver.exe failed\nPlease check installation\n");
        return;
    }
    serverPid = pid;
    serverStartTime = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    // The launcher writes the pid file itself because updateServerStatus takes the state from that
    // file, not from the members set here.
    if (!writeLines(folder + pidName, QString::number(pid), QString::number(serverStartTime)))
        logError() << "Cannot write " << folder << pidName;
    serverRunning = true;
    ui_->server_status_->setText(QString("Server is running (PID=%1)").arg(pid));
    ui_->start_stop_button_->setText("Stop server");
    refreshServerList();
    // The join is only noted here. updateServerStatus carries it out on a later tick, once it has
    // read the pid file and found no kill file, and by then the host and port fields must already
    // point at the own server.
    if (ui_->auto_join_->isChecked()) {
        ui_->hostname_->setText(ui_->server_address_->text());
        ui_->port_->setText(ui_->server_port->text());
        autoJoinPending = true;
    }
}

// Asks for the stop by writing the kill file; no signal is sent and nothing waits for the process.
// If the file cannot be written, the result is false and the server still counts as running, but a
// pending join is dropped either way. The button stays disabled until updateServerStatus finds the
// pid file or the process gone and calls showStopped().
bool MultiplayerWidget::requestServerStop(const QString& message, int minutes)
{
    autoJoinPending = false;
    if (!writeLines(serversDir() + killName, QString::number(minutes), message))
        return false;
    serverRunning = false;
    serverPid = -1;
    serverStartTime = 0;
    ui_->server_status_->setText(shutdownText);
    ui_->start_stop_button_->setEnabled(false);
    return true;
}

void MultiplayerWidget::showStopped()
{
    serverRunning = false;
    ui_->server_status_->setText("Server is stopped");
    ui_->start_stop_button_->setEnabled(true);
    ui_->start_stop_button_->setText("Start server");
}

// Derives the state afresh from the files on each call, so a server left running by an earlier
// launcher is picked up too. No pid file means stopped, a dead process means stopped after
// removing the files, a kill file means shutting down, and anything else means running.
void MultiplayerWidget::updateServerStatus()
{
    const QString folder = serversDir();
    QFile pidFile(folder + pidName);
    // A FIFO in the pid file's place would block the launcher in the open.
    if (!Btk::isRegularFile((folder + pidName).toStdString()) ||
        !pidFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showStopped();
        return;
    }
    QTextStream in(&pidFile);
    qint64 pid = 0;
    qint64 start = 0;
    in >> pid;
    // A stream that has failed once keeps its bad status, so an unreadable pid also turns the
    // start time into 0. A pid of 0 is not reported as gone by processGone(), so the files are
    // then left in place.
    if (in.status() != QTextStream::Ok)
        pid = 0;
    in >> start;
    if (in.status() != QTextStream::Ok)
        start = 0;
    pidFile.close();
    if (processGone(pid)) {
        // A server that ended without its clean-up would otherwise show as running for ever.
        logInfo() << "Server process " << pid << " is gone: removing its stale pid and kill files";
        QFile::remove(folder + pidName);
        // The kill file has to go as well: if it stayed, the next server started would be shown as
        // shutting down with its button locked.
        QFile::remove(folder + killName);
        serverPid = -1;
        serverStartTime = 0;
        showStopped();
        return;
    }
    serverPid = pid;
    serverStartTime = static_cast<uint32_t>(start);
    serverRunning = true;
    // A stop is already under way. The button is locked against a second request, and the early
    // return also keeps a pending join from reaching a server that is closing.
    if (QFile::exists(folder + killName)) {
        ui_->server_status_->setText(shutdownText);
        ui_->start_stop_button_->setEnabled(false);
        return;
    }
    ui_->server_status_->setText(QString("Server is running (PID=%1)").arg(serverPid));
    ui_->start_stop_button_->setEnabled(true);
    ui_->start_stop_button_->setText("Stop server");
    if (autoJoinPending) {
        logDebug() << "Auto-connecting to own server";
        // Cleared before the call, so that one start leads to one join even if a further tick
        // arrives while connectMP() is at work.
        autoJoinPending = false;
        if (mainWindow_)
            mainWindow_->connectMP();
    }
}

void MultiplayerWidget::saveNickname()
{
    const std::string name = ui_->player_name_->text().toUtf8().toStdString();
    // An empty field does not wipe the stored name, and an unchanged one does not cause the
    // options to be written again.
    if (name.empty() || name == launcherOptions.mp_nickname)
        return;
    launcherOptions.mp_nickname = name;
    launcherOptions.saveToUserDir();
}
