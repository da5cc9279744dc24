// The multiplayer login and logout: each opens its own connection to the server named on
// the multiplayer page, drives the client from the GUI thread (its thread never starts)
// and closes it again. A server's reply is decoded whole before any of it reaches a page.
#include "launcher/app/MainWindow.h"

#include "base/BtkLogger.h"
#include "base/BtkMachineId.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/analysis/LogBook.h"
#include "launcher/app/MultiplayerWidget.h"
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/FlightsDialog.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/WeatherDialog.h"
#include "launcher/setup/WindLayerDialog.h"
#include "navdata/VntSituationWriter.h"
#include "net/client/VntClient.h"
#include "net/protocol/VntNetSession.h"

#include <QDate>

#include <cmath>
#include <memory>

namespace {

const char* const productSite = "https://ventora.example.org";
const char* const tryAgainText = "Connection failed!\nPlease try again, or try another server.";

// WrongVersion is kept apart from Missing because the user gets a message of its own for it, while
// a reply with missing fields ends in the general advice to try again.
enum class InfoResult { Complete, WrongVersion, Missing };

// Reads one field or logs the line of the first missing one.
class InfoReader
{
public:
    // Keeps a reference, so the message must outlive the reader. Each call takes the next field
    // from the message, so calls must follow the order of the fields. Chained with ||, they stop
    // at the first missing one and log just that one.
    explicit InfoReader(VntNetMessage& message) : message_(message) {}

    bool u8(const char* missing, uint8_t& out) { return check(message_.readUInt8(out), missing); }
    bool u16(const char* missing, uint16_t& out) { return check(message_.readUInt16(out), missing); }
    // The number travels as an unsigned 32-bit value and gets its sign back through the cast:
    // 0xFFFFFFFF becomes -1. On failure out keeps its old value.
    bool s32(const char* missing, int32_t& out)
    {
        uint32_t raw = 0;
        if (!check(message_.readUInt32(raw), missing))
            return false;
        out = static_cast<int32_t>(raw);
        return true;
    }
    bool f32(const char* missing, float& out) { return check(message_.readFloat(out), missing); }
    bool text(const char* missing, std::string& out)
    {
        // Emptied before the read, so no text from an earlier use of the string is left in it.
        out.clear();
        return check(message_.readString(out), missing);
    }
    bool task(std::vector<VntTaskPoint>& out) { return check(message_.readTask(out), "parse task failed"); }

private:
    bool check(bool ok, const char* missing)
    {
        if (!ok)
            logError() << "VntNet::SERVER_INFO: " << missing;
        return ok;
    }
    VntNetMessage& message_;
};

bool readLayers(InfoReader& in, std::vector<VntNetWindLayer>& layers)
{
    uint8_t count = 0;
    if (!in.u8("missing num. layers!", count))
        return false;
    // The count is a single byte, so a reply can ask for at most 255 layers here, whatever it
    // contains. Zero is valid and gives an empty list.
    layers.resize(count);
    for (size_t i = 0; i < layers.size(); ++i) {
        const std::string prefix = "missing wind layer " + std::to_string(i);
        uint16_t altitude = 0, direction = 0, strength = 0;
        if (!in.u16((prefix + " alt!").c_str(), altitude) || !in.u16((prefix + " dir!").c_str(), direction) ||
            !in.u16((prefix + " str!").c_str(), strength))
            return false;
        // Strength is sent in tenths to keep one decimal in an integer: 125 becomes 12.5. Altitude
        // and direction are whole numbers and are taken as they are.
        layers[i] = {double(altitude), double(direction), strength / 10.0};
    }
    return true;
}

// The fields after the opcode, in their order, with a debug line for each.
InfoResult decodeServerInfo(VntNetMessage& message, VntNetServerInfo& info)
{
    // Fills info field by field, so after any result but Complete it is only partly set and must
    // not be applied.
    InfoReader in(message);
    if (!in.u8("missing server major version!", info.versionMajor) ||
        !in.u8("missing server minor version!", info.versionMinor))
        return InfoResult::Missing;
    // Both numbers must match exactly. The test comes straight after the two version bytes, so the
    // rest of a reply from a server of another version is not interpreted at all.
    if (info.versionMajor != VntNet::VERSION_MAJOR || info.versionMinor != VntNet::VERSION_MINOR)
        return InfoResult::WrongVersion;
    if (!in.u8("missing player id!", info.playerId))
        return InfoResult::Missing;
    logDebug() << "  Player ID: " << int(info.playerId);
    if (!in.u8("missing server flags!", info.serverFlags) || !in.u8("missing month!", info.month) ||
        !in.u8("missing day!", info.day) || !in.f32("missing server time!", info.serverTime))
        return InfoResult::Missing;
    logDebug() << "  Time: " << info.serverTime;
    if (!in.text("missing scenery ID", info.sceneryId))
        return InfoResult::Missing;
    logDebug() << "  Scenery = " << info.sceneryId;
    if (!in.text("missing airport", info.airport))
        return InfoResult::Missing;
    logDebug() << "  Airport = " << (info.airport.empty() ? "(none)" : info.airport);
    if (!in.text("missing runway", info.runway))
        return InfoResult::Missing;
    logDebug() << "  Runway = " << (info.runway.empty() ? "(none)" : info.runway);
    uint16_t strength = 0, radius = 0, ceiling = 0, base = 0, thermals = 0, wind = 0, windDir = 0;
    if (!in.u16("missing thermal strength!", strength) || !in.u16("missing thermal radius!", radius) ||
        !in.u16("missing thermal ceiling!", ceiling) || !in.u16("missing cloud base!", base) ||
        !in.u16("missing thermal max_num!", thermals) || !in.u16("missing simple wind str!", wind) ||
        !in.u16("missing simple wind dir.!", windDir))
        return InfoResult::Missing;
    // Thermal strength is sent in hundredths, so 250 becomes 2.5. The other values in this group
    // are whole numbers and are not scaled.
    info.thermalStrength = strength / 100.0;
    info.thermalRadius = radius;
    info.thermalCeiling = ceiling;
    info.cloudBase = base;
    info.maxThermals = thermals;
    info.windStrength = wind;
    info.windDirection = windDir;
    logDebug() << "  Thermal strength: " << info.thermalStrength;
    logDebug() << "  Thermal radius: " << radius;
    logDebug() << "  Thermal ceiling: " << ceiling;
    logDebug() << "  Cloud base: " << base;
    logDebug() << "  Thermal max: " << thermals;
    logDebug() << "  Simple wind str: " << wind;
    logDebug() << "  Simple wind dir: " << windDir;
    // The order in this condition is the order of the fields in the message; swapping two reads
    // would shift each field after them.
    if (!readLayers(in, info.windLayers) || !in.s32("missing start gate time", info.startGateTime) ||
        !in.u8("missing regatta start", info.regattaStart) ||
        !in.s32("missing start gate altitude", info.startGateAltitude) || !in.task(info.task) ||
        !in.text("missing MOTD", info.motd))
        return InfoResult::Missing;
    // Turn-point names come from outside and go into the tasks and situation files.
    for (VntTaskPoint& point : info.task)
        point.name = VntSituationWriter::cleanText(point.name);
    return InfoResult::Complete;
}

} // namespace

// mpConnected becomes true only after a server's settings were applied, and disconnectMP() clears
// it, so one control can serve for both directions.
void MainWindow::connectDisconnectMP()
{
    if (mpConnected)
        disconnectMP();
    else
        connectMP();
}

// Puts a server's settings into the pages. The scenery comes first because it can fail: without it
// the function returns before the player id, weather, airfield or task is touched. The caller must
// pass a completely decoded info.
bool MainWindow::applyServerInfo(const VntNetServerInfo& info)
{
    const QString scenery = QString::fromStdString(info.sceneryId);
    if (!location_->selectScenery(scenery)) {
        LauncherPrompts::warning(this, "error",
                                 "This server requires the <b>" + scenery.toHtmlEscaped() +
                                     "</b> scenery to be installed.\nPlease check your installation");
        return false;
    }
    // Kept beyond the login: the logout message names this id, and the situation file of the
    // flight carries it.
    mpPlayerId = info.playerId;
    // The server sends only day and month, so the year is taken from this computer's clock.
    weather_->setDate(info.day, info.month, QDate::currentDate().year());
    const double time = info.serverTime;
    // Splits seconds since midnight: 45296.7 gives 12, 34 and 56. The remainder by 24 brings a
    // time past midnight back into the day, so 90000 gives hour 1.
    weather_->setTime(int(std::trunc(time / 3600.0)) % 24, int(std::trunc(time / 60)) % 60, int(std::trunc(time)) % 60);
    // The runway is looked at only together with an airfield, and after it, since it is one of
    // that airfield's. A server that names no airfield leaves the page's choice as it is.
    if (!info.airport.empty()) {
        AirportDialog* airfield = location_->airportDialog();
        airfield->selectAirport(QString::fromStdString(info.airport));
        if (!info.runway.empty())
            airfield->selectRWY(QString::fromStdString(info.runway));
    }
    weather_->setThermalStrength(info.thermalStrength);
    weather_->setThermalRadius(info.thermalRadius);
    weather_->setThermalCeiling(info.thermalCeiling);
    weather_->setCloudBase(info.cloudBase);
    weather_->setThermalActivity(info.maxThermals);
    weather_->setWindStrength(int(info.windStrength));
    weather_->setWindDirection(int(info.windDirection));
    WindLayerDialog* layers = weather_->windLayerDialog();
    // Cleared first so that the server's layers replace those on the page; a server that sends
    // none leaves the list empty.
    layers->clearWindLayers();
    for (const VntNetWindLayer& layer : info.windLayers)
        layers->addWindLayer({layer.altitude, layer.direction, layer.strength});
    TaskDialog* task = location_->taskDialog();
    // Zero or a negative time stands for an open start. The stored time is then set to 0, so no
    // earlier gate time stays on the page.
    if (info.startGateTime > 0) {
        task->setStartGateTime(info.startGateTime);
        task->setOpenStart(false);
    } else {
        task->setStartGateTime(0);
        task->setOpenStart(true);
    }
    task->setRegattaStart(info.regattaStart != 0);
    task->setStartGateAltitude(info.startGateAltitude);
    // One point alone makes no task, so a shorter list leaves the page's task alone and unlocked.
    // With a task from the server the panel and the list are locked until disconnectMP() frees
    // them.
    if (info.task.size() >= 2) {
        if (Task* shown = taskList_->findOrAddTask(info.task))
            location_->setTaskById(shown->id);
        task->setMultiplayerMode(true);
        taskList_->setEnabled(false);
    }
    return true;
}

// True means the message was understood, which includes a refusal: that is reported through
// mpLoginFailed and mpLoginError. False means an unreadable or unknown message, or settings that
// could not be applied; connectMP() turns this into a failed login with the general text.
bool MainWindow::parsePacket(VntNetMessage& message)
{
    logInfo() << "parsePacket()";
    uint8_t opcode = 0;
    if (!message.readUInt8(opcode)) {
        logError() << "VntClient: Read opcode failed!";
        return false;
    }
    logPrintf(LOG_DEBUG, "opcode = 0x%X", opcode);
    switch (opcode) {
    case VntNet::SERVER_FULL:
        mpLoginError = "<p>The server is currently full. <p>Please try again later";
        mpLoginFailed = true;
        return true;
    case VntNet::VERSION_TOO_OLD:
        mpLoginError = QString("<p>Your Ventora version is too old.<p>Please upgrade to the latest version at\n"
                               "<a href=\"%1\">%1</a>")
                           .arg(productSite);
        mpLoginFailed = true;
        return true;
    case VntNet::SERVER_INFO: {
        logDebug() << "SERVER_INFO:";
        // A local record takes the reply, so one that breaks off halfway leaves the pages and the
        // member state unchanged.
        VntNetServerInfo info;
        switch (decodeServerInfo(message, info)) {
        case InfoResult::Missing:
            return false;
        case InfoResult::WrongVersion:
            mpLoginError = "<p>Your Ventora version is not compatible with this server.<p>Please try another server.";
            mpLoginFailed = true;
            return true;
        case InfoResult::Complete:
            break;
        }
        if (!applyServerInfo(info))
            return false;
        // Set only after the pages have taken the settings, because connectMP() takes this flag as
        // the sign that the login is complete.
        mpConnected = true;
        logDebug() << "Client connected, player id = " << mpPlayerId;
        return true;
    }
    default:
        logPrintf(LOG_DEBUG, "Unknown opcode: 0x%X received", opcode);
        return false;
    }
}

// Built from the pages at each call. The logout uses it as well, since the server ties the
// player's slot to the machine id sent here. Both names are sent as UTF-8.
VntNetMessage MainWindow::loginMessage() const
{
    VntNetMessage login;
    writeLogin(login, VntNetLogin{VntNet::VERSION_MAJOR, VntNet::VERSION_MINOR, Btk::machineId(),
                                  logBook_->pilotName().toUtf8().toStdString(),
                                  multiplayer_->nickname().toUtf8().toStdString()});
    return login;
}

// Logs in, fetches the server's settings, and closes the connection again whatever the outcome.
// Being connected afterwards is therefore a state of the window, not an open link. The client is a
// local object and is freed on each return.
bool MainWindow::connectMP()
{
    const QString host = multiplayer_->hostname();
    const int port = multiplayer_->port();
    auto client = std::make_unique<VntClient>();
    // A failure here returns before any login flag or page has changed.
    if (!client->createHost(0, 0) || !client->connect(host.toUtf8().toStdString(), port, 5000)) {
        LauncherPrompts::warning(this, "Connection failed!",
                                 "Could not connect to multiplayer server.\nPlease check server name and try again.");
        return false;
    }
    // Both flags are cleared before the wait, because the loop below ends on either of them and a
    // value left from an earlier login would stop it at once.
    mpConnected = false;
    mpLoginFailed = false;
    client->send(loginMessage(), true);
    // Waits for at most 1000 rounds and ends early once the login is accepted or refused. As it
    // runs in the GUI thread, this call does not return to the window's event loop in the
    // meantime.
    for (int poll = 0; poll < 1000 && !mpConnected && !mpLoginFailed; ++poll) {
        client->service(50);
        VntNetMessage reply;
        // Stops taking messages at the first failure, so a later one cannot replace the reason
        // that is shown to the user.
        while (!mpLoginFailed && client->hasMessages() && client->receive(reply)) {
            if (!parsePacket(reply)) {
                mpLoginFailed = true;
                mpLoginError = tryAgainText;
            }
        }
    }
    // Tells two cases apart: the server answered but the login failed, with the reason in
    // mpLoginError, or no usable answer came within the rounds above.
    if (mpLoginFailed)
        LauncherPrompts::warning(this, "Connection failed!", mpLoginError);
    else if (!mpConnected)
        LauncherPrompts::warning(this, "Connection failed!",
                                 "Could not get info from multiplayer server.\nPlease try again later.");
    logInfo() << "Disconnect";
    client->disconnect();
    if (mpConnected) {
        multiplayer_->setConnected(true);
        multiplayer_->setConnectionStatus("Connected to: " + host + ":" + QString::number(port));
        setWindowTitle("Ventora Simulator [" + host + "]");
        weather_->setMultiplayerMode(true);
        location_->setMultiplayerMode(true);
        flights_->setMultiplayerMode(true);
        // Separate from mpConnected: this flag is written into the flight's situation file, while
        // mpConnected is passed to the writer as an argument.
        multiplayerMode = true;
    }
    return mpConnected;
}

// Puts the window back to single player first and only then contacts the server. A server that
// cannot be reached costs one log line, and the window has left multiplayer mode either way.
void MainWindow::disconnectMP()
{
    multiplayerMode = false;
    multiplayer_->setConnectionStatus("Not connected");
    multiplayer_->setConnected(false);
    setWindowTitle("Ventora Simulator");
    mpConnected = false;
    weather_->setMultiplayerMode(false);
    flights_->setMultiplayerMode(false);
    location_->setMultiplayerMode(false);
    // Together with the next line this frees what applyServerInfo() locked. It is done without
    // asking whether the server had sent a task.
    location_->taskDialog()->setMultiplayerMode(false);
    taskList_->setEnabled(true);

    auto client = std::make_unique<VntClient>();
    if (!client->createHost(0, 0) || !client->connect(multiplayer_->hostname().toUtf8().toStdString(),
                                                      multiplayer_->port(), 5000)) {
        logError() << "MP Disconnect: No contact with server, already disconnected?";
        return;
    }
    // The server takes a logout only from a connection that proved the slot's machine: log
    // in first and wait for its answer, which is not applied (the window has left the
    // server already).
    client->send(loginMessage(), true);
    // Stops at the first message, or after 40 rounds without one; the logout is sent in both
    // cases.
    for (int poll = 0; poll < 40 && !client->hasMessages(); ++poll)
        client->service(50);
    VntNetMessage answer;
    // The answers are taken out and dropped. Handing a SERVER_INFO to parsePacket() here would
    // fill the pages again and set mpConnected back to true.
    while (client->hasMessages() && client->receive(answer)) {
    }
    VntNetMessage logout;
    // The protocol carries the player id as one byte, the same size in which decodeServerInfo()
    // reads it, so the mask leaves a received id unchanged.
    writePlayerMessage(logout, VntNet::LOGOUT, static_cast<uint8_t>(mpPlayerId & 0xFF));
    // After the login's exchange ENet may throttle an unreliable packet away: a few copies,
    // of which the server takes the first.
    for (int copy = 0; copy < 3; ++copy) {
        client->send(logout, false);
        // The first copy goes out without a wait; the other two each allow a short service time,
        // which spreads the copies out instead of sending them all at one moment.
        client->service(copy == 0 ? 0 : 20);
        client->flush();
    }
    VntNetMessage reply;
    while (client->hasMessages() && client->receive(reply))
        parsePacket(reply);
    client->disconnect();
}
