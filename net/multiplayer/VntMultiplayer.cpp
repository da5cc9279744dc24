/*
 * Runs the multiplayer session once per simulation step. update() advances the shared clock, sends
 * the own states through tick(), handles queued messages, then moves one finished loader's
 * aircraft into the slot tables and starts waiting loaders. The tables here own the remote
 * aircraft while the session runs, and publish() copies their pointers to the flight screen after
 * each change, so that it does not keep a deleted one. Nothing here locks; the loaders are reached
 * through their state alone.
 */
#include "net/multiplayer/VntMultiplayer.h"

#include "aircraft/VntMPAircraft.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "base/BtkLogger.h"
#include "engine/GngGroup.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAircraftMass.h"
#include "flight/VntEngineModel.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "net/multiplayer/VntMPLoaderThread.h"
#include "net/protocol/VntNetScaling.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntSimGlobals.h"

#include <algorithm>

namespace {
// Red, for the session's own lines and the server's; players' chat does not use it.
const float systemColour[4] = {1.0f, 0.2f, 0.2f, 1.0f};
} // namespace

VntMultiplayer::VntMultiplayer(VntFlightModule& flight) : flight_(flight)
{
    // The first state after joining always goes out.
    lastSentAircraft.time = -1;
    lastSentTowplane.time = -1;
}

VntMultiplayer::~VntMultiplayer()
{
    // Called from a destructor, this runs this class's own shutdown(). After an explicit shutdown
    // it finds the list empty and the tables null, so the second call does nothing.
    shutdown();
}

void VntMultiplayer::joined(const VntNetMessage& connect)
{
    // The server binds the slot to a new connection only on a join that proves the
    // machine id; the client sends it first on each connection it makes after a loss,
    // before anything queued here can reach that connection.
    flight_.client->setRejoinMessage(connect);
}

// The flight screen's vector may be shorter than the slot count, so both limits are checked. The
// returned pointer is borrowed and ends with clearSlot() or removeTowplane().
VntTowRope* VntMultiplayer::rope(int id) const
{
    return inside(id) && size_t(id) < flight_.remoteLaunches.size() ? flight_.remoteLaunches[id].rope.get() : nullptr;
}

VntWinch* VntMultiplayer::winch(int id) const
{
    return inside(id) && size_t(id) < flight_.remoteLaunches.size() ? flight_.remoteLaunches[id].winch.get() : nullptr;
}

void VntMultiplayer::update()
{
    VntMultiplayerClient& client = *flight_.client;
    if (flight_.connectOk) {
        clock += flight_.frameTime;
        client.updateRates();
        // The countdown restarts at the full 0.1 s without carrying the overshoot. With frames of
        // 0.016 s it falls to -0.012 on the seventh frame, so ticks then come every 0.112 s.
        tickCountdown -= flight_.frameTime;
        if (tickCountdown > 0)
            return;
        tickCountdown = tickSeconds;
        tick();
    }
    // Before the server's confirmation every step, after it only on ticks.
    for (int handled = 0; handled < maxMessagesPerUpdate && client.hasMessages(); ++handled) {
        VntNetMessage message;
        // A queue that reports messages but yields none ends the loop instead of spinning in it.
        if (!client.receive(message))
            break;
        handleMessage(message);
    }
    // Also under a stream of messages that never lets the queue run dry.
    takeFinishedLoader();
    startLoaders();
}

// Sends only in client state 2. State 1 is announced once, `lost` keeping later ticks quiet until
// state 2 returns and the restored line is shown.
void VntMultiplayer::tick()
{
    VntMultiplayerClient& client = *flight_.client;
    const int state = client.state();
    if (state == 1 && !lost) {
        addSystemChat("Lost connection to server!");
        addSystemChat("reconnect...");
        lost = true;
        logWarning() << "Lost server connection - trying to reconnect..";
        return;
    }
    if (state != 2)
        return;
    if (lost) {
        addSystemChat("Connection to server restored");
        lost = false;
        logWarning() << "Reconnected to server";
    }
    sendState(flight_.playerAircraft, VntNet::AIRCRAFT_STATE, VntNet::AIRCRAFT_INACTIVE, lastSentAircraft);
    if (flight_.towplane)
        sendState(flight_.towplane, VntNet::TOWPLANE_STATE, VntNet::TOWPLANE_INACTIVE, lastSentTowplane);
}

// An inactive aircraft is reported reliably on each tick, without touching lastSent. An active one
// goes out unreliably, and only when it differs enough from the last state sent.
void VntMultiplayer::sendState(VntAircraft* aircraft, uint8_t stateOpcode, uint8_t inactiveOpcode,
                               VntNetState& lastSent)
{
    if (!aircraft)
        return;
    VntNetMessage message;
    if (!aircraft->active) {
        writePlayerMessage(message, inactiveOpcode, uint8_t(flight_.playerId));
        flight_.client->send(message, true);
        return;
    }
    VntNetState snapshot;
    snapshot.playerId = uint8_t(flight_.playerId);
    snapshot.time = clock;
    encodeState(*aircraft, flight_.showThermals, snapshot);
    if (!VntFlightModule::needsStateUpdate(snapshot, lastSent))
        return;
    writeState(message, stateOpcode, snapshot);
    flight_.client->send(message, false);
    // Updated only after a send, so slow changes add up against the last state the others were
    // given rather than against the previous tick.
    lastSent = snapshot;
}

void VntMultiplayer::encodeState(const VntAircraft& aircraft, bool thermalVisuals, VntNetState& snapshot)
{
    using namespace VntNetScaling;
    snapshot.latitude = toFloat(aircraft.latitude);
    snapshot.longitude = toFloat(aircraft.longitude);
    snapshot.altitude = toFloat(aircraft.altitude);
    // Encoding and decoding again leaves the value a receiver will see, so the comparison with the
    // last sent state ignores changes the wire cannot carry. Pitch uses the same scaling as roll.
    snapshot.roll = decodeRoll(encodeRoll(aircraft.roll));
    snapshot.pitch = decodeRoll(encodeRoll(aircraft.pitch));
    snapshot.heading = decodeHeading(encodeHeading(aircraft.heading));
    snapshot.velocity = aircraft.localVelocity;
    snapshot.angularVelocity = aircraft.bodyRates;
    snapshot.acceleration = aircraft.localAcceleration;
    snapshot.angularAcceleration = aircraft.angularAcceleration;
    snapshot.controls = VntNetControls();
    uint8_t flags = 0;
    if (const VntAircraftControls* controls = aircraft.controls) {
        snapshot.controls.aileron = controls->aileron;
        // An elevator of 0.8 with a trim of 0.4 adds up to 1.2 and is sent as 1.0.
        snapshot.controls.elevator = std::clamp(controls->elevator + controls->trim, -1.0, 1.0);
        snapshot.controls.rudder = controls->rudder;
        snapshot.controls.flaps = controls->flaps;
        snapshot.controls.throttle = controls->throttle;
        snapshot.controls.airbrakes = controls->airbrakes;
        if (controls->gearDown)
            flags |= STATE_GEAR_DOWN;
        // An open valve counts as dumping only while there is water left.
        if (controls->waterValve != 0 && aircraft.massModel && aircraft.massModel->waterMass > 0.001)
            flags |= STATE_DUMPING_WATER;
        // The bit means closed, not open. An aircraft without controls sets none of these bits, so
        // receivers show its canopy open.
        if (!controls->canopyOpen)
            flags |= STATE_CANOPY_CLOSED;
    }
    if (aircraft.engine && aircraft.engine->engineSpeed > 0.001)
        flags |= STATE_ENGINE_RUNNING;
    if ((aircraft.towHook && aircraft.towHook->engaged) || (aircraft.winchHook && aircraft.winchHook->engaged))
        flags |= STATE_HOOKED;
    if (thermalVisuals)
        flags |= STATE_THERMAL_VISUALS;
    snapshot.flags = flags;
}

// Hands over at most one loader per call, which spreads the work of several joining players over
// several updates. Superseded loaders that have ended are dropped on the way without ending the
// search.
void VntMultiplayer::takeFinishedLoader()
{
    for (auto it = loaders_.begin(); it != loaders_.end();) {
        VntMPLoaderThread& loader = **it;
        const int state = loader.state();
        if (state != VntMPLoaderThread::FAILED && state != VntMPLoaderThread::FINISHED) {
            ++it;
            continue;
        }
        if (loader.superseded) {
            // What it built goes with it.
            it = loaders_.erase(it);
            continue;
        }
        if (state == VntMPLoaderThread::FAILED)
            logPrintf(LOG_ERROR, "VntMPLoaderThread failed: %s", loader.errorText().c_str());
        else
            fillSlot(loader);
        // What was not taken over goes with the loader.
        loaders_.erase(it);
        // The erase has invalidated `it`, so the loop must not go on.
        return;
    }
}

void VntMultiplayer::startLoaders()
{
    int running = 0;
    // A loader that was started but has not yet reached LOADING counts as running too, otherwise
    // more than the limit could be started. Superseded ones count until they end.
    for (const BtkRefPtr<VntMPLoaderThread>& loader : loaders_)
        running += loader->isStarted() && loader->state() != VntMPLoaderThread::FAILED &&
                   loader->state() != VntMPLoaderThread::FINISHED;
    // The list is in order of arrival, so the player announced first is loaded first.
    for (const BtkRefPtr<VntMPLoaderThread>& loader : loaders_) {
        if (running >= maxRunningLoaders)
            return;
        if (!loader->isStarted()) {
            loader->start();
            ++running;
        }
    }
}

void VntMultiplayer::dropLoaderOf(int id)
{
    for (auto it = loaders_.begin(); it != loaders_.end();) {
        VntMPLoaderThread& loader = **it;
        if (loader.playerId() != id || loader.superseded) {
            ++it;
        } else if (!loader.isStarted()) {
            it = loaders_.erase(it);
        } else {
            // Erasing a running loader here would make its destructor join the thread and hold up
            // the frame for the rest of the load. The mark lets takeFinishedLoader() drop it once
            // it has ended.
            loader.superseded = true;
            ++it;
        }
    }
}

// Requires a finished loader that is not superseded. Its player id was checked before the loader
// was made, so it indexes the tables directly.
void VntMultiplayer::fillSlot(VntMPLoaderThread& loader)
{
    const int id = loader.playerId();
    if (aircraft_[id])
        logPrintf(LOG_INFO, "Removing MP aircraft: %s", aircraft_[id]->nick.c_str());
    // A rejoining player's old towplane, rope and winch go with the old aircraft.
    clearSlot(id);
    VntMPAircraft* aircraft = loader.takeAircraft();
    flight_.addAircraft(aircraft);
    // Server time messages reach only aircraft already in the tables, so a new one has to be given
    // the shared clock here.
    aircraft->clock = clock;
    aircraft_[id] = aircraft;
    if (VntMPAircraft* towplane = loader.takeTowplane()) {
        flight_.addAircraft(towplane);
        towplane->clock = clock;
        towplanes_[id] = towplane;
        // The rope is made here, not by the loader, and only when there is a towplane to pull with
        // it. Its length is the whole number of metres passed to the loader.
        BtkRefPtr<VntTowRope> rope(new VntTowRope(flight_.scene));
        rope->length = loader.ropeLength();
        rope->setSegments(theOptions.tow_rope_segments);
        if (flight_.aircraftGroup)
            flight_.aircraftGroup->addChild(rope.get());
        if (size_t(id) < flight_.remoteLaunches.size())
            flight_.remoteLaunches[id].rope = rope;
    } else if (BtkRefPtr<VntWinch> winch = loader.takeWinch()) {
        if (flight_.aircraftGroup)
            flight_.aircraftGroup->addChild(winch.get());
        // The launch entry holds the reference that keeps the winch reachable for winch() and
        // clearSlot().
        if (size_t(id) < flight_.remoteLaunches.size())
            flight_.remoteLaunches[id].winch = winch;
    }
    publish(id);
    addSystemChat(aircraft->nick + " has joined");
    logPrintf(LOG_INFO, "VntMPLoaderThread finished. Player %s joined", aircraft->nick.c_str());
}

// Takes the towplane and its rope away and leaves glider and winch alone. An empty slot is fine:
// there is then nothing to delete.
void VntMultiplayer::removeTowplane(int id)
{
    if (VntMPAircraft* towplane = towplanes_[id]) {
        // The flight screen has to let go of the towplane before it is deleted.
        flight_.removeAircraft(towplane);
        delete towplane;
        towplanes_[id] = nullptr;
    }
    if (size_t(id) < flight_.remoteLaunches.size()) {
        BtkRefPtr<VntTowRope>& rope = flight_.remoteLaunches[id].rope;
        if (rope && flight_.aircraftGroup)
            flight_.aircraftGroup->removeChild(rope.get());
        rope = nullptr;
    }
    publish(id);
}

void VntMultiplayer::clearSlot(int id)
{
    if (VntMPAircraft* aircraft = aircraft_[id]) {
        flight_.removeAircraft(aircraft);
        delete aircraft;
        aircraft_[id] = nullptr;
    }
    removeTowplane(id);
    if (size_t(id) < flight_.remoteLaunches.size()) {
        BtkRefPtr<VntWinch>& winch = flight_.remoteLaunches[id].winch;
        if (winch && flight_.aircraftGroup)
            flight_.aircraftGroup->removeChild(winch.get());
        winch = nullptr;
    }
    publish(id);
}

// The flight screen's own views of the tables: its render draws the ropes and winches.
void VntMultiplayer::publish(int id)
{
    // Each table has its own size check, as they are separate vectors. The entries are plain
    // copies of the pointers, hence the call after every change of a slot.
    if (size_t(id) < flight_.remoteAircraft.size())
        flight_.remoteAircraft[id] = aircraft_[id];
    if (size_t(id) < flight_.remoteTowplanes.size())
        flight_.remoteTowplanes[id] = towplanes_[id];
    if (size_t(id) < flight_.remoteLaunches.size()) {
        flight_.remoteLaunches[id].glider = aircraft_[id];
        flight_.remoteLaunches[id].towplane = towplanes_[id];
    }
}

void VntMultiplayer::addChat(const std::string& sender, const std::string& text)
{
    // Without a chat window the line is dropped, not kept for later.
    if (flight_.chatWindow)
        flight_.chatWindow->addMessage(sender, text, systemColour);
}

void VntMultiplayer::shutdown()
{
    // Loaders end by themselves; their destructors join them and free what they built.
    loaders_.clear();
    // Only forgets the pointers; unlike clearSlot() it neither deletes the aircraft nor takes them
    // out of the flight screen.
    for (int id = 0; id < slotCount; ++id) {
        aircraft_[id] = nullptr;
        towplanes_[id] = nullptr;
    }
}
