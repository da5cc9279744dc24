// The flight screen's keyboard: who sees a key first (chat window, root widgets, the held
// map, the quit prompt), the command table in its fixed test order, and key release.
#include "sim/VntFlightKeys.h"
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntResearchPilot.h"
#include "aircraft/VntTowPilot.h"
#include "aircraft/VntUAVPilot.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchLaunch.h"
#include "base/BtkLogger.h"
#include "engine/GngLensFlare.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntOptions.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightServices.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntHeadTracker.h"
#include "sim/VntJoystickInput.h"
#include "sim/VntScreenImages.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTaskMarksNode.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
using K = VntKeyboardMap;
// Plain lower-case ASCII codes. handleQuitPrompt() compares against them exactly, so a capital Y
// (89) counts as one of the other keys and closes the prompt.
constexpr int keyY = 121;
constexpr int keyR = 114;
constexpr int keyDelete = 127;
constexpr int keyInsert = 1108;
// 100 modifier units plus 23, the ASCII control code for W: 100 * 10000 + 23.
constexpr int keyWireframe = 1000023; // Ctrl+W
constexpr int modifierUnit = 10000;   // Shift; Alt and Ctrl are multiples of it
constexpr double radToDeg = 57.29577951308232;
// 5 / 3.6 = 1.3888889, so the speed messages, which multiply by 3.6, move by 5.0 km/h a press.
constexpr double towSpeedStep = 1.3888889; // m/s, 5 km/h
constexpr double towTurnStep = 10.0;       // degrees
// Equal to 18 km/h. The test in run() is strict, so at exactly 5.0 the canopy key does nothing.
constexpr double canopyMaxGroundSpeed = 5.0; // m/s

// The order the bindings are compared in: a key bound to several commands runs the first.
const K::Command commandOrder[] = {
    K::pause, K::space, K::toggle_joystick, K::auto_rudder, K::auto_speed, K::auto_speed_cmd, K::auto_heading,
    K::auto_roll, K::auto_research, K::hud_mode, K::inside_view, K::spot_view, K::fixed_view, K::flyby_view,
    K::free_flight_view, K::chase_view, K::overview, K::toggle_padlock_view, K::cycle_aircraft_view,
    K::cycle_padlock_view, K::pan_left, K::pan_right, K::pan_up, K::pan_down, K::zoom_in, K::zoom_out,
    K::left_rudder, K::center_rudder, K::right_rudder, K::center_stick, K::elevator_down, K::elevator_up,
    K::left_aileron, K::right_aileron, K::trim_up, K::trim_down, K::wheelbrakes, K::parkbrake,
    K::extend_airbrakes, K::retract_airbrakes, K::extend_flaps, K::retract_flaps, K::inc_throttle,
    K::dec_throttle, K::inc_prop_pitch, K::dec_prop_pitch, K::inc_prop_speed, K::dec_prop_speed, K::prop_brake,
    K::prop_stop, K::inc_engine_mixture, K::dec_engine_mixture, K::inc_engine_turbo, K::dec_engine_turbo,
    K::mast_extend, K::mast_retract, K::decompression, K::mirror, K::main_switch, K::ignition, K::engine_start,
    K::cowling_flap, K::carb_heat, K::fuel_pump, K::fuel_primer, K::inc_fuel_valve, K::dec_fuel_valve,
    K::inc_magnetos, K::dec_magnetos, K::gear, K::canopy, K::drop_water, K::close_water, K::eng_retract,
    K::release, K::map, K::thermal_cheat, K::speed_cmd, K::vario_mode, K::time_scale_up, K::time_scale_down,
    K::toggle_fullscreen, K::force_vectors, K::inc_vario_vol, K::dec_vario_vol, K::inc_mcready, K::dec_mcready,
    K::inc_altimeter, K::dec_altimeter, K::show_cockpit, K::toggle_labels, K::track_ribbon, K::select_aircraft,
    K::select_padlock, K::nav_menu, K::nav_alpha_menu, K::results_menu, K::standings_plot, K::screen_saver,
    K::screenshot, K::draw_task, K::start_gate, K::inc_towspeed, K::dec_towspeed, K::towleft, K::towright,
    K::chat, K::help, K::auto_pan, K::record_movie, K::set_comm_frq_key,
};

// Delete and Insert work as trim keys in addition to the configured ones. Because the table is
// walked in order, another command bound to Delete that stands before trim_up, such as pan_left,
// runs instead.
bool matches(const K& keys, K::Command command, int code)
{
    if (keys.key(command) == code)
        return true;
    return (command == K::trim_up && code == keyDelete) || (command == K::trim_down && code == keyInsert);
}

// Gives null for no towplane, for a towplane without a pilot and for a pilot of another type, so
// callers need a single null check.
VntTowPilot* towPilotOf(VntAircraft* towplane)
{
    return towplane ? dynamic_cast<VntTowPilot*>(towplane->pilot) : nullptr;
}

// frameTime is scaled by timeScale; dividing it out keeps panning and zooming at the same pace for
// the user. At 4x a frameTime of 0.08 s is 0.02 s of real time. A zero scale skips the division.
double realFrameTime(const VntFlightModule& flight)
{
    return timeScale > 0 ? flight.frameTime / timeScale : flight.frameTime;
}

// The pattern must hold exactly one floating-point conversion, since one double is passed. Longer
// results are cut to 127 characters plus the terminator.
std::string format(const char* pattern, double value)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
} // namespace

// Clears the earlier messages first, so quick repeated presses replace the text instead of
// stacking it up. It ignores messagesEnabled; callers that should respect that setting use
// sayIfEnabled().
void VntFlightKeys::say(VntFlightModule& flight, const std::string& text, double seconds)
{
    // Static, so the pointer handed to the HUD stays valid after this function returns.
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    flight.hud->clearMessages(0);
    flight.hud->addMessage(text, white, seconds, 0);
}

void VntFlightKeys::sayIfEnabled(VntFlightModule& flight, const std::string& text, double seconds)
{
    if (flight.messagesEnabled)
        say(flight, text, seconds);
}

VntAutoPilot* VntFlightKeys::autopilot(VntFlightModule& flight) { return flight.autopilot(); }

// The pointer still belongs to the aircraft. It is null when there is no player aircraft or the
// aircraft has no controls, and callers have to check for that.
VntAircraftControls* VntFlightKeys::controls(VntFlightModule& flight)
{
    return flight.playerAircraft ? flight.playerAircraft->controls : nullptr;
}

// Switches automatic rudder for both the flight and the autopilot. With no autopilot the flight's
// flag still changes, but no message appears.
void VntFlightKeys::setAutoRudder(VntFlightModule& flight, bool on, bool message)
{
    VntAutoPilot* pilot = autopilot(flight);
    // While roll is held the request is dropped whole: neither the flag nor the pedals change.
    // Otherwise switching off here would clear the rudderCoordination that setHeadingHold() turned
    // on for the hold.
    if (pilot && pilot->rollHold)
        return;
    // Centres the pedals whichever way the switch goes, so a deflection left from before does not
    // stay applied. The joystick stops writing pedals while autoRudder is on.
    if (VntAircraftControls* c = controls(flight))
        c->pedals = 0.0;
    flight.autoRudder = on;
    if (!pilot)
        return;
    pilot->groundHeadingSet = false;
    pilot->rudderCoordination = on;
    if (message)
        sayIfEnabled(flight, on ? "Auto Rudder ON" : "Auto Rudder OFF");
}

// Heading is held by rolling, so headingByRoll and rollHold are set and cleared together.
// headingDegrees is used only when switching on.
void VntFlightKeys::setHeadingHold(VntFlightModule& flight, bool on, double headingDegrees)
{
    VntAutoPilot* pilot = autopilot(flight);
    if (!pilot)
        return;
    // The limiter is reset to the same heading as the target, so the hold starts from that value
    // and not from one left by an earlier hold. The roll target starts level.
    if (on) {
        pilot->targetHeading = headingDegrees;
        pilot->headingLimiter.reset(headingDegrees);
        pilot->targetRoll = 0.0;
        pilot->groundHeadingSet = false;
        pilot->rudderCoordination = true;
    } else if (!flight.autoRudder) {
        // Reached only when the pilot has not asked for automatic rudder. If autoRudder is on,
        // coordination has to outlive the heading hold, so it is left alone.
        pilot->groundHeadingSet = false;
        pilot->rudderCoordination = false;
    }
    pilot->headingByRoll = on;
    pilot->rollHold = on;
    pilot->rollHoldEngage = on;
}

void VntFlightKeys::toggleAutoHeading(VntFlightModule& flight)
{
    VntAutoPilot* pilot = autopilot(flight);
    if (!pilot)
        return;
    const bool on = !pilot->headingByRoll;
    // The aircraft keeps its heading in radians and the autopilot takes degrees: 1.5708 becomes
    // 90. Switching on therefore holds the heading flown at the moment of the press.
    setHeadingHold(flight, on, flight.playerAircraft->heading * radToDeg);
    sayIfEnabled(flight, on ? "Auto Heading ON" : "Auto Heading OFF");
}

// Switches speed and roll as a pair for keyPause(), which then shows one message for both.
void VntFlightKeys::setAutopilotHolds(VntFlightModule& flight, bool on)
{
    flight.setAutoSpeed(on, false);
    flight.setAutoRoll(on, false);
}

// Sets the gear to a wanted state instead of flipping it, so asking for the present state does
// nothing. Both the gear key and the joystick button come through here.
void VntFlightKeys::setGear(VntFlightModule& flight, bool down)
{
    VntAircraft* aircraft = flight.playerAircraft;
    if (!aircraft || !aircraft->controls)
        return;
    // Height above the terrain must exceed the gear height, or the gear is taking the aircraft's
    // weight. With altitude 101, elevation 100 and gearHeight 1.2 the height is 1, so the request
    // is ignored.
    if (aircraft->altitude - aircraft->terrainQuery.elevation <= aircraft->landingGear.gearHeight)
        return;
    if (aircraft->controls->gearDown != down)
        aircraft->toggleGear();
}

// Turns the current camera to the centre angles from the options. The space key keeps the zoom by
// passing false; the joystick's reset button passes true and restores the field of view too.
void VntFlightKeys::centreView(VntFlightModule& flight, bool resetFieldOfView)
{
    VntViewCamera& view = *flight.currentCamera;
    view.setOrientation(theOptions.cam_ctr_horiz, theOptions.cam_ctr_vert);
    if (resetFieldOfView)
        view.fieldOfView = theOptions.fov_angle;
    flight.viewChanged = true;
}

namespace {

// Every command that only moves the player's controls: the controls record knows them.
bool runControls(VntFlightModule& flight, K::Command command)
{
    VntAircraftControls* c = VntFlightKeys::controls(flight);
    // Without controls there is nothing to move, yet the key still counts as handled and is not
    // offered to later commands.
    if (!c)
        return true;
    std::string message;
    // The controls record takes the command by name and may fill in a message. An empty one is
    // skipped, because showing it would clear the message already on screen.
    c->applyCommand(K::commandName(command), true, &message);
    if (!message.empty())
        VntFlightKeys::sayIfEnabled(flight, message);
    return true;
}

void keyPause(VntFlightModule& flight)
{
    if (!flight.connected) {
        flight.setPaused(!flight.paused);
        return;
    }
    // In a shared flight the clock never stops: the key hands the aircraft to the autopilot.
    VntAutoPilot* pilot = VntFlightKeys::autopilot(flight);
    // The state is judged by the speed hold alone. If roll is held but speed is not, the press
    // switches both on; the next one can then switch both off.
    const bool on = !(pilot && pilot->speedByPitch);
    VntFlightKeys::setAutopilotHolds(flight, on);
    VntFlightKeys::say(flight, on ? "Auto Pilot ON" : "Auto Pilot OFF");
}

// One key with several meanings, tried in order: start a waiting aerotow, start a waiting winch
// launch, activate an idle UAV pilot, and otherwise reset the view. A press does just one of
// these, so the view cannot be reset by this key while a launch is waiting.
void keySpace(VntFlightModule& flight)
{
    VntTowPilot* tow = towPilotOf(flight.towplane);
    VntUAVPilot* uav = flight.playerAircraft ? dynamic_cast<VntUAVPilot*>(flight.playerAircraft->pilot) : nullptr;
    // A tow that is running or finished is passed over, which frees the key for the later
    // meanings.
    if (tow && !tow->active && !tow->done) {
        tow->activate();
        VntFlightKeys::sayIfEnabled(flight, "Tow activated");
    } else if (flight.winchLaunch && !flight.winchLaunch->started) {
        flight.winchLaunch->start();
    } else if (uav && !uav->active) {
        uav->activate();
    } else {
        // The free-flight camera is brought to a halt where it is; other cameras are turned back
        // to centre. Either way the time scale returns to 1 and padlock is dropped.
        if (flight.currentCamera == &flight.freeFlightCamera)
            flight.freeFlightCamera.stop();
        else
            VntFlightKeys::centreView(flight, false);
        if (timeScale != 1.0)
            flight.setTimeScale(1.0);
        flight.currentCamera->padlock = false;
        flight.panRequestFromKeys = false;
    }
}

// Pans in one of two ways: with auto pan in the inside view it only raises a request flag,
// otherwise it turns the camera by speed times real frame time.
void keyPan(VntFlightModule& flight, K::Command command)
{
    if (flight.autoPan && flight.insideViewActive()) {
        // The index is the distance from pan_left, so the four pan commands must stay consecutive
        // in the enum in the order left, right, up, down. pan_down, for example, gives 3.
        bool* request[] = {&flight.panLeftRequest, &flight.panRightRequest, &flight.panUpRequest,
                           &flight.panDownRequest};
        *request[command - K::pan_left] = true;
        flight.panRequestFromKeys = true;
        return;
    }
    VntViewCamera& view = *flight.currentCamera;
    const double dt = realFrameTime(flight);
    switch (command) {
    case K::pan_left: view.panLeft(theOptions.cam_horiz_speed * dt); break;
    case K::pan_right: view.panRight(theOptions.cam_horiz_speed * dt); break;
    case K::pan_up: view.pitchUp(theOptions.cam_vert_speed * dt); break;
    default: view.pitchDown(theOptions.cam_vert_speed * dt); break;
    }
    flight.viewChanged = true;
}

void keyZoom(VntFlightModule& flight, bool in)
{
    VntViewCamera& view = *flight.currentCamera;
    // Uses real time, so a press zooms by the same amount at any time scale above zero.
    const double step = theOptions.cam_zoom_speed * realFrameTime(flight);
    if (in)
        view.zoomIn(step);
    else
        view.zoomOut(step);
    view.zoomLatch = false; // each press, and each repeat, is one step of the inside view
}

// With a towplane the key has two stages: the first press activates a tow pilot that is not yet
// active, and a press during the tow releases the glider. A winch launch is released only once it
// has started.
void keyRelease(VntFlightModule& flight)
{
    if (flight.towplane) {
        VntTowPilot* tow = towPilotOf(flight.towplane);
        if (tow && tow->active)
            flight.releaseLaunch();
        else if (tow)
            tow->activate();
    }
    if (flight.winchLaunch && flight.winchLaunch->started)
        flight.releaseLaunch();
}

void toggleLabels(VntFlightModule& flight)
{
    const bool wasShown = labelMode != 0;
    // Cycles 0, 1, 2 and back to 0. Modes 1 and 2 both show labels.
    labelMode = labelMode + 1 > 2 ? 0 : labelMode + 1;
    const bool shown = labelMode != 0;
    flight.setLabelsVisible(shown);
    // The step from 1 to 2 changes the mode but not the visibility, so it is silent; 0 to 1 and 2
    // to 0 are announced.
    if (shown != wasShown)
        VntFlightKeys::sayIfEnabled(flight, shown ? "Aircraft labels: ON" : "Aircraft labels: OFF");
}

// Changes the launch speed by 5 km/h. A started winch launch takes the key first, and the towplane
// is reached only when no such launch is running.
void keyTowSpeed(VntFlightModule& flight, bool faster)
{
    // The sign is already in delta, so decreaseSpeed() receives -1.3888889 and not a positive
    // amount.
    const double delta = faster ? towSpeedStep : -towSpeedStep;
    if (flight.winchLaunch && flight.winchLaunch->started && flight.winch) {
        if (faster)
            flight.winch->increaseSpeed(delta);
        else
            flight.winch->decreaseSpeed(delta);
        // The speed is read back after the change, so the message shows what the winch really took
        // as its target: 25 m/s is shown as 90.0 km/h.
        VntFlightKeys::sayIfEnabled(flight, format(faster ? "Increasing winch towing speed to %.1f km/h"
                                                          : "Decreasing winch towing speed to %.1f km/h",
                                                   flight.winch->targetSpeed * 3.6));
        return;
    }
    VntTowPilot* tow = flight.aerotowLaunch ? towPilotOf(flight.towplane) : nullptr;
    if (!tow)
        return;
    if (faster)
        tow->increaseSpeed(delta);
    else
        tow->decreaseSpeed(delta);
    VntFlightKeys::sayIfEnabled(flight, format(faster ? "Increasing towing speed to %.1f km/h"
                                                      : "Decreasing towing speed to %.1f km/h",
                                               tow->climbSpeed * 3.6));
}

// Returns false when there is no aerotow to steer, so that the same key can serve a command
// further down the table. A key shared with chat turns the towplane during a tow and opens the
// chat window otherwise.
bool keyTowTurn(VntFlightModule& flight, bool left)
{
    VntTowPilot* tow = flight.aerotowLaunch ? towPilotOf(flight.towplane) : nullptr;
    if (!tow)
        return false;
    if (left)
        tow->turnLeft(-towTurnStep);
    else
        tow->turnRight(towTurnStep);
    // commandedHeading is read after the turn was ordered, so the text names the new heading. As
    // with the speeds, the step carries its sign: -10 to the left, 10 to the right.
    VntFlightKeys::sayIfEnabled(flight, format(left ? "Towplane turning left heading %.0f"
                                                    : "Towplane turning right heading %.0f",
                                               tow->commandedHeading));
    return true;
}

// Hands the window the key that opened it as its toggle key, looked up at the time of the press so
// that it follows the current binding.
void openMenu(VntFlightModule& flight, VntFlightWindowKind kind, K::Command command)
{
    flight.openWindow(int(kind), flight.keyboardMap().key(command));
}

void toggleHidden(GngNode* node) { node->hidden = !node->hidden; }

} // namespace

// Carries out one command. True means the key is used up, even where a condition kept the command
// from doing anything; false lets keyPress() go on to later commands bound to the same key.
bool VntFlightKeys::run(VntFlightModule& flight, K::Command command)
{
    VntAutoPilot* pilot = autopilot(flight);
    VntAircraftControls* c = controls(flight);
    switch (command) {
    case K::pause: keyPause(flight); break;
    case K::space: keySpace(flight); break;
    case K::toggle_joystick: {
        VntJoystickInput& joystick = *flight.joystick;
        joystick.enabled = !joystick.enabled;
        logDebug() << "joystick " << (joystick.enabled ? "on" : "off");
        sayIfEnabled(flight, joystick.enabled ? "Joystick enabled" : "Joystick disabled");
        break;
    }
    case K::auto_rudder: setAutoRudder(flight, !flight.autoRudder, true); break;
    case K::auto_speed: flight.setAutoSpeed(!flight.isAutoSpeedOn(), true); break;
    // A missing autopilot reads as off, so the request is then to switch on.
    case K::auto_speed_cmd: flight.setAutoSpeedCommand(!(pilot && pilot->speedToFly), true); break;
    case K::auto_heading: toggleAutoHeading(flight); break;
    case K::auto_roll: flight.setAutoRoll(!flight.isAutoRollOn(), true); break;
    case K::auto_research:
        // Only a research pilot has this mode; with any other autopilot, or none, the cast gives
        // null and the key does nothing.
        if (auto* research = dynamic_cast<VntResearchPilot*>(pilot)) {
            research->setActive(!research->useAutopilots);
            say(flight, research->useAutopilots ? "Rmode ap ON" : "Rmode ap OFF");
        }
        break;
    // Cycles 0, 1, 2, 0. An unexpected value also falls back to 0.
    case K::hud_mode: flight.hud->mode = flight.hud->mode == 0 ? 1 : flight.hud->mode == 1 ? 2 : 0; break;
    case K::inside_view: flight.setInsideView(); break;
    case K::spot_view: flight.setSpotView(); break;
    case K::fixed_view: flight.setFixedView(); break;
    case K::flyby_view: flight.setFlybyView(); break;
    case K::free_flight_view: flight.setFreeFlightView(); break;
    case K::chase_view: flight.setChaseView(); break;
    case K::overview: flight.setOverviewView(); break;
    case K::toggle_padlock_view:
        // Switching padlock on also picks the nearest target; switching it off leaves the target
        // as it was.
        flight.currentCamera->padlock = !flight.currentCamera->padlock;
        if (flight.currentCamera->padlock)
            flight.padlockNearest();
        break;
    case K::cycle_aircraft_view: flight.cycleVisibleAircraft(); break;
    case K::cycle_padlock_view:
        // Cycling turns padlock on first, so this key works without a press of the toggle key.
        flight.currentCamera->padlock = true;
        flight.cyclePadlockTarget();
        break;
    case K::pan_left:
    case K::pan_right:
    case K::pan_up:
    case K::pan_down: keyPan(flight, command); break;
    case K::zoom_in:
    case K::zoom_out: keyZoom(flight, command == K::zoom_in); break;
    case K::elevator_down:
    case K::elevator_up:
        // While the autopilot holds speed by pitch it owns the elevator, so the key is swallowed.
        // The ailerons are treated the same way under rollHold, and readAxes() applies both rules
        // to the stick.
        if (!(pilot && pilot->speedByPitch))
            runControls(flight, command);
        break;
    case K::left_aileron:
    case K::right_aileron:
        if (!(pilot && pilot->rollHold))
            runControls(flight, command);
        break;
    case K::gear:
        if (c)
            setGear(flight, !c->gearDown);
        break;
    case K::canopy:
        if (flight.playerAircraft && c && flight.playerAircraft->speed < canopyMaxGroundSpeed)
            flight.playerAircraft->toggleCanopy();
        break;
    case K::eng_retract:
        if (flight.playerAircraft)
            flight.playerAircraft->toggleEngineRetract();
        break;
    case K::release: keyRelease(flight); break;
    case K::map:
        flight.leaveOverview();
        if (flight.application)
            flight.application->switchToMapScreen();
        break;
    case K::thermal_cheat:
        // Bit 0 of serverFlags permits thermal visuals and bit 1 permits track ribbons. With
        // serverFlags equal to 1, thermals can be shown and ribbons are refused.
        if (!(serverFlags & 1)) {
            sayIfEnabled(flight, "Thermal visuals are not allowed on this server!", 2.0);
        } else {
            flight.showThermals = !flight.showThermals;
            if (flight.atmosphere)
                flight.atmosphere->hidden = !flight.showThermals;
        }
        break;
    case K::speed_cmd: flight.speedCmdDisplay = !flight.speedCmdDisplay; break;
    // Doubling and halving undo each other: from 1, two presses up give 4 and two presses down
    // return to 1, as far as setTimeScale() accepts the values.
    case K::time_scale_up: flight.setTimeScale(timeScale * 2.0); break;
    case K::time_scale_down: flight.setTimeScale(timeScale * 0.5); break;
    case K::toggle_fullscreen:
        if (flight.application)
            ChangeScreenResolution(*flight.application);
        break;
    case K::force_vectors:
        if (flight.forceVectors) {
            toggleHidden(flight.forceVectors.get());
            logDebug() << "force visual: " << (flight.forceVectors->hidden ? "true" : "false");
        }
        break;
    case K::inc_altimeter:
    case K::dec_altimeter:
        if (flight.playerAircraft)
            flight.playerAircraft->airfieldElevation += command == K::inc_altimeter ? 10.0f : -10.0f;
        break;
    case K::show_cockpit: flight.showCockpit = !flight.showCockpit; break;
    case K::toggle_labels: toggleLabels(flight); break;
    case K::track_ribbon:
        if (!(serverFlags & 2)) {
            sayIfEnabled(flight, "Track visuals are not allowed on this server!", 2.0);
        } else if (flight.ribbons) {
            toggleHidden(flight.ribbons.get());
            sayIfEnabled(flight, flight.ribbons->hidden ? "Track ribbons: OFF" : "Track ribbons: ON");
        }
        break;
    case K::select_aircraft: openMenu(flight, VntFlightWindowKind::aircraftMenu, command); break;
    case K::select_padlock: openMenu(flight, VntFlightWindowKind::padlockMenu, command); break;
    case K::nav_menu: openMenu(flight, VntFlightWindowKind::waypointsByDistance, command); break;
    case K::nav_alpha_menu: openMenu(flight, VntFlightWindowKind::waypointsByName, command); break;
    case K::results_menu:
        openMenu(flight, VntFlightWindowKind::resultsMenu, command);
        if (flight.application)
            flight.application->scheduleWebOutput(0.0);
        break;
    case K::standings_plot:
        // The plot needs a task on the aircraft being viewed, which may not be the player's own.
        // Without one the key is used up and no window opens.
        if (flight.viewAircraft && flight.viewAircraft->task)
            openMenu(flight, VntFlightWindowKind::standingsPlot, command);
        break;
    case K::screen_saver:
        flight.autoViewCycle = !flight.autoViewCycle;
        sayIfEnabled(flight, flight.autoViewCycle ? "Auto Camera: ON" : "Auto Camera: OFF");
        // The spot view is set when the automatic camera is switched off as well as on.
        flight.setSpotView();
        break;
    case K::screenshot: flight.screenshotRequested = true; break;
    case K::draw_task:
        if (flight.taskGfx)
            flight.showTaskMarks(flight.taskGfx->hidden);
        break;
    case K::start_gate:
        // The gate can be opened by hand once, and only in an offline competition flight. In other
        // cases false leaves the key to later commands.
        if (flight.connected || !flight.competitionMode || flight.startGateOpened)
            return false;
        flight.startGateOpened = true;
        sayIfEnabled(flight, "Start gate manually opened");
        break;
    case K::inc_towspeed:
    case K::dec_towspeed: keyTowSpeed(flight, command == K::inc_towspeed); break;
    case K::towleft:
    case K::towright: return keyTowTurn(flight, command == K::towleft);
    case K::chat:
        // The chat window is not added to rootWidgets, because keyPress() and keyRelease() ask it
        // directly before the widgets.
        if (flight.chatWindow && !flight.chatWindow->isShown()) {
            flight.chatWindow->setShown(true);
            flight.chatWindow->open();
        }
        break;
    case K::help:
        // The isShown() test keeps the window from being added to rootWidgets a second time while
        // it is already up.
        if (flight.helpWindow && !flight.helpWindow->isShown()) {
            flight.helpWindow->setShown(true);
            flight.rootWidgets.push_back(BtkRefPtr<VntFlightWidget>(flight.helpWindow.get()));
        }
        break;
    case K::auto_pan:
        // An active head tracker blocks the switch, and the key passes on to later commands. The
        // joystick's auto pan button has the same condition.
        if (flight.trackIR && flight.trackIR->active)
            return false;
        flight.autoPan = !flight.autoPan;
        sayIfEnabled(flight, flight.autoPan ? "Auto Pan: ON" : "Auto Pan: OFF");
        break;
    case K::record_movie:
        if (!theOptions.movie_capture)
            return false;
        flight.fixedFrameTime = !flight.fixedFrameTime;
        break;
    case K::set_comm_frq_key: openMenu(flight, VntFlightWindowKind::frequencyDialog, command); break;
    // The commands without a case of their own, among them throttle, flaps, trim and brakes, only
    // move the controls. A new command that needs more than that must get its own case above.
    default: runControls(flight, command); break;
    }
    return true;
}

// Switches off a control that acts only while its key is down. Commands outside the momentary list
// ignore the release.
void VntFlightKeys::release(VntFlightModule& flight, int code)
{
    VntAircraftControls* c = controls(flight);
    if (c) {
        static const K::Command momentary[] = {K::wheelbrakes, K::mast_extend, K::mast_retract, K::engine_start,
                                               K::decompression, K::fuel_primer};
        VntKeyboardMap& keys = flight.keyboardMap();
        for (K::Command command : momentary)
            if (keys.key(command) == code) {
                c->applyCommand(K::commandName(command), false);
                // The first match ends the search, so a key bound to two momentary commands
                // switches off only the earlier one in the list.
                break;
            }
    }
    // Runs for the release of any key that gets this far, whether or not it was a pan key, and
    // also without an aircraft.
    flight.panRequestFromKeys = false;
}

// Returns a reference, so the held state written by keyPress() lands in the same map that
// release() and the joystick code read. standaloneKeys serves a flight run without an application.
VntKeyboardMap& VntFlightModule::keyboardMap() { return application ? application->keyboardMap : standaloneKeys; }

// Returns true once something has taken the key. The code is what commands are matched by; the
// text goes to the chat window and widgets, which may need the typed characters.
bool VntFlightModule::keyPress(int x, int y, int code, const QString& text)
{
    const std::string typed = text.toStdString();
    if (chatWindow && chatWindow->keyPress(code, typed))
        return true;
    // A widget may close itself or open another while it handles the key.
    const std::vector<BtkRefPtr<VntFlightWidget>> widgets(rootWidgets.begin(), rootWidgets.end());
    for (const BtkRefPtr<VntFlightWidget>& widget : widgets)
        if (widget->keyPress(code, typed))
            return true;
    VntKeyboardMap& keys = keyboardMap();
    // Only keys that neither the chat window nor a widget took get here, so typing a message does
    // not hold down a brake. heldByKey() reads this state on later frames.
    keys.setHeld(code, true);
    // The prompt takes over the keyboard: handleQuitPrompt() uses up whatever key arrives, so no
    // command runs while it is shown.
    if (quitPromptShown)
        return handleQuitPrompt(code);
    // quit is not in commandOrder. Being tested before the table, it wins over any command bound
    // to the same key.
    if (code == keys.key(VntKeyboardMap::quit)) {
        quitPromptShown = true;
        if (quitMessage)
            hud->queueMessage(quitMessage.get());
        return true;
    }
    // A match alone does not end the walk: if run() returns false, the search goes on to the next
    // command with this key.
    for (K::Command command : commandOrder)
        if (matches(keys, command, code) && VntFlightKeys::run(*this, command))
            return true;
    // Tested after the table, so a command bound to this code takes precedence even in debug mode.
    if (code == keyWireframe && theOptions.debug_mode) {
        wireframe = !wireframe;
        return true;
    }
    // A modifier pressed alone arrives as a multiple of 10000 and is not logged. 20000 leaves
    // remainder 0, while 1000023 leaves 23 and is logged.
    if (code % modifierUnit != 0)
        logPrintf(LOG_DEBUG, "Pressed key %d", code);
    return false;
}

// y ends the program, r starts it again (not in a multiplayer flight, where r only closes
// the prompt); any other key closes the prompt and the flight goes on from where it stood.
bool VntFlightModule::handleQuitPrompt(int code)
{
    if (code == keyY) {
        if (application)
            application->exitProcess();
    } else if (code == keyR && !connected) {
        if (application)
            application->restartProcess();
    } else {
        // Clearing the flag gives the keyboard back to the commands. The key that closed the
        // prompt is itself used up and does not run its own command.
        quitPromptShown = false;
        if (quitMessage)
            hud->removeMessage(quitMessage.get());
        simClock.resume();
    }
    return true;
}

bool VntFlightModule::keyRelease(int x, int y, int code)
{
    if (chatWindow && chatWindow->keyRelease(code))
        return true;
    // Works on a copy for the same reason as keyPress(): a handler may change rootWidgets, which
    // would invalidate the loop, and the copied references keep each widget alive through its
    // call.
    const std::vector<BtkRefPtr<VntFlightWidget>> widgets(rootWidgets.begin(), rootWidgets.end());
    for (const BtkRefPtr<VntFlightWidget>& widget : widgets)
        if (widget->keyRelease(code))
            return true;
    // While this stays set, processJoystick() keeps the matching momentary control on, so
    // switching it off in release() would not last beyond the next joystick frame.
    keyboardMap().setHeld(code, false);
    VntFlightKeys::release(*this, code);
    return false;
}

// The vector takes its own reference, so the window lives on after the local one goes. New windows
// go to the end, and those opened earlier are offered keys first.
bool VntFlightModule::openWindow(int kind, int toggleKey)
{
    BtkRefPtr<VntFlightWidget> window = services.createWindow(this, VntFlightWindowKind(kind), toggleKey);
    // A kind for which no window is created leaves rootWidgets untouched.
    if (!window)
        return false;
    window->setShown(true);
    rootWidgets.push_back(window);
    return true;
}
