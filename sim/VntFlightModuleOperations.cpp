// The small operations of the flight screen that keys, command words, the joystick, menus
// and the multiplayer layer share: time speed-up, autopilot holds, chat and radio channel,
// fog and visibility switches, task marks and the multiplayer state-update test.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "engine/GngGLCalls.h"
#include "engine/GngLensFlare.h"
#include "engine/GngScene.h"
#include "engine/GngState.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "net/protocol/VntNetFlight.h"
#include "net/protocol/VntNetMessage.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntMultiplayerClient.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTaskMarksNode.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntCloudGroup.h"
#include "terrain/VntSun.h"

#include <algorithm>
#include <cstdio>

namespace {
// setTimeScale clamps to these, so a request for 100 gives 64 and one for 0.1 gives 0.5.
constexpr double minimumTimeScale = 0.5, maximumTimeScale = 64.0;
} // namespace

// Clears the earlier texts first, so stepping quickly through a setting replaces the message
// instead of stacking one per key press. Does nothing before the HUD exists or while messages are
// switched off, so callers need no check of their own.
void VntFlightModule::flashMessage(const std::string& text)
{
    if (!messagesEnabled || !hud)
        return;
    hud->clearMessages(0);
    showMessage(text, 1.0, 0);
}

void VntFlightModule::setTimeScale(double factor)
{
    // A shared flight has to run at one rate for all pilots, so the scale stays as it was and only
    // the message appears.
    if (connected) {
        flashMessage("Not available in multiplayer");
        return;
    }
    timeScale = std::clamp(factor, minimumTimeScale, maximumTimeScale);
    char text[64];
    std::snprintf(text, sizeof text, "Time speedup: x%.1f", timeScale);
    flashMessage(text);
}

// The holds act on the player's own aircraft; another aircraft's pilot flies by itself.
VntAutoPilot* VntFlightModule::autopilot() const { return playerAircraft ? playerAircraft->pilot : nullptr; }

// Engaging takes the present bank as the target, so the aircraft holds what it is doing instead of
// rolling to an older value. Without a pilot the call changes nothing and shows no message.
void VntFlightModule::setAutoRoll(bool on, bool message)
{
    VntAutoPilot* pilot = autopilot();
    if (!pilot)
        return;
    if (on) {
        pilot->targetRoll = playerAircraft->roll; // rad: the roll hold's controller works in radians
        pilot->groundHeadingSet = false;
        // Releasing the hold gives up rudder coordination only when autoRudder is off; with
        // autoRudder on, the coordination belongs to that setting and must survive.
        pilot->rudderCoordination = true;
    } else if (!autoRudder) {
        pilot->groundHeadingSet = false;
        pilot->rudderCoordination = false;
    }
    pilot->rollHold = on;
    pilot->rollHoldEngage = on;
    // A plain roll hold and a heading flown through roll exclude each other, so both switching on
    // and switching off end the latter.
    pilot->headingByRoll = false;
    if (message)
        flashMessage(on ? "Auto Roll ON" : "Auto Roll OFF");
}

void VntFlightModule::setAutoSpeed(bool on, bool message)
{
    VntAutoPilot* pilot = autopilot();
    if (!pilot)
        return;
    // The limiter restarts at the captured airspeed, so it does not ramp in from an earlier
    // target.
    if (on) {
        pilot->targetSpeed = playerAircraft->indicatedAirspeed;
        pilot->speedLimiter.reset(pilot->targetSpeed);
    }
    // Speed is held through pitch, so the speed and pitch holds switch together.
    pilot->speedByPitch = on;
    pilot->speedByPitchEngage = on;
    pilot->pitchHold = on;
    pilot->pitchHoldEngage = on;
    pilot->speedToFly = false;
    if (message)
        flashMessage(pilot->speedByPitch ? "Auto Speed ON" : "Auto Speed OFF");
}

void VntFlightModule::setAutoSpeedCommand(bool on, bool message)
{
    VntAutoPilot* pilot = autopilot();
    if (pilot) {
        // setAutoSpeed clears speedToFly, so the flag has to be set after this call. Its own
        // message is suppressed because this method shows one that names the command mode.
        setAutoSpeed(on, false);
        pilot->speedToFly = on;
    }
    if (message)
        flashMessage(pilot && pilot->speedToFly ? "Auto Speed Command ON" : "Auto Speed OFF");
}

bool VntFlightModule::isAutoRollOn() const
{
    const VntAutoPilot* pilot = autopilot();
    return pilot && pilot->rollHold;
}

bool VntFlightModule::isAutoSpeedOn() const
{
    const VntAutoPilot* pilot = autopilot();
    return pilot && pilot->speedByPitch;
}

bool VntFlightModule::sendChatMessage(const std::string& typed)
{
    // What goes to the other pilots and into the window is UTF-8, whatever the remote
    // control sent.
    const std::string text = validUtf8(typed);
    // A line that starts with a slash is a command and returns before the sending code, so even an
    // unknown or mistyped command never reaches the other pilots.
    if (!text.empty() && text[0] == '/') {
        if (text.compare(1, std::string::npos, "debug") == 0) {
            theOptions.debug_mode = !theOptions.debug_mode;
            static const float systemColour[4] = {1.0f, 0.2f, 0.2f, 1.0f};
            if (chatWindow)
                chatWindow->addMessage("<system>", std::string("Debug mode ") + (theOptions.debug_mode ? "on" : "off"),
                                       systemColour);
        }
        return true;
    }
    if (connectOk && client) {
        VntNetMessage message;
        writeChat(message, VntNetChat{uint8_t(playerId), text});
        client->send(message, false);
    }
    if (chatWindow)
        chatWindow->addMessage("<" + nick + ">", text, nullptr);
    return true;
}

// The channel is stored even when offline; the message goes out only on a real change, so setting
// the same channel again causes no traffic.
void VntFlightModule::setCommChannel(uint16_t channel)
{
    if (channel == commChannel)
        return;
    commChannel = channel;
    if (connectOk && client) {
        VntNetMessage message;
        writeCommFrq(message, VntNetCommFrq{uint8_t(playerId), channel});
        client->send(message, true);
    }
}

void VntFlightModule::setFog(bool on)
{
    if (!scene || !scene->root)
        return;
    // The root may have no state yet, and the fog switch needs one to live in.
    if (!scene->root->state())
        scene->root->setState(new GngState());
    GngState* state = scene->root->state();
    if (on && theOptions.use_fog) {
        state->enable(GL_FOG);
        GngGLCalls::fogf(GL_FOG_DENSITY, atmosphere ? float(atmosphere->fogDensity) : 0.0f);
    } else {
        // The density is set to zero as well as the switch being cleared, so an earlier density
        // does not linger in GL.
        state->disable(GL_FOG);
        GngGLCalls::fogf(GL_FOG_DENSITY, 0.0f);
    }
}

void VntFlightModule::setCloudsVisible(bool visible)
{
    if (cloudGroup)
        cloudGroup->hidden = !visible;
}

void VntFlightModule::setSunVisible(bool visible)
{
    if (sun)
        sun->hidden = !visible;
}

void VntFlightModule::setRibbonsVisible(bool visible)
{
    if (ribbons)
        ribbons->hidden = !visible;
}

void VntFlightModule::showTaskMarks(bool on)
{
    if (!viewAircraft || !taskGfx)
        return;
    if (on && viewAircraft->task) {
        // The marks are rebuilt from the viewed aircraft's task each time they are switched on,
        // because the task or the viewed aircraft may have changed while they were hidden.
        taskGfx->rebuild(*viewAircraft->task);
        taskGfx->dirtyBound();
    }
    taskGfx->hidden = !on;
}

bool VntFlightModule::taskMarksShown() const { return taskGfx && !taskGfx->hidden; }

bool VntFlightModule::ribbonsShown() const { return ribbons && !ribbons->hidden; }

bool VntFlightModule::needsStateUpdate(const VntNetState& next, const VntNetState& lastSent)
{
    const double dt = next.time - lastSent.time; // s
    // A clock that went back (midnight, a new server time) leaves the last state stale.
    if (dt > 1.0 || dt < 0.0)
        return true;
    // The change in acceleration times the elapsed time estimates how far the receivers' velocity
    // has drifted. After 0.4 s a change of 1.5 m/s² gives 0.6, above 0.5, so an update goes out; a
    // change of 1.0 gives 0.4 and waits. The rotation is tested the same way with a limit of 0.05.
    return (next.acceleration - lastSent.acceleration).length() * dt > 0.5 ||
           (next.angularAcceleration - lastSent.angularAcceleration).length() * dt > 0.05;
}
