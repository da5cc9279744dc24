// The flight screen's mouse: widgets first, then the free-flight and overview cameras, the
// cockpit instruments and mouse look; the pick of the instrument under the cursor; the
// choice of the viewed aircraft and of the padlock target; the screen saver's cycle.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntMPAircraft.h"
#include "aircraft/VntTrackingAircraft.h"
#include "base/BtkLogger.h"
#include "engine/GngCamera.h"
#include "engine/GngGLCalls.h"
#include "engine/GngLensFlare.h"
#include "engine/GngPickVisitor.h"
#include "engine/GngScene.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntMapScreenInterface.h"
#include "sim/VntPanelDisplay.h"
#include "sim/VntSimGlobals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {
// Bits of a button mask, tested with &, so one value can carry both.
constexpr int leftButton = 1, rightButton = 4;
constexpr double padlockRange = 500.0;  // m, straight line
constexpr double padlockHeight = 300.0; // m of altitude

// The cast gives null for any other kind of aircraft and for a null pointer, so those never count
// as stale.
bool isStale(const VntAircraft* aircraft)
{
    const auto* remote = dynamic_cast<const VntMPAircraft*>(aircraft);
    return remote && remote->isStale();
}

// An aircraft from the online tracking that has no fixes yet.
bool isTrackingWithoutData(const VntAircraft* aircraft)
{
    const auto* tracked = dynamic_cast<const VntTrackingAircraft*>(aircraft);
    return tracked && tracked->noData;
}
} // namespace

// The chat window, then the root widgets in order; widget y runs up from the bottom.
static bool offerToWidgets(VntFlightModule& flight, const std::function<bool(VntFlightWidget&)>& offer)
{
    if (flight.chatWindow && offer(*flight.chatWindow))
        return true;
    // A handler may open or close widgets and so change rootWidgets. The copy keeps this loop's
    // iterators valid, and its references keep each widget alive until the loop ends.
    const std::vector<BtkRefPtr<VntFlightWidget>> widgets(flight.rootWidgets.begin(), flight.rootWidgets.end());
    for (const BtkRefPtr<VntFlightWidget>& widget : widgets)
        if (offer(*widget))
            return true;
    return false;
}

static bool hasInterior(const VntAircraft* aircraft) { return aircraft && aircraft->interiorVisual; }

// The first widget to accept the press ends it; otherwise the camera sees it, and after that the
// cockpit or mouse look. The left button is tested first, so a press carrying both bits never
// starts mouse look.
bool VntFlightModule::mousePress(int x, int y, int button)
{
    // Window y runs down and widget y runs up: in a window 600 high, 20 becomes 580. pick and the
    // instruments still get the unturned y.
    const int wy = height - y;
    if (offerToWidgets(*this, [&](VntFlightWidget& w) { return w.mousePress(x, wy, button); }))
        return true;
    // The free-flight camera takes fractions of the window, so an empty window must not get as far
    // as the division.
    if (currentCamera == &freeFlightCamera && width > 0 && height > 0)
        freeFlightCamera.mousePress(button, double(x) / width, double(y) / height);
    else if (currentCamera == &overviewCamera)
        overviewCamera.mousePress(x, wy, button);
    if (button & leftButton) {
        BtkRefPtr<GngNode> instrument, node;
        if (insideViewActive() && hasInterior(viewAircraft) && pick(x, y, instrument, node)) {
            // Remembered for the release and the double click, which go to this instrument
            // wherever the cursor is by then.
            pickedInstrument = instrument;
            pickedNode = node;
            pickedAircraft = viewAircraft;
            panelDisplay->instrumentMouse(instrument.get(), VntPanelDisplay::Mouse::press, x, y, button, node.get());
        }
    } else if (button & rightButton) {
        // Anchors the look. mouseLookAngles measures from this point and these angles each time,
        // so rounding doesn't build up over a long drag.
        mouseLookStartX = x;
        mouseLookStartY = y;
        mouseLookHeading = currentCamera->heading;
        mouseLookPitch = currentCamera->pitch;
        mouseLook = true;
    }
    return true;
}

// Heading and pitch (degrees) of the mouse look at the point.
static void mouseLookAngles(const VntFlightModule& f, int x, int y, double& heading, double& pitch)
{
    // The full window width is worth 180 degrees. In a window 1000 wide, a drag of 250 to the
    // right from heading 170 gives 45 + 170 = 215, wrapped to -145. One wrap is enough while the
    // start is within 180 either way and the cursor stays in the window. The max avoids a division
    // by zero.
    heading = double(x - f.mouseLookStartX) / std::max(f.width, 1) * 180.0 + f.mouseLookHeading;
    if (heading > 180.0)
        heading -= 360.0;
    else if (heading < -180.0)
        heading += 360.0;
    // The full height is worth 90 degrees, and moving down lowers the pitch: 200 down in a window
    // 800 high takes off 22.5. The clamp stops the view at straight up and straight down.
    pitch = std::clamp(f.mouseLookPitch - double(y - f.mouseLookStartY) / std::max(f.height, 1) * 90.0, -90.0, 90.0);
}

bool VntFlightModule::mouseDrag(int x, int y)
{
    const int wy = height - y;
    if (offerToWidgets(*this, [&](VntFlightWidget& w) { return w.mouseDrag(x, wy); }))
        return true;
    if (currentCamera == &freeFlightCamera && width > 0 && height > 0)
        freeFlightCamera.mouseDrag(double(x) / width, double(y) / height);
    else if (currentCamera == &overviewCamera)
        overviewCamera.mouseDrag(x, wy);
    if (mouseLook) {
        double heading = 0, pitch = 0;
        mouseLookAngles(*this, x, y, heading, pitch);
        currentCamera->setOrientation(heading, pitch);
        viewChanged = true;
        // With auto pan on, the direction just looked in becomes its new rest, and a request from
        // the keys is dropped so the two don't compete.
        if (autoPan && insideViewActive()) {
            autoPanRest[0] = heading;
            autoPanRest[1] = pitch;
            panRequestFromKeys = false;
        }
    } else if (insideViewActive() && hasInterior(viewAircraft)) {
        // The drag goes to whatever instrument is under the cursor now.
        BtkRefPtr<GngNode> instrument, node;
        if (pick(x, y, instrument, node))
            panelDisplay->instrumentMouse(instrument.get(), VntPanelDisplay::Mouse::drag, x, y, 0, node.get());
    }
    return true;
}

bool VntFlightModule::mouseRelease(int x, int y, int button)
{
    const int wy = height - y;
    if (offerToWidgets(*this, [&](VntFlightWidget& w) { return w.mouseRelease(x, wy, button); }))
        return true;
    if (currentCamera == &freeFlightCamera && width > 0 && height > 0)
        freeFlightCamera.mouseRelease(double(x) / width, double(y) / height);
    else if (currentCamera == &overviewCamera)
        overviewCamera.mouseRelease(x, wy, button);
    if (button & rightButton) {
        // The release may come at a point no drag reported, so the angles are worked out once more
        // from it before the look ends.
        if (mouseLook && autoPan && insideViewActive()) {
            double heading = 0, pitch = 0;
            mouseLookAngles(*this, x, y, heading, pitch);
            currentCamera->setOrientation(heading, pitch);
            autoPanRest[0] = heading;
            autoPanRest[1] = pitch;
            viewChanged = true;
            panRequestFromKeys = false;
        }
        mouseLook = false;
    } else if (insideViewActive() && hasInterior(viewAircraft) && pickedInstrument) {
        // Goes to the instrument that took the press, not the one under the cursor, so a control
        // gets its release even after the cursor has slid off it.
        panelDisplay->instrumentMouse(pickedInstrument.get(), VntPanelDisplay::Mouse::release, x, y, button,
                                      pickedNode.get());
    }
    return true;
}

bool VntFlightModule::mouseDoubleClick(int x, int y, int button)
{
    const int wy = height - y;
    if (offerToWidgets(*this, [&](VntFlightWidget& w) { return w.mouseDoubleClick(x, wy, button); }))
        return true;
    // In free flight a double click halts the camera. The overview camera gets nothing from it,
    // and in the cockpit it goes to the instrument kept from the last press, without a new pick.
    if (currentCamera == &freeFlightCamera)
        freeFlightCamera.stop();
    else if (currentCamera != &overviewCamera && (button & leftButton) && insideViewActive() &&
             hasInterior(viewAircraft) && pickedInstrument)
        panelDisplay->instrumentMouse(pickedInstrument.get(), VntPanelDisplay::Mouse::doubleClick, x, y, button,
                                      pickedNode.get());
    return true;
}

bool VntFlightModule::wheel(int delta, int x, int y, int buttons)
{
    const int wy = height - y;
    if (offerToWidgets(*this, [&](VntFlightWidget& w) { return w.wheel(delta, x, wy); }))
        return true;
    if (currentCamera == &overviewCamera) {
        overviewCamera.wheel(delta);
        return true;
    }
    // Only the sign of delta counts, 0 included with zooming out; each call is one step of 1.0
    // however far the wheel turned.
    if (delta < 1)
        currentCamera->zoomOut(1.0);
    else
        currentCamera->zoomIn(1.0);
    currentCamera->zoomLatch = false;
    return true;
}

// Unlike the other handlers, which always return true, this one reports whether a widget took the
// move.
bool VntFlightModule::mouseMove(int x, int y)
{
    const int wy = height - y;
    return offerToWidgets(*this, [&](VntFlightWidget& w) { return w.mouseMove(x, wy); });
}

// Tries the docked panel first, then the 3D cockpit. On success instrument is the owner and hit
// the exact node struck. In the 3D part both are written only on success.
bool VntFlightModule::pick(int x, int y, BtkRefPtr<GngNode>& instrument, BtkRefPtr<GngNode>& hit)
{
    if (!viewAircraft)
        return false;
    if (viewAircraft->instrumentPanel && panelDisplay->pickDocked(viewAircraft, width, height, x, y, instrument, hit))
        return true;
    VntAircraftVisual* interior = viewAircraft->interiorVisual;
    if (!interior || !interior->root || !camera || !scene || !cockpitGroup || !worldGroup)
        return false;
    // The pick below walks the whole scene from its root, so the world is hidden to leave the
    // cockpit as the thing to hit.
    cockpitGroup->hidden = false;
    worldGroup->hidden = true;
    GngGLCalls::clear(GL_DEPTH_BUFFER_BIT);
    // Forces the bound to be worked out afresh, since the far plane below depends on its radius.
    interior->root->dirtyBound();
    const float radius = interior->root->getBound().radius;
    const float savedNear = camera->zNear(), savedFar = camera->zFar();
    // Squeezes the depth range around the cockpit: a radius of 2.5 gives 0.01 to 3.5. The saved
    // planes go back right after the pick, or the flight view would be cut off at that distance.
    camera->setNearFar(0.01f, radius + 1.0f);
    std::vector<GngPickHit> hits = GngPickVisitor::pick(camera.get(), scene->stateManager(), scene->root.get(), x, y);
    camera->setNearFar(savedNear, savedFar);
    // Hits are taken in the order given, and the first that belongs to an instrument wins. Plain
    // cockpit parts are passed over.
    for (const GngPickHit& record : hits) {
        if (!record.node)
            continue;
        logDebug() << "hit node = " << record.node->name();
        if (GngNode* found = panelDisplay->findInstrument(record.node.get())) {
            instrument = found;
            hit = record.node;
            return true;
        }
    }
    return false;
}

void VntFlightModule::cycleVisibleAircraft()
{
    logDebug() << "cycleVisibleAircraft()";
    if (aircraftList.empty())
        return;
    // Wraps from the last aircraft to the first, and treats end() the same way, so a failed search
    // starts at the front. The list must not be empty.
    auto next = [this](AircraftList::iterator it) {
        return (it == aircraftList.end() || std::next(it) == aircraftList.end()) ? aircraftList.begin() : std::next(it);
    };
    // The view can change by other ways than this cycle, so the place is looked up again when it
    // no longer matches viewAircraft.
    if (cycleIterator == aircraftList.end() || *cycleIterator != viewAircraft)
        cycleIterator = std::find(aircraftList.begin(), aircraftList.end(), viewAircraft);
    cycleIterator = next(cycleIterator);
    // Steps over a stale aircraft once: with B stale, A leads to C.
    if (isStale(*cycleIterator))
        cycleIterator = next(cycleIterator);
    setViewAircraft(*cycleIterator);
}

void VntFlightModule::cyclePadlockTarget()
{
    if (aircraftList.empty())
        return;
    auto next = [this](AircraftList::iterator it) {
        return (it == aircraftList.end() || std::next(it) == aircraftList.end()) ? aircraftList.begin() : std::next(it);
    };
    // end() stands for no target, so the first call takes the front of the list and later calls
    // move on from there.
    if (padlockTarget == aircraftList.end()) {
        padlockTarget = aircraftList.begin();
    } else {
        padlockTarget = next(padlockTarget);
        if (isStale(*padlockTarget))
            padlockTarget = next(padlockTarget);
    }
    logDebug() << "Current aircraft = " << (*padlockTarget)->registration;
}

// A null reference means the viewed aircraft. Returns null when there is no reference or no other
// aircraft that isn't stale.
VntAircraft* VntFlightModule::nearestAircraft(VntAircraft* reference)
{
    if (!reference)
        reference = viewAircraft;
    if (!reference)
        return nullptr;
    VntAircraft* nearest = nullptr;
    // Far beyond any distance between two aircraft near the earth, so the first candidate replaces
    // it.
    double best = 999999999.0; // m
    for (VntAircraft* aircraft : aircraftList) {
        if (aircraft == reference || isStale(aircraft))
            continue;
        // Straight line between earth positions, so a height difference counts too. At equal
        // distance the earlier one in the list stays.
        const double d = (aircraft->earthPosition - reference->earthPosition).length();
        if (d < best) {
            best = d;
            nearest = aircraft;
        }
    }
    if (nearest)
        logDebug() << "nearest aircraft: " << nearest->registration;
    return nearest;
}

// When there is no other aircraft, the present target is left as it is.
void VntFlightModule::padlockNearest()
{
    if (!viewAircraft)
        return;
    if (VntAircraft* nearest = nearestAircraft())
        padlockTarget = std::find(aircraftList.begin(), aircraftList.end(), nearest);
}

// Runs the show in a ring, one step per interval: cockpit, flyby, the next aircraft from the spot
// camera, the map, and back to the cockpit. With any other camera outside the map screen nothing
// changes, though the timer still restarts.
void VntFlightModule::autoViewStep(double dt)
{
    if (!viewAircraft)
        return;
    autoViewTimer += dt;
    if (autoViewTimer <= autoViewInterval)
        return;
    // The overshoot is dropped, not carried over: with an interval of 10, a timer at 10.4 starts
    // again from 0.
    autoViewTimer = 0;
    const VntScreen* mapScreen = application ? application->mapScreen : nullptr;
    if (mapScreen && currentScreen == mapScreen) {
        application->switchToFlightModule();
    } else if (currentCamera == &insideCamera) {
        setFlybyView();
    } else if (currentCamera == &flybyCamera) {
        setLensFlareVisible(true);
        currentCamera = &spotCamera;
        viewChanged = true;
        // Kept so that coming back round to it ends the search, even if it has no fixes itself.
        VntAircraft* start = viewAircraft;
        cycleVisibleAircraft();
        while (isTrackingWithoutData(viewAircraft) && viewAircraft != start)
            cycleVisibleAircraft();
        spotCamera.padlock = false;
        // Measured from the aircraft the cycle has just chosen, so it must follow the loop. The
        // padlock needs both limits: a neighbour 400 m away is followed if it is 100 m higher, but
        // not if it is 350 m higher.
        if (VntAircraft* near = nearestAircraft()) {
            const double d = (near->earthPosition - viewAircraft->earthPosition).length();
            if (d < padlockRange && std::fabs(near->altitude - viewAircraft->altitude) < padlockHeight) {
                padlockTarget = std::find(aircraftList.begin(), aircraftList.end(), near);
                spotCamera.padlock = true;
            }
        }
    } else if (currentCamera == &spotCamera) {
        if (application)
            application->switchToMapScreen();
        // The cockpit camera is set while the map is up, so the next step, which only switches
        // screens, comes back to the cockpit.
        if (viewAircraft) {
            leaveOverview();
            setLensFlareVisible(false);
            viewChanged = true;
            currentCamera = &insideCamera;
        }
    }
}
