/*
 * Reports the server and its players to a web service from a worker thread. Each post of the
 * semaphore starts one pass in run: a server update, then one update per registered player, sent
 * as form-encoded POSTs. A first request registers its subject, the ID in the reply is kept, and
 * later requests send that ID with the changing values. The worker reads copies of the players and
 * holds lock for the whole pass; setTask, addPlayer, updatePlayer and removePlayer do not take it
 * themselves, so another thread has to hold it around them.
 */
#include "server/VntUpdateThread.h"

#include "base/BtkLogger.h"
#include "navdata/VntTask.h"
#include "server/VntSrvPlayer.h"

#include <QByteArray>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace {

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// 51.123456 becomes 51.1235, and 1234567 becomes 1.23457e+06.
std::string significant6(double value) { return QString::number(value, 'g', 6).toStdString(); }

} // namespace

VntUpdateThread::VntUpdateThread() : semaphore(new BtkSemaphore) {}

VntUpdateThread::~VntUpdateThread()
{
    std::cerr << "Waiting for server update thread to exit...\n";
    // Also a worker that has not yet marked itself running: it must not outlive this object.
    if (runningFlag || isStarted()) {
        // Set before the post, so that the woken worker sees the flag and ends instead of sending.
        // A pass under way is finished first, and join waits for it.
        stopFlag = true;
        semaphore->post();
    }
    std::cerr << "join...";
    if (isStarted())
        join();
    std::cerr << " - ok\n";
}

void VntUpdateThread::setTask(const std::vector<VntTaskPoint>& points)
{
    taskPoints.clear();
    taskName = "Free Flight";
    taskDistance = 0;
    // Fewer than two points are no task: the name stays "Free Flight" and taskPoints stays empty,
    // so serverFields sends no TP fields.
    if (points.size() < 2)
        return;
    // A temporary task that serves only to work out the length, which is kept in kilometres. The
    // names are joined as "A - B - C".
    VntTask task;
    taskName.clear();
    for (const VntTaskPoint& point : points) {
        task.addTurnPoint(point);
        taskName += (taskName.empty() ? "" : " - ") + point.name;
    }
    task.computeLength();
    taskDistance = float(task.length / 1000);
    taskPoints = points;
}

void VntUpdateThread::run()
{
    runningFlag = true;
    std::cerr << "Start server update thread\n";
    for (;;) {
        if (stopFlag) {
            std::cerr << " - data reader exit\n";
            runningFlag = false;
            return;
        }
        semaphore->wait();
        if (stopFlag)
            continue; // woken to end, not to post
        // Held through the network calls too, so whoever else needs the lock may have to wait for
        // several requests.
        BtkScopedLock guard(lock);
        // Goes first, so that a server ID it brings is already in the player updates of the same
        // pass. The players are tried even when it fails.
        postServerUpdate(requestTimeoutMs);
        // Stopping at the first failure limits a pass to two failed requests, one for the server
        // and one for a player, instead of a timeout for each player.
        for (auto& entry : webPlayers)
            if (entry && !postPlayerUpdate(*entry, requestTimeoutMs))
                break; // the others wait for the next pass
    }
}

VntUpdateThread::Fields VntUpdateThread::serverFields() const
{
    // Once an ID is known, only the player count and the uptime go with it; name, scenery, task
    // and description travel with the registration alone.
    if (serverId >= 0)
        return {{"ID", std::to_string(serverId)}, {"NumPlayers", std::to_string(players)},
                {"Uptime", std::to_string(uptime)}};
    Fields fields = {{"Name", name},
                     {"Scenery", scenery},
                     {"Address", address},
                     {"Task", taskName},
                     {"TaskDist", fixed(taskDistance, 1)},
                     {"Port", std::to_string(gamePort)},
                     {"NumPlayers", std::to_string(players)},
                     {"MaxPlayers", std::to_string(maximumPlayers)},
                     {"Uptime", std::to_string(uptime)},
                     {"Description", description}};
    // TP0, TP1 and so on each hold name, latitude, longitude, elevation, radius, both angles and
    // oz, separated by commas. An angle of 45.9 is sent as 45.
    for (size_t i = 0; i < taskPoints.size(); ++i) {
        const VntTaskPoint& p = taskPoints[i];
        fields.emplace_back("TP" + std::to_string(i),
                            p.name + "," + significant6(p.lat) + "," + significant6(p.lon) + "," +
                                significant6(p.elevation) + "," + significant6(p.radius) + "," +
                                std::to_string(int(std::trunc(p.angle1))) + "," +
                                std::to_string(int(std::trunc(p.angle2))) + "," + std::to_string(p.oz));
    }
    return fields;
}

VntUpdateThread::Fields VntUpdateThread::playerFields(const VntWebPlayer& r) const
{
    // The names go out while the record has no ID, the flight values once it has one.
    if (r.id < 0)
        return {{"Name", r.name},           {"Nick", r.nick},
                {"Aircraft", r.aircraft},   {"Reg", r.registration},
                {"CompID", r.competitionId}, {"ServerID", std::to_string(serverId)}};
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    return {{"ID", std::to_string(r.id)},
            {"ServerID", std::to_string(serverId)},
            {"Crashed", flag(r.crashed)},
            {"OnGround", flag(r.onGround)},
            {"Idle", flag(r.idle)},
            {"Altitude", std::to_string(r.altitude)},
            {"Latitude", fixed(r.latitude, 5)},
            {"Longitude", fixed(r.longitude, 5)},
            {"Speed", fixed(r.speed, 1)},
            {"Heading", std::to_string(r.heading)},
            {"TaskDist", fixed(r.taskDistance, 1)},
            {"TaskTime", std::to_string(r.taskTime)},
            {"Finished", flag(r.finished)}};
}

std::string VntUpdateThread::encodeForm(const Fields& fields)
{
    // Names and nicks come from the players: "&" or "=" in them must not make fields of
    // their own, so every value is encoded, not only what a query string would escape.
    std::string body;
    // A value "A&B=C" is sent as "A%26B%3DC". The keys are appended as they are, so they must be
    // plain text that needs no encoding.
    for (const auto& [key, value] : fields) {
        if (!body.empty())
            body += '&';
        body += key + '=' + QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
    }
    return body;
}

// Takes the number from a line whose part before "=" is ID, with spaces allowed round both parts:
// "OK" followed by a line "ID = 42" gives 42. The last such line counts. Without one, id and valid
// stay as they were and the result is false, so the caller keeps the ID it has.
bool VntUpdateThread::readId(const std::string& reply, int32_t& id, bool& valid)
{
    bool found = false;
    const QStringList lines = QString::fromStdString(reply).split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList parts = line.split('=');
        if (parts.size() < 2 || parts[0].trimmed() != "ID")
            continue;
        bool ok = false;
        const int value = parts[1].trimmed().toInt(&ok, 10);
        id = ok ? value : 0;
        valid = ok;
        found = true;
    }
    return found;
}

bool VntUpdateThread::post(const std::string& path, const Fields& fields, int timeoutMs, std::string& reply,
                           std::string& error)
{
    // A transport that is set replaces the Qt network code and gets the same URL, body and
    // timeout.
    if (transport)
        return transport(baseUrl + path, encodeForm(fields), timeoutMs, reply, error);
    // Local to the call, because a QNetworkAccessManager has to be used in the thread that created
    // it.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(baseUrl + path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* answer = manager.post(request, QByteArray::fromStdString(encodeForm(fields)));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort makes the reply emit finished, so a timeout leaves the loop the same way as an answer
    // does and shows up as an error below.
    QObject::connect(&timer, &QTimer::timeout, answer, &QNetworkReply::abort);
    timer.start(timeoutMs);
    // A reply that has already finished would not signal again, and the loop would never end.
    if (!answer->isFinished())
        loop.exec();
    const bool ok = answer->error() == QNetworkReply::NoError;
    if (ok)
        reply = answer->readAll().toStdString();
    else
        error = answer->errorString().toStdString();
    delete answer;
    return ok;
}

// True means that the request went through, even when the reply held no usable ID.
bool VntUpdateThread::postServerUpdate(int timeoutMs)
{
    std::string reply, error;
    if (!post("/a/multiplayer/server_update/", serverFields(), timeoutMs, reply, error)) {
        logDebug() << "server update POST request failed: " << error;
        return false;
    }
    bool valid = false;
    if (readId(reply, serverId, valid)) {
        if (valid)
            logDebug() << "Got server ID = " << serverId;
        else
            logError() << "parse server ID failed!";
    }
    return true;
}

// Works like postServerUpdate, but the ID is kept in the player's own record, and false ends the
// loop in run.
bool VntUpdateThread::postPlayerUpdate(VntWebPlayer& record, int timeoutMs)
{
    std::string reply, error;
    if (!post("/a/multiplayer/player_update/", playerFields(record), timeoutMs, reply, error)) {
        logDebug() << "player update POST request failed: " << error;
        return false;
    }
    bool valid = false;
    if (readId(reply, record.id, valid)) {
        if (valid)
            logDebug() << "Got player ID = " << record.id;
        else
            logError() << "parse player ID failed!";
    }
    return true;
}

void VntUpdateThread::addPlayer(const VntSrvPlayer& p)
{
    if (p.playerId < 0 || p.playerId >= maxPlayers)
        return;
    // A fresh record replaces the one in the slot, so the web ID of the player before is not
    // carried over.
    auto entry = std::make_unique<VntWebPlayer>();
    entry->name = p.pilotName;
    entry->nick = p.nick;
    entry->aircraft = p.aircraftId;
    entry->registration = p.registration;
    entry->competitionId = p.competitionId;
    webPlayers[size_t(p.playerId)] = std::move(entry);
}

// Only the record goes, and no request is sent about it; run skips empty slots.
void VntUpdateThread::removePlayer(int id)
{
    if (id >= 0 && id < maxPlayers)
        webPlayers[size_t(id)].reset();
}

// Copies the flight values only; the names stay as addPlayer took them, and a player without a
// record is ignored.
void VntUpdateThread::updatePlayer(const VntSrvPlayer& p)
{
    if (p.playerId < 0 || p.playerId >= maxPlayers || !webPlayers[size_t(p.playerId)])
        return;
    VntWebPlayer& e = *webPlayers[size_t(p.playerId)];
    e.crashed = p.crashed;
    e.onGround = p.onGround;
    e.idle = p.idle;
    e.altitude = int32_t(std::trunc(p.currentState.altitude));
    e.latitude = float(p.currentState.latitude);
    e.longitude = float(p.currentState.longitude);
    e.heading = int32_t(std::trunc(p.track));
    e.speed = float(p.groundSpeed);
    // Without a task of at least two points, the three task values keep what they had.
    if (p.task.points.size() >= 2) {
        e.taskDistance = float(p.task.distanceAchieved / 1000);
        e.taskTime = int32_t(std::trunc(p.task.elapsedTime));
        e.finished = p.task.finished;
    }
}
