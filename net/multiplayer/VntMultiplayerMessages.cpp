// What the flight screen does with each message of the server: joining players' loaders,
// remote states, players leaving or crashing, thermals, chat and server lines, the shared
// clock, task progress and the connection's confirmation or refusal. A message with a
// missing field is logged by its reader and dropped whole.
#include "net/multiplayer/VntMultiplayer.h"

#include "aircraft/VntMPAircraft.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "navdata/VntTask.h"
#include "net/multiplayer/VntMPLoaderThread.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntSimGlobals.h"
#include "simui/widgets/VntTextWindow.h"
#include "simui/windows/VntFlightWindow.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntSpatialItem.h"

#include <algorithm>
#include <cmath>

namespace {

// The start of a peer's text that its first maxBytes come from once it is made UTF-8,
// which only lengthens it: a long line is not cleaned whole. The cut backs off to the start
// of a character, so that a valid text stays valid.
std::string head(const std::string& bytes, size_t maxBytes)
{
    // With maxBytes 4, the five bytes of "abcé" would be cut between the two bytes of the last
    // letter. bytes[4] is a continuation byte, so end moves back to 3 and "abc" remains. A UTF-8
    // character has at most three such bytes, so three steps are enough, and a run of stray ones
    // cannot pull the cut further back.
    size_t end = std::min(bytes.size(), maxBytes);
    for (int i = 0; i < 3 && end > 0 && end < bytes.size() && (uint8_t(bytes[end]) & 0xC0) == 0x80; ++i)
        --end;
    return bytes.substr(0, end);
}

// A text from a peer as the session keeps it: valid UTF-8 of at most maxBytes.
std::string cleanText(const std::string& bytes, size_t maxBytes)
{
    // Both limits are needed: head() bounds the work on a long text, and utf8Prefix() bounds the
    // result, which the repair in between may have lengthened again.
    return utf8Prefix(validUtf8(head(bytes, maxBytes)), maxBytes);
}

// Thermals whose area holds the point.
size_t thermalsAt(const VntAtmosphere& atmosphere, double latitude, double longitude)
{
    std::vector<VntSpatialItem*> items;
    // The query returns air mass items of other kinds too; `kind` is a set of bits, so the thermal
    // bit is tested rather than the whole value compared.
    atmosphere.getAirmassItems(latitude, longitude, items);
    return size_t(std::count_if(items.begin(), items.end(),
                                [](const VntSpatialItem* item) { return item->kind & VntSpatialItem::THERMAL; }));
}

} // namespace

// Reads the opcode and passes the rest of the message to its handler. False means that the message
// was unreadable, unknown or refused; a message that is understood but has nothing to act on gives
// true. update() ignores the result and goes on with the next message.
bool VntMultiplayer::handleMessage(VntNetMessage& message)
{
    uint8_t opcode = 0;
    if (!message.readUInt8(opcode)) {
        logError() << "VntClient: Read opcode failed!";
        return false;
    }
    switch (opcode) {
    // Accepted without any action. Without these cases each one would be logged as an unknown
    // opcode.
    case VntNet::PING:
    case VntNet::VOICE_CHAT: return true;
    case VntNet::NEW_AIRCRAFT:
    case VntNet::EXISTING_AIRCRAFT: return handleAircraftInfo(message, opcode);
    case VntNet::AIRCRAFT_STATE:
    case VntNet::TOWPLANE_STATE: return handleState(message, opcode);
    case VntNet::AIRCRAFT_DISCONNECT: return handleDisconnect(message);
    case VntNet::THERMAL: return handleThermal(message);
    case VntNet::CHAT_MSG: return handleChat(message);
    case VntNet::SERVER_MSG: return handleServerMessage(message);
    case VntNet::SERVER_TIME: return handleServerTime(message);
    case VntNet::AIRCRAFT_INACTIVE: return handleAircraftInactive(message);
    case VntNet::TOWPLANE_INACTIVE: return handleTowplaneInactive(message);
    case VntNet::TASK_UPDATE: return handleTaskUpdate(message);
    case VntNet::CONNECT_OK: return handleConnectOk(message);
    case VntNet::UNKNOWN_PLAYER: return handleUnknownPlayer();
    default:
        logPrintf(LOG_ERROR, "VntClient: Unknown opcode: 0x%X received", unsigned(opcode));
        return false;
    }
}

// Checks and cleans an announcement, then queues a loader for it; the aircraft appears only when
// fillSlot() takes it over. The range check on the player id is the one fillSlot() relies on: 31
// is the highest id accepted, and 32 is refused.
bool VntMultiplayer::handleAircraftInfo(VntNetMessage& message, uint8_t opcode)
{
    logDebug() << "New aircraft connected:";
    VntNetAircraftInfo info;
    if (!readAircraftInfo(message, opcode, info))
        return false;
    // Refused before anything loads: the slots are the only place an aircraft can go.
    if (!inside(info.playerId)) {
        logPrintf(LOG_ERROR, "VntMPLoaderThread: Illegal player ID: %d", int(info.playerId));
        return false;
    }
    // Names go on into labels, textures, the log and the standings.
    for (std::string* name : {&info.pilotName, &info.nickName, &info.registration, &info.competitionId})
        *name = cleanText(*name, maxNameBytes);
    for (VntTaskPoint& point : info.task)
        point.name = cleanText(point.name, maxNameBytes);
    logDebug() << "  Player ID = " << int(info.playerId);
    logDebug() << "  Aircraft = " << info.aircraftId;
    logDebug() << "  Player name = " << info.pilotName;
    logDebug() << "  Nick = " << info.nickName;
    logDebug() << "  Registration = " << info.registration;
    logDebug() << "  Comp. ID = " << info.competitionId;
    logPrintf(LOG_INFO, "Player %s connected. Starting loader thread...", info.nickName.c_str());
    const VntNetLaunch& launch = info.launch;
    // The start method decides which launch fields count. The ids of the other method are passed
    // as empty strings, so the loader builds a towplane or a winch but not both.
    const bool aerotow = launch.startMethod == START_AEROTOW;
    const bool winch = launch.startMethod == START_WINCH;
    // Neither method gives 0. The cast to int below drops the fraction, so a rope of 57.8 m
    // becomes 57 m.
    const double length = aerotow ? launch.ropeLength : winch ? launch.cableLength : 0;
    BtkRefPtr<VntMPLoaderThread> loader(new VntMPLoaderThread(
        &flight_, info.playerId, info.aircraftId, info.pilotName, info.nickName, info.registration,
        info.competitionId, launch.startMethod, int(length), aerotow ? launch.towplaneId : std::string(),
        winch ? launch.winchModel : std::string(), launch.winchLatitude, launch.winchLongitude, launch.winchAltitude,
        uint16_t(launch.winchDirection), info.task));
    // This must come before the new loader is queued: not being started yet, it would otherwise
    // match its own player id and be erased at once.
    dropLoaderOf(info.playerId);
    // Started by the update once fewer loaders run.
    loaders_.push_back(loader);
    return true;
}

// Both opcodes share one layout, and the opcode picks the table, since a towplane carries the
// player id of its glider.
bool VntMultiplayer::handleState(VntNetMessage& message, uint8_t opcode)
{
    VntNetState state;
    if (!readState(message, opcode, state))
        return false;
    VntMPAircraft* target = opcode == VntNet::AIRCRAFT_STATE ? aircraft(state.playerId) : towplane(state.playerId);
    // States for a player whose aircraft is still loading, or for an id outside the slots, are
    // dropped without an error.
    if (!target)
        return true;
    VntMPState record;
    // The sender stamps its state with the shared clock, which the server's time messages also set
    // here, so the time can be compared with the target's own clock.
    record.time = state.time;
    record.lat = state.latitude;
    record.lon = state.longitude;
    record.alt = state.altitude;
    record.roll = state.roll;
    record.pitch = state.pitch;
    record.heading = state.heading;
    record.velocity = state.velocity;
    record.rates = state.angularVelocity;
    record.acceleration = state.acceleration;
    record.angularAcceleration = state.angularAcceleration;
    record.aileron = float(state.controls.aileron);
    record.elevator = float(state.controls.elevator);
    record.rudder = float(state.controls.rudder);
    record.flaps = float(state.controls.flaps);
    record.throttle = float(state.controls.throttle);
    record.airbrakes = float(state.controls.airbrakes);
    record.gearDown = state.flags & STATE_GEAR_DOWN;
    record.waterValveOpen = state.flags & STATE_DUMPING_WATER;
    // The wire says closed and the record says open, hence the negation, which the other flags do
    // not need.
    record.canopyOpen = !(state.flags & STATE_CANOPY_CLOSED);
    record.towHookEngaged = state.flags & STATE_HOOKED;
    target->applyState(record);
    return true;
}

// Also covers a player who is still loading: his loader is dropped and, with no aircraft in the
// slot, nothing is announced.
bool VntMultiplayer::handleDisconnect(VntNetMessage& message)
{
    uint8_t id = 0;
    if (!readPlayerMessage(message, VntNet::AIRCRAFT_DISCONNECT, id))
        return false;
    // A player who leaves before his aircraft has loaded does not join afterwards.
    dropLoaderOf(id);
    VntMPAircraft* leaving = aircraft(id);
    if (!leaving)
        return true;
    logPrintf(LOG_INFO, "AIRCRAFT_DISCONNECT: %s", leaving->nick.c_str());
    addSystemChat(leaving->nick + " has logged off");
    // This deletes the aircraft `leaving` points to, so the lines that use its nick have to come
    // first.
    clearSlot(id);
    return true;
}

// Adds a thermal unless too many are alive or too many already cover its centre. A refused one
// still counts as handled, so the result is true.
bool VntMultiplayer::handleThermal(VntNetMessage& message)
{
    VntNetThermal thermal;
    if (!readThermal(message, thermal))
        return false;
    VntAtmosphere* atmosphere = flight_.atmosphere.get();
    if (!atmosphere)
        return true;
    if (atmosphere->thermals.size() >= maxServerThermals) {
        // One warning for each run of refusals: with 4096 alive, ten more thermals log a single
        // line. The flag clears once a thermal arrives while the count is below the limit again.
        if (!thermalsFull_)
            logPrintf(LOG_WARNING, "VntNet::THERMAL: %zu thermals alive, further ones dropped", maxServerThermals);
        thermalsFull_ = true;
        return true;
    }
    thermalsFull_ = false;
    // Counted at the new thermal's centre before it is added, so the sixteenth there is accepted
    // and the seventeenth dropped.
    if (thermalsAt(*atmosphere, thermal.latitude, thermal.longitude) >= maxThermalsAtAPoint) {
        if (!thermalsCrowded_)
            logPrintf(LOG_WARNING, "VntNet::THERMAL: %zu thermals rise at (%.4f, %.4f), further ones there dropped",
                      maxThermalsAtAPoint, thermal.latitude, thermal.longitude);
        thermalsCrowded_ = true;
        return true;
    }
    thermalsCrowded_ = false;
    // The weather keeps a thermal's size to what a real one has; its life stays within
    // the flight's day.
    atmosphere->addThermal(thermal.latitude, thermal.longitude, thermal.base, thermal.height, thermal.radius,
                           thermal.strength, thermal.extra, std::min(thermal.lifetime, maxThermalLifeS),
                           thermal.birthTime);
    return true;
}

bool VntMultiplayer::handleChat(VntNetMessage& message)
{
    VntNetChat chat;
    if (!readChat(message, chat))
        return false;
    chat.text = cleanText(chat.text, maxTextBytes);
    // Tested before the slot lookup, because the server's sender value names no player.
    if (chat.sender == VntNet::SERVER_SENDER) {
        addChat("<server>", chat.text);
        return true;
    }
    // Null while the sender's aircraft is still loading; the line is then shown under "<Unknown>"
    // rather than lost.
    VntMPAircraft* sender = aircraft(chat.sender);
    const std::string name = sender ? "<" + sender->nick + ">" : "<Unknown>";
    if (flight_.chatWindow)
        flight_.chatWindow->addMessage(name, chat.text, nullptr); // the window's own colour
    return true;
}

bool VntMultiplayer::handleServerMessage(VntNetMessage& message)
{
    std::string text;
    if (!readServerMessage(message, text))
        return false;
    // The operator's own line, from a kill file an editor of the 8-bit era may have saved.
    addChat("<server>", utf8Prefix(toUtf8(head(text, maxTextBytes)), maxTextBytes));
    return true;
}

// Sets both simulation clocks from the same whole number of milliseconds so that they agree:
// 43200.1239 s gives 43200123 ms and 43200.123 s. For a negative time the unsigned clock stays at
// 0, while the other keeps the value.
void VntMultiplayer::setSimulationClock(double time)
{
    const double ms = std::trunc(time * 1000.0);
    flight_.simClock.total = ms / 1000.0;
    timeOfDayMs = uint32_t(ms < 0 ? 0 : ms);
}

bool VntMultiplayer::handleServerTime(VntNetMessage& message)
{
    double time = 0;
    if (!readServerTime(message, time))
        return false;
    clock = time;
    // Each remote aircraft has a clock of its own, so all of them must move together with the
    // session's. Aircraft still loading get the time in fillSlot().
    for (int id = 0; id < slotCount; ++id) {
        if (aircraft_[id])
            aircraft_[id]->clock = time;
        if (towplanes_[id])
            towplanes_[id]->clock = time;
    }
    setSimulationClock(time);
    return true;
}

bool VntMultiplayer::handleAircraftInactive(VntNetMessage& message)
{
    uint8_t id = 0;
    if (!readPlayerMessage(message, VntNet::AIRCRAFT_INACTIVE, id))
        return false;
    VntMPAircraft* crashed = aircraft(id);
    // The sender repeats this message on each tick while its aircraft is inactive. Testing
    // `active` first announces the crash once; the aircraft stays in its slot.
    if (crashed && crashed->active) {
        logPrintf(LOG_INFO, "AIRCRAFT_INACTIVE: %s", crashed->nick.c_str());
        addSystemChat(crashed->nick + " crashed!");
        crashed->setActive(false);
    }
    return true;
}

bool VntMultiplayer::handleTowplaneInactive(VntNetMessage& message)
{
    uint8_t id = 0;
    if (!readPlayerMessage(message, VntNet::TOWPLANE_INACTIVE, id))
        return false;
    // Repeats arrive here as well: the first one removes the towplane, and later ones end at this
    // test.
    if (!towplane(id))
        return true;
    // The id belongs to the glider's player, so the log names the glider. Without one the towplane
    // is still removed.
    if (VntMPAircraft* glider = aircraft(id))
        logPrintf(LOG_INFO, "TOWPLANE_INACTIVE: %s", glider->nick.c_str());
    else
        logError() << "TOWPLANE_INACTIVE: No player found!!";
    removeTowplane(id);
    return true;
}

bool VntMultiplayer::handleTaskUpdate(VntNetMessage& message)
{
    VntNetTaskUpdate update;
    if (!readTaskUpdate(message, update))
        return false;
    VntMPAircraft* player = aircraft(update.playerId);
    // A player announced with fewer than two turn points has no task, so there is nothing to
    // update.
    if (!player || !player->task)
        return true;
    VntTask& task = *player->task;
    // A peer's index never reaches past the task it announced.
    if (update.nextPoint >= task.points.size()) {
        logPrintf(LOG_WARNING, "VntNet::TASK_UPDATE: turn point %d outside the task of %s (%zu points), dropped",
                  int(update.nextPoint), player->nick.c_str(), task.points.size());
        return false;
    }
    const bool outlanded = update.flags & TASK_OUTLANDED;
    const bool finished = update.flags & TASK_FINISHED;
    // Compared with the task's old flags, which are overwritten further down, so each event is
    // announced when its flag changes from unset to set and not on every update.
    if (outlanded && !task.outlanded)
        addSystemChat(player->nick + " has outlanded");
    if (finished && !task.finished)
        addSystemChat(player->nick + " has finished the task");
    task.setCurrentTurnPoint(update.nextPoint);
    task.finished = finished;
    task.inStartZone = update.flags & TASK_IN_START_ZONE;
    task.outlanded = outlanded;
    task.elapsedTime = update.taskTime;
    task.distanceAchieved = update.taskDistance;
    // The factor 3.6 turns m/s into km/h: 90000 m in 3600 s is 25 m/s, stored as 90. Up to 5000 m
    // the speed is -1 instead of a value from a short stretch.
    task.averageSpeed = update.taskDistance > 5000 ? update.taskDistance / update.taskTime * 3.6 : -1;
    return true;
}

// Takes over the server's date, time, flags and channel, then opens the session: once connectOk is
// set, update() advances the clock and starts sending states.
bool VntMultiplayer::handleConnectOk(VntNetMessage& message)
{
    VntNetConnectOk ok;
    if (!readConnectOk(message, ok))
        return false;
    serverFlags = ok.serverFlags;
    const double time = ok.serverTime;
    clock = time;
    const int seconds = int(std::trunc(time));
    // The time counts seconds from midnight: 45296 gives 12 hours, 34 minutes and 56 seconds. The
    // remainder by 24 keeps a time beyond one day within range, so 90000 becomes 1 o'clock.
    flight_.setDateTime(ok.month, ok.day, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    // setDateTime() was given whole seconds; this sets the clocks from the same time to the
    // millisecond.
    setSimulationClock(time);
    // The server's channel is taken as it is, not announced back.
    if (ok.hasChannel)
        flight_.commChannel = ok.channel;
    flight_.connectOk = true;
    logPrintf(LOG_INFO, "CONNECT_OK: server time: %02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60,
              seconds % 60);
    return true;
}

// There are no fields to read, the opcode says it all. The player is told in a window, and
// connectOk is left as it is, so a session not yet confirmed keeps sending no states.
bool VntMultiplayer::handleUnknownPlayer()
{
    auto* window = new VntTextWindow(float(flight_.width) / 2, float(flight_.height) / 2, 400, 300,
                                     "Connection Error", 3);
    window->addText("Connection to multiplayer server failed!", 0);
    window->addText("Please try connecting again from the main menu.", 0);
    // Kept in a member as well as among the root widgets, so the window can be reached later
    // through the session.
    errorWindow = new VntFlightWindow(window);
    flight_.rootWidgets.push_back(errorWindow);
    errorWindow->setShown(true);
    logError() << "Connection failed: UNKNOWN_PLAYER";
    return true;
}
