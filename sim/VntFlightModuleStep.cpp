// The flight screen's step: one frame of simulated time in fixed physics sub-steps, the
// start gate, the outputs and the lighting clock.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAerotowLaunch.h"
#include "aircraft/VntAircraft.h"
#include "aircraft/VntTowPilot.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchLaunch.h"
#include "base/BtkCalendar.h"
#include "base/BtkLogger.h"
#include "base/BtkMutex.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetSession.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightHud.h"
#include "sim/VntJoystickInput.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntRemoteControlListener.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntSoundEnvironment.h"
#include "sim/VntTelemetryOutput.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {
const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
}

void VntFlightModule::step()
{
    simulationLock().lock();
    if (terrainGroup)
        for (auto& area : terrainGroup->areas)
            area->processFinishedRequest();
    // The views, switches and aircraft the keys and windows changed since the last step.
    updateFlightContext();

    if (paused || quitPromptShown) {
        soundEnv->setListenerGain(0.0f);
    } else {
        double before = simClock.total;
        double dt = simClock.advance();
        if (fixedFrameTime) {
            if (dt < fixedFrameDt)
                sleepMilliseconds(int((fixedFrameDt - dt) * 1000.0));
            dt = fixedFrameDt;
            simClock.total = before + dt; // the clock keeps simulated time, not wall time
        }
        frameTime = dt;
        double realDt = dt / timeScale;
        // From the clock, not summed per frame: truncating each frame's share lost up to
        // 1 ms a frame and drifted from the time the NMEA sentences carry.
        timeOfDayMs = clockMilliseconds(simClock.total);

        if (joystick->enabled)
            processJoystick();

        if (++frameCount >= 10) {
            double ms = frameTimer.lap();
            framesPerSecond = ms > 0 ? 10.0 / (ms / 1000.0) : 0.0;
            frameCount = 0;
        }

        if (atmosphere && playerAircraft) {
            atmosphere->update(dt, playerAircraft->latitude, playerAircraft->longitude);
            atmosphere->sunDirection = BtkVec3d(sky.sunVector[0], sky.sunVector[1], sky.sunVector[2]);
        }

        double t = stepRemainder + dt;
        int n = int(t / physicsStep);
        stepRemainder = t - n * physicsStep;
        lastSubSteps = n;

        if (competitionMode && !startGateOpened)
            checkStartGate();

        // Rope and winch act after the aircraft of their own sub-step, so both ends of the
        // rope see the same instant; the chase camera trails the viewed aircraft by whole
        // sub-steps, so its delay is the same at any frame rate. Records and track fixes
        // carry the time of day their sub-step ends at (the physics lags the clock by the
        // remainder): with the frame's time, a slow frame at a high time scale stamped many
        // records alike and the IGC file dropped them. All else reads the frame's clock: the
        // weather dated this frame's new thermals by it, and an earlier time would find them
        // not yet born.
        const double physicsEnd = simClock.total - stepRemainder; // s of the day after the last sub-step
        for (int i = 0; i < n; ++i) {
            flightContext.subStepTimeMs = clockMilliseconds(physicsEnd - (n - 1 - i) * physicsStep);
            for (VntAircraft* aircraft : aircraftList) {
                aircraft->update(physicsStep, &flightContext);
                if (aircraft == viewAircraft && currentCamera == &chaseCamera)
                    addChasePose(physicsStep);
            }
            stepLaunchObjects(physicsStep);
        }
        flightContext.subStepTimeMs = -1.0;
        for (VntAircraft* aircraft : aircraftList)
            aircraft->updateSound(&flightContext);
        simulatedTime += physicsStep * n;
        endLaunchObjects();

        hud->update(realDt);
        if (autoViewCycle)
            autoViewStep(dt);

        // Each output is due once its period is met: a strict test lost a frame whenever
        // the frame times summed to the period exactly, so 5 Hz at 50 frames a second
        // sent 4.5 times a second.
        if (theOptions.use_nmea && nmeaGpsRate.advance(realDt, std::max(1, theOptions.nmea_frequency)))
            writeNmeaSentences();
        if (theOptions.use_nmea_special > 0 && nmeaInstrRate.advance(realDt, theOptions.use_nmea_special))
            writeInstrumentSentences();
        if (theOptions.use_output_udp && outputUdp->rate.advance(realDt, theOptions.output_udp_rate))
            outputUdp->sendFlightState(float(simClock.total), *this);

        if (theOptions.enable_sound) {
            soundEnv->setListenerGain(float(theOptions.master_volume));
            soundEnv->update();
        }

        if (!connected || (serverFlags & 0x20)) {
            lightingCountdown -= dt;
            if (lightingCountdown <= 0) {
                updateLighting();
                lightingCountdown = 60;
            }
        }
    }

    if (connected)
        updateMultiplayer();
    if (terrainGroup)
        for (auto& area : terrainGroup->areas)
            area->cleanup();
    simulationLock().unlock();

    if (exitRequested)
        endFlight();
    std::vector<std::string> lines;
    remoteControl->takeLines(lines);
    for (const std::string& line : lines)
        command(line);
}

uint32_t VntFlightModule::clockMilliseconds(double seconds)
{
    // The guard keeps a whole millisecond that the sum of sub-steps lands a hair below.
    return uint32_t(std::floor(std::max(seconds, 0.0) * 1000.0 + 1e-6));
}

void VntFlightModule::stepLaunchObjects(double dt)
{
    if (aerotowLaunch)
        aerotowLaunch->step(dt, towRope.get(), towplane, playerAircraft);
    if (winchLaunch)
        winchLaunch->step(dt, winch.get(), playerAircraft);
}

void VntFlightModule::endLaunchObjects()
{
    if (aerotowLaunch) {
        VntTowHook* towplaneHook = towplane ? towplane->towHook : nullptr;
        VntTowHook* gliderHook = playerAircraft ? playerAircraft->towHook : nullptr;
        bool broken = towRope && towRope->broken;
        if (broken || !towplaneHook || !towplaneHook->engaged || !gliderHook || !gliderHook->engaged) {
            if (towplaneHook)
                towplaneHook->engaged = false;
            if (gliderHook)
                gliderHook->engaged = false;
            delete aerotowLaunch;
            aerotowLaunch = nullptr;
        }
    }
    if (towplane) {
        auto* towPilot = dynamic_cast<VntTowPilot*>(towplane->pilot);
        if (towPilot && towPilot->done) {
            removeAircraft(towplane);
            delete towplane;
            towplane = nullptr;
            if (connected && connectOk) {
                VntNetMessage inactive;
                writePlayerMessage(inactive, VntNet::TOWPLANE_INACTIVE, uint8_t(playerId));
                client->send(inactive, true);
                client->flush();
            }
        }
    }
    if (winchLaunch && (!winch || !winch->active)) {
        if (playerAircraft && playerAircraft->winchHook)
            playerAircraft->winchHook->engaged = false;
        delete winchLaunch;
        winchLaunch = nullptr;
    }
}

void VntFlightModule::showGateMessage(const std::string& text, double seconds)
{
    hud->clearMessages(0);
    hud->addMessage(text, white, seconds, 0);
}

void VntFlightModule::checkStartGate()
{
    uint32_t now = timeOfDayMs / 1000u;
    if (int(now) >= startGateTime) {
        startGateOpened = true;
        logDebug() << "Flightmodule: Start gate was opened. ";
        showGateMessage(regattaStart ? "The race has started!" : "The start gate is open!", 3.0);
    } else {
        int remaining = startGateTime - int(now);
        if (remaining <= 11 && double(now) != std::floor(lastCountdownSecond) && regattaStart) {
            char text[64];
            std::snprintf(text, sizeof text, "Race Start in %d seconds", remaining);
            showGateMessage(text, 0.8);
        } else if (remaining <= 60 && !gateWarned60s) {
            showGateMessage("The start gate will open in 60 seconds!", 2.0);
            gateWarned60s = true;
        } else if (remaining <= 180 && !gateWarned3Min && !gateWarned60s) {
            showGateMessage("The start gate will open in 3 minutes!", 2.0);
            gateWarned3Min = true;
        }
    }
    lastCountdownSecond = now;
}

void VntFlightModule::sleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

VntNmeaInput VntFlightModule::nmeaInput() const
{
    // The set is stamped with the moment it was due for, so a late frame repeats no second,
    // in UTC and on the date that moment falls on, which advances at midnight. Whole
    // milliseconds first, so the time and the date agree at a midnight.
    const double localSeconds = std::round((simClock.total - nmeaGpsRate.late * timeScale) * 1000.0) / 1000.0;
    const BtkDayTime utc = Btk::splitDayTime({day, month, year}, localSeconds - utcOffsetSeconds);
    VntNmeaInput input =
        VntNmeaInput::of(utc.secondsOfDay, *playerAircraft, *playerAircraft->controls, atmosphere.get());
    input.day = utc.date.day;
    input.month = utc.date.month;
    input.year = utc.date.year;
    return input;
}

void VntFlightModule::writeNmeaSentences()
{
    if (application && playerAircraft && playerAircraft->controls)
        application->sendNmea(nmeaInput());
}

void VntFlightModule::writeInstrumentSentences()
{
    if (application && playerAircraft)
        application->sendNmeaState(*playerAircraft);
}

// The server's messages are handled by the multiplayer layer's session.
void VntFlightModule::updateMultiplayer()
{
    multiplayer->update();
}

bool VntFlightModule::handleMessage(VntNetMessage& message)
{
    return multiplayer->handleMessage(message);
}
