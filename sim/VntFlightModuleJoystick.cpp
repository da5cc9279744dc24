// The joystick's axes, buttons and hats onto the player's controls and the view, once per
// frame while the joystick is enabled.
#include "sim/VntFlightKeys.h"
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "engine/GngLensFlare.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntOptions.h"
#include "sim/VntApplication.h"
#include "sim/VntHeadTracker.h"
#include "sim/VntJoystickInput.h"
#include "sim/VntSimGlobals.h"

#include <algorithm>

namespace {
// Axis slots.
enum { ailerons = 0, elevator = 1, rudder = 2, airbrakes = 3, throttle = 4, flaps = 5, trim = 6, propPitch = 10,
       propBrake = 11, mixture = 12, turbo = 13 };
// Button slots.
enum { zoomIn = 0, zoomOut = 1, panPadlock = 6, resetView = 7, cycleView = 8, autoPanButton = 9, trimUp = 10,
       trimDown = 11, airbrakesExtend = 12, airbrakesRetract = 13, flapsExtend = 14, flapsRetract = 15, gear = 18,
       wheelbrakes = 19, parkbrake = 20, towRelease = 21, autoRudder = 22, autoSpeed = 23, autoBank = 24,
       autoHeading = 25, restartSituation = 26, varioMode = 27, propBrakeButton = 28, mastExtend = 30,
       mastRetract = 31, decompression = 32, engineStart = 36, fuelPrimer = 40 };

// The first and last tenth of a lever's travel are dead.
double lever(float v) { return std::clamp((double(v) - 0.1) / 0.8, 0.0, 1.0); }

// Copies axis positions to the controls. Where a read returns false the control keeps its value,
// so keys and buttons can still set it.
void readAxes(VntJoystickInput& joy, VntFlightModule& flight, VntAircraftControls& c, const VntAutoPilot* pilot)
{
    float v = 0;
    // The stick gives way to the autopilot: no elevator while it holds speed by pitch, no aileron
    // while it holds roll.
    if (joy.axis(elevator, v) && !(pilot && pilot->speedByPitch))
        c.elevator = std::clamp(double(v), -1.0, 1.0);
    if (joy.axis(ailerons, v) && !(pilot && pilot->rollHold))
        c.aileron = std::clamp(double(v), -1.0, 1.0);
    // The lever is reversed, with a dead tenth at each end: 0.9 gives 0, 0.5 gives 0.5 and 0.1
    // gives 1. Unlike lever(), this does not clamp, so a reading of 1 passes -0.125 to
    // setAirbrakes().
    if (joy.unipolarAxis(airbrakes, v, -1))
        c.setAirbrakes((1.0 - v - 0.1) / 0.8);
    // Reversed like the airbrakes but without dead ends: a reading of 0.25 asks for 0.75.
    if (joy.unipolarAxis(flaps, v, -1))
        c.setFlaps(1.0 - v);
    const std::pair<int, double VntAircraftControls::*> levers[] = {{throttle, &VntAircraftControls::throttle},
                                                                     {propPitch, &VntAircraftControls::propPitch},
                                                                     {propBrake, &VntAircraftControls::propBrake},
                                                                     {mixture, &VntAircraftControls::mixture},
                                                                     {turbo, &VntAircraftControls::turbo}};
    // These levers run forwards and are clamped: 0.3 becomes 0.25, and anything from 0.9 up is
    // full.
    for (const auto& [slot, value] : levers)
        if (joy.unipolarAxis(slot, v, 1))
            c.*value = lever(v);
    if (joy.axis(trim, v))
        c.trim = v;
    // With automatic rudder on, the pedals stay where setAutoRudder() centred them.
    if (joy.axis(rudder, v) && !flight.autoRudder)
        c.pedals = std::clamp(double(v), -1.0, 1.0);
}

// A momentary control is on while its button is down or its key is held.
bool heldByKey(VntFlightModule& flight, VntKeyboardMap::Command command)
{
    // A negative code means the command has no key, which counts as not held.
    const int code = flight.keyboardMap().key(command);
    return code >= 0 && flight.keyboardMap().isHeld(code);
}
} // namespace

// Axes are read first, so button steps start from this frame's lever positions. The view part
// works without an aircraft; parts that touch the controls check c.
void VntFlightModule::processJoystick()
{
    VntJoystickInput& joy = *joystick;
    joy.poll();
    VntAutoPilot* pilot = autopilot();
    VntAircraftControls* c = playerAircraft ? playerAircraft->controls : nullptr;
    if (c)
        readAxes(joy, *this, *c, pilot);

    const double realDt = timeScale > 0 ? frameTime / timeScale : frameTime;
    // Bound before the cycleView button can change currentCamera, so panning and zooming below act
    // on the camera the frame began with.
    VntViewCamera& view = *currentCamera;
    // Reset goes before panning: a hat pushed in the same frame is ignored, so it cannot move the
    // view off centre again.
    if (joy.button(resetView)) {
        VntFlightKeys::centreView(*this, true);
        view.padlock = false;
        panRequestFromKeys = false;
        if (timeScale != 1.0)
            setTimeScale(1.0);
    } else if (!autoPan || !insideViewActive()) {
        // Up wins over down and right over left, but the two pairs are independent, so a diagonal
        // push moves both ways.
        if (joy.panUp()) {
            view.pitchUp(theOptions.cam_vert_speed * realDt);
            viewChanged = true;
        } else if (joy.panDown()) {
            view.pitchDown(theOptions.cam_vert_speed * realDt);
            viewChanged = true;
        }
        if (joy.panRight()) {
            view.panRight(theOptions.cam_horiz_speed * realDt);
            viewChanged = true;
        } else if (joy.panLeft()) {
            view.panLeft(theOptions.cam_horiz_speed * realDt);
            viewChanged = true;
        }
    } else {
        // The renderer drops these after the frame: they last while the hat is held.
        panUpRequest = panUpRequest || joy.panUp();
        panLeftRequest = panLeftRequest || joy.panLeft();
        panRightRequest = panRightRequest || joy.panRight();
        panDownRequest = panDownRequest || joy.panDown();
        // keyPan() sets this flag for its own requests; here the requests come from the hat.
        panRequestFromKeys = false;
    }
    if (joy.button(panPadlock)) {
        view.padlock = !view.padlock;
        if (view.padlock)
            padlockNearest();
    } else if (joy.button(autoPanButton) && !(trackIR && trackIR->active)) {
        autoPan = !autoPan;
        VntFlightKeys::sayIfEnabled(*this, autoPan ? "Auto Pan: ON" : "Auto Pan: OFF");
    }
    // The latch is cleared only in a frame with neither zoom button down. keyZoom() instead clears
    // it after each step, so that key repeats keep zooming.
    if (joy.button(zoomOut))
        view.zoomOut(theOptions.cam_zoom_speed * realDt);
    else if (joy.button(zoomIn))
        view.zoomIn(theOptions.cam_zoom_speed * realDt);
    else
        view.zoomLatch = false;

    if (c) {
        // One trim step for each frame in which the button reads true, stopped at 1 and -1: with a
        // step of 0.05, 0.98 goes to 1 and not 1.03.
        if (joy.button(trimUp))
            c->trim = std::min(c->trim + c->elevatorTrimStep, 1.0);
        else if (joy.button(trimDown))
            c->trim = std::max(c->trim - c->elevatorTrimStep, -1.0);
        if (joy.button(airbrakesExtend))
            c->setAirbrakes(c->airbrakes + c->airbrakesStep);
        else if (joy.button(airbrakesRetract))
            c->setAirbrakes(c->airbrakes - c->airbrakesStep);
        if (joy.button(flapsExtend))
            c->extendFlaps();
        else if (joy.button(flapsRetract))
            c->retractFlaps();
        // Asks for the opposite of the present position; setGear() refuses it on the ground.
        if (joy.button(gear))
            VntFlightKeys::setGear(*this, !c->gearDown);
        if (joy.button(parkbrake))
            c->parkBrake = !c->parkBrake;
    }
    if (joy.button(towRelease))
        releaseLaunch();
    if (joy.button(autoRudder))
        VntFlightKeys::setAutoRudder(*this, !this->autoRudder, true);
    if (joy.button(autoHeading))
        VntFlightKeys::toggleAutoHeading(*this);
    if (joy.button(autoBank))
        setAutoRoll(!isAutoRollOn(), true);
    if (joy.button(autoSpeed))
        setAutoSpeed(!isAutoSpeedOn(), true);
    if (joy.button(cycleView) && viewAircraft) {
        // The cycle runs inside, spot, fixed, flyby, chase and back to inside. Views outside it,
        // such as the overview, also lead to the inside view.
        if (currentCamera == &insideCamera) {
            setLensFlareVisible(true);
            currentCamera = &spotCamera;
            viewChanged = true;
        } else if (currentCamera == &spotCamera) {
            setFixedView();
        } else if (currentCamera == &flybyCamera) {
            setChaseView();
        } else if (currentCamera == &fixedCamera) {
            setFlybyView();
        } else {
            setInsideView();
        }
    }
    if (joy.button(restartSituation) && application)
        application->restartProcess();
    // Takes the same applyCommand() route as the key, which run() leaves to runControls().
    if (joy.button(varioMode) && c) {
        std::string message;
        c->applyCommand("vario_mode", true, &message);
        VntFlightKeys::sayIfEnabled(*this, message);
    }
    // From here on the code only writes to the controls, so it ends without them.
    if (!c)
        return;

    using K = VntKeyboardMap;
    // The button releases the parking brake in any case, but sets the wheel brakes only when they
    // are not tied to the airbrake lever.
    if (joy.button(wheelbrakes)) {
        if (!c->wheelbrakesOnAirbrakes)
            c->wheelbrakes = 1.0;
        c->parkBrake = false;
    } else if (!heldByKey(*this, K::wheelbrakes) && !c->wheelbrakesOnAirbrakes) {
        // Cleared only when neither button nor key holds the brake. Without the key test, a brake
        // applied from the keyboard would be undone on the next frame.
        c->wheelbrakes = 0.0;
    }
    if (joy.button(propBrakeButton))
        c->propBrake = 1.0;
    else if (!heldByKey(*this, K::prop_brake))
        c->propBrake = 0.0;
    // Ties each joystick button to the key command and the control field that mean the same thing.
    // A new momentary control also belongs in the list in VntFlightKeys::release().
    const std::pair<int, std::pair<K::Command, bool VntAircraftControls::*>> requests[] = {
        {mastExtend, {K::mast_extend, &VntAircraftControls::mastExtend}},
        {mastRetract, {K::mast_retract, &VntAircraftControls::mastRetract}},
        {engineStart, {K::engine_start, &VntAircraftControls::engineStart}},
        {decompression, {K::decompression, &VntAircraftControls::decompression}},
        {fuelPrimer, {K::fuel_primer, &VntAircraftControls::fuelPrimer}},
    };
    // Each field is rewritten every frame as button or key, so it drops as soon as both are up.
    // Letting go of the button while the key is down leaves it on.
    for (const auto& [slot, request] : requests)
        c->*request.second = joy.button(slot) || heldByKey(*this, request.first);
}
