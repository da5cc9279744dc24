/*
 * Turns the states an aircraft sends into ground speed, track, ground contact, fixes and task
 * progress, and hands out the pending thermals one at a time. updateState is the main path: it
 * unwraps the clock, moves the current state to the previous one, looks up the terrain, derives
 * the motion from the two states, then stores a fix and lets the task read the fixes. Later steps
 * read what the earlier ones left, so their order matters.
 */
#include "server/VntSrvPlayer.h"

#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "server/VntServer.h"
#include "server/VntSrvInput.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double degToRad = M_PI / 180;
constexpr double reachSpeed = 83.33333333333333; // m/s, 300 km/h
constexpr float fixIntervalS = 2;

// A time of -1 tells updateState that there is no earlier state to measure a speed from.
VntNetState unsetState()
{
    VntNetState state;
    state.time = -1;
    state.latitude = 9999;
    state.longitude = 9999;
    return state;
}

} // namespace

VntSrvPlayer::VntSrvPlayer(VntServer* owner, _ENetPeer* connection, int id, uint32_t machine)
    : server(owner), peer(connection), playerId(id), machineId(machine), currentState(unsetState()),
      previousState(unsetState())
{
    launch.winchLatitude = 9999;
    launch.winchLongitude = 9999;
}

void VntSrvPlayer::update(float dt)
{
    if (idle) {
        idleTimeLeft -= dt;
        return;
    }
    // A thermal that is dead or out of reach is dropped for good, so the loop goes on until one is
    // sent or the queue is empty. With 60 s left, a thermal up to 5000 m away is still sent.
    while (!pendingThermals.empty()) {
        BtkRefPtr<VntSrvThermal> thermal = popThermal();
        const double remaining = thermal->remaining(server->curr_time);
        if (remaining <= 0)
            continue;
        const double distance =
            surfaceDistance(currentState.latitude, currentState.longitude, thermal->latitude, thermal->longitude);
        if (distance > remaining * reachSpeed)
            continue; // not even at 300 km/h before it dies
        VntNetMessage message;
        thermal->write(message);
        server->sendPacket(peer, message, false);
        return;
    }
}

double VntSrvPlayer::thermalKey(const VntSrvThermal& thermal) const
{
    const double dLat = thermal.latitude - currentState.latitude;
    const double dLon = thermal.longitude - currentState.longitude;
    return dLon * dLon + dLat * dLat;
}

void VntSrvPlayer::addThermal(VntSrvThermal* thermal)
{
    const double key = thermalKey(*thermal);
    // Goes in before the first entry that is farther away, so equal distances keep their order of
    // arrival.
    auto at = std::find_if(pendingThermals.begin(), pendingThermals.end(),
                           [&](const BtkRefPtr<VntSrvThermal>& t) { return thermalKey(*t) > key; });
    pendingThermals.insert(at, thermal);
}

void VntSrvPlayer::addThermals(const std::vector<BtkRefPtr<VntSrvThermal>>& thermals)
{
    pendingThermals.insert(pendingThermals.end(), thermals.begin(), thermals.end());
}

std::string VntSrvPlayer::logNick() const
{
    return VntSrvInput::logSafe(nick);
}

BtkRefPtr<VntSrvThermal> VntSrvPlayer::popThermal()
{
    if (pendingThermals.empty())
        return nullptr;
    // This reference keeps the thermal alive once the queue has let go of its own.
    BtkRefPtr<VntSrvThermal> first = pendingThermals.front();
    pendingThermals.pop_front();
    return first;
}

void VntSrvPlayer::updateState(const VntNetState& received)
{
    // After midnight the simulators' clocks start again at 0 (they follow the server's):
    // times read on from the day before keep the fixes and the task times rising.
    constexpr double secondsPerDay = 86400;
    // Only a jump back of more than half a day counts as midnight, so a slightly late state adds
    // no day. From 86399 to 1, 43201 is below 86399, and the new state is stored as 86401.
    if (lastClockTime >= 0 && received.time + secondsPerDay / 2 < lastClockTime)
        clockDays += 1;
    lastClockTime = received.time;
    VntNetState state = received;
    state.time += clockDays * secondsPerDay;
    previousState = currentState;
    currentState = state;
    server->findTerrainTriangle(state.latitude, state.longitude, terrainQuery);

    // The first state has only the unset position before it, so speed, track and ground contact
    // wait for the second.
    if (previousState.time >= 0) {
        double course = 0, distance = 0;
        greatCircleDistBearing(previousState.latitude * degToRad, previousState.longitude * degToRad,
                               currentState.latitude * degToRad, currentState.longitude * degToRad, course, distance);
        // A course of pi/2 becomes a track of 270, and one of 0 becomes 360.
        track = 360 - course / degToRad;
        const double dt = currentState.time - previousState.time;
        // A repeated or older time says nothing about the speed: the last one stays.
        if (dt > 0)
            groundSpeed = distance / dt;
        // Slow and low must both hold: 0.8 m/s is 2.88 km/h and passes, 0.9 m/s is 3.24 km/h and
        // does not.
        const bool ground = groundSpeed * 3.6 < 3 && currentState.altitude - terrainQuery.elevation < 2;
        if (ground != onGround) {
            onGround = ground;
            logPrintf(LOG_DEBUG, "%s: on_ground = %s", logNick().c_str(), ground ? "true" : "false");
        }
    }
    hooked = (state.flags & STATE_HOOKED) != 0;

    // This return skips the task progress as well. Fix times are cut to whole seconds, so after a
    // state at 10.9, kept as 10, the next fix can come at 12.0. An older time gives a negative
    // difference and is left out too.
    if (!fixes.empty() && float(state.time) - fixes.back().time < fixIntervalS)
        return;
    trimFixes();
    VntTrackFix fix;
    fix.time = float(std::trunc(state.time));
    fix.lat = state.latitude;
    fix.lon = state.longitude;
    fix.alt = state.altitude;
    fix.flags = uint16_t(((state.flags & STATE_ENGINE_RUNNING) ? VntTrackFix::ENGINE_RUNNING : 0) +
                         (onGround ? VntTrackFix::ON_GROUND : 0));
    fixes.push_back(fix);

    if (task.points.empty())
        return;
    const VntSituation& situation = server->situation;
    // Until the start gate has opened, fixes are kept but not scored.
    if (situation.competition_mode && !(server->curr_time > float(situation.start_gate_open_time)))
        return;
    task.updateProgress(state.time, fixes, situation.start_gate_open_time);
    const size_t next = size_t(std::max(task.curr_tp, 0));
    logPrintf(LOG_DEBUG, "Task update: %s: d = %.4f km, t = %.4f, start = %.4f, avg = %.4f km/h, next = %s",
              logNick().c_str(), task.distanceAchieved / 1000, task.elapsedTime, task.startTime, task.averageSpeed,
              next < task.points.size() ? VntSrvInput::logSafe(task.points[next].name).c_str() : "");
}

void VntSrvPlayer::trimFixes()
{
    // Dropped in runs of half the kept hour, so the erase costs little per fix.
    if (fixes.size() < keptFixes + keptFixes / 2)
        return;
    // Without task progress to respect, the hour limit alone decides: of 2700 fixes, 900 go.
    size_t needed = fixes.size();
    if (task.points.size() >= 2 && task.lastFixTime != DBL_MAX) {
        // The last examined fix is examined again, with the one before it for the crossing.
        needed = size_t(std::max(task.lastFixIndex - 1, 0));
        if (task.reachedPoint >= 0 && task.reachFixIndex >= 0)
            needed = std::min(needed, size_t(std::max(task.reachFixIndex - 1, 0)));
    }
    // With 2700 fixes and lastFixIndex at 500, only 499 go instead of 900, and that index becomes
    // 1.
    const size_t drop = std::min(needed, fixes.size() - keptFixes);
    if (drop == 0)
        return;
    fixes.erase(fixes.begin(), fixes.begin() + long(drop));
    // An index into the dropped part becomes -1; lastFixIndex is then put back to 0, the oldest
    // fix kept.
    const auto shift = [drop](int32_t& index) {
        if (index >= 0)
            index = index >= int32_t(drop) ? index - int32_t(drop) : -1;
    };
    shift(task.lastFixIndex);
    if (task.lastFixIndex < 0)
        task.lastFixIndex = 0;
    shift(task.reachFixIndex);
}
