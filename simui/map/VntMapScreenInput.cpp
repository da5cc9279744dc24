// The map's mouse (pan, measure, zoom, readouts and waypoint tool tips) and its key table.
#include "simui/map/VntMapScreen.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntPlaybackAircraft.h"
#include "aircraft/VntScriptAircraft.h"
#include "aircraft/VntTrackingAircraft.h"
#include "navdata/VntAirspace.h"
#include "navdata/VntTask.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntKeyboardMap.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTrackingClient.h"
#include "simui/widgets/VntPopupMenu.h"
#include "simui/widgets/VntToolTip.h"
#include "simui/windows/VntAircraftMenuItem.h"
#include "simui/windows/VntFlightWindow.h"
#include "simui/windows/VntSelectionMenus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace {

constexpr int keyLeft = 1100, keyUp = 1101, keyRight = 1102, keyDown = 1103;
const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Clearing before adding means quick repeated toggles replace the text instead of queueing it.
// Without a hud the call does nothing.
void flash(VntFlightModule& flight, const std::string& text)
{
    if (!flight.hud)
        return;
    flight.hud->clearMessages(0);
    flight.hud->addMessage(text, white, 1.0, 0);
}

} // namespace

bool VntMapScreen::mousePress(int x, int y, int button)
{
    // Incoming y counts down from the top edge, while the map and its windows count up from the
    // bottom: at height 600, y = 100 becomes 500. Each mouse handler here flips y once, before any
    // other use.
    y = height - y;
    if (window && window->mousePress(x, y, button))
        return true;
    // Both modes last until the release of their own button, so they can be on together. Other
    // buttons change nothing but still count as handled.
    if (button == 1) {
        panning = true;
        // The centre and the cursor's position are frozen at the press. mouseDrag works from these
        // values and not from the moving centre, so errors don't build up from one drag event to
        // the next.
        panStartCentreLatitude = centreLatitude;
        panStartCentreLongitude = centreLongitude;
        toMap(x, y, panStartCursorLatitude, panStartCursorLongitude);
    } else if (button == 4) {
        measuring = true;
        measureStartX = measureEndX = x;
        measureStartY = measureEndY = y;
    }
    return true;
}

bool VntMapScreen::mouseDoubleClick(int x, int y, int button)
{
    y = height - y;
    // The widget's answer is ignored, since the map has no double-click action of its own to fall
    // back on.
    if (VntWidget* widget = windowWidget())
        widget->mouseDoubleClick(float(x), float(y), button);
    return true;
}

bool VntMapScreen::mouseRelease(int x, int y, int button)
{
    y = height - y;
    if (window && window->mouseRelease(x, y, button))
        return true;
    if (button == 1)
        panning = false;
    else if (button == 4)
        measuring = false;
    return true;
}

bool VntMapScreen::wheel(int delta, int x, int y, int modifiers)
{
    y = height - y;
    if (VntWidget* widget = windowWidget())
        if (widget->wheel(delta, float(x), float(y), modifiers))
            return true;
    // Only the sign of delta matters, not its size. The two factors are reciprocals, so a step out
    // and a step in cancel: with a wheelFactor of 1.25, a span of 10 degrees becomes 12.5 and then
    // 10 again. Scaling both spans alike keeps their ratio, and as the centre is untouched the
    // zoom is about the middle of the map, not the cursor.
    const double factor = delta < 0 ? wheelFactor : 1.0 / wheelFactor;
    latitudeSpan *= factor;
    longitudeSpan *= factor;
    return true;
}

bool VntMapScreen::mouseDrag(int x, int y)
{
    y = height - y;
    // A widget that declines the drag lets it fall through to the map. The window's own mouseMove
    // is tried only when there is no widget.
    if (VntWidget* widget = windowWidget()) {
        if (widget->mouseDrag(float(x), float(y)))
            return true;
    } else if (window && window->mouseMove(x, y)) {
        return true;
    }
    if (measuring) {
        measureEndX = x;
        measureEndY = y;
    }
    if (panning) {
        // A drag ends the following that the space command turns on; the pan keys do the same.
        follow = false;
        // The cursor's point as the map stood at the press, so the grabbed point stays put.
        const double g = longitudeSpan / width, k = latitudeSpan / height;
        const double latitude = panStartCentreLatitude - latitudeSpan / 2 + y * k;
        const double longitude = panStartCentreLongitude - longitudeSpan / 2 + x * g;
        // The centre moves opposite to the cursor. With a span of 2 degrees over 400 pixels, k is
        // 0.005. Grab latitude 50 at y = 200 with the centre at 50, then drag to y = 300: latitude
        // is 50 - 1 + 1.5 = 50.5, so the centre becomes 49.5, and y = 300 again shows 50.
        centreLatitude = panStartCentreLatitude - (latitude - panStartCursorLatitude);
        centreLongitude = panStartCentreLongitude - (longitude - panStartCursorLongitude);
    }
    return true;
}

bool VntMapScreen::mouseMove(int x, int y)
{
    y = height - y;
    // While the window takes the move, the readouts keep their last values.
    if (window && window->mouseMove(x, y))
        return true;
    updateReadout(x, y);
    return true;
}

// Fills the position line, then the info line from the first source that has something: a waypoint
// near the cursor, else the airspace under it.
void VntMapScreen::updateReadout(int x, int y)
{
    double latitude = 0, longitude = 0;
    toMap(x, y, latitude, longitude);
    positionLine = positionText(latitude, longitude);
    infoLine.clear();
    VntFlightModule* f = flight();
    // Degrees per pixel, g for longitude and k for latitude, so the reach around a waypoint stays
    // the same on screen at every zoom.
    const double g = longitudeSpan / width, k = latitudeSpan / height;
    const float s = float(VntWidget::scale());
    if (application)
        for (const VntWaypoint& waypoint : application->waypoints) {
            // A waypoint counts when it is less than 10 pixels away on both axes, which is a
            // square and not a circle. With k at 0.005 that is under 0.05 degrees of latitude.
            if (std::fabs(waypoint.lat - latitude) >= 10 * k || std::fabs(waypoint.lon - longitude) >= 10 * g)
                continue;
            // Distance and bearing run from the viewed aircraft to the waypoint. Without a viewed
            // aircraft the info line stays empty and the airspace lookup below may fill it. If
            // several waypoints are in reach, the last in the list sets the line.
            if (f && f->viewAircraft) {
                double distance = 0, bearing = 0;
                waypoint.bearingFrom(f->viewAircraft->latitude, f->viewAircraft->longitude, distance, bearing);
                char text[128];
                // The bearing is cut, not rounded, and padded to three digits: 7.9 shows as 007.
                // Distance comes in metres, so 12300 shows as 12.30 km.
                std::snprintf(text, sizeof text, "hdg: %03d dist: %.02f km elev: %.02fm", int(std::trunc(bearing)),
                              distance / 1000.0, waypoint.elevation);
                infoLine = text;
            }
            // One tool tip at a time: a new one is made only while the pointer is null. It is
            // placed at the waypoint's pixel, not at the cursor.
            if (!toolTip) {
                toolTip = new VntToolTip(10 * s, 10 * s, nullptr, 0);
                toolTip->addText(waypoint.name.c_str(), 0);
                double px = 0, py = 0;
                toPixel(waypoint.lat, waypoint.lon, px, py);
                toolTip->showAt(float(px), float(py), 10 * s);
                toolTip->fadeTo(1, 0.3);
            }
        }
    if (infoLine.empty() && f && f->airspace) {
        BtkRefPtr<VntAirspaceItem> item;
        if (f->airspace->findAt(latitude, longitude, item) && item)
            infoLine = item->name + ": " + item->lowerText + " -> " + item->upperText;
    }
    if (toolTip)
        toolTip->mouseMove(float(x), float(y));
}

// Shifts the replay time of playback aircraft by a signed number of seconds, for the viewed one or
// for the whole list. Entries of other types are skipped.
void VntMapScreen::moveReplays(double seconds, bool viewedOnly)
{
    VntFlightModule* f = flight();
    if (!f)
        return;
    // A live client's data end at its server time less the delay: never replay past it.
    double liveEnd = -1;
    // A negative liveEnd means no limit. With a server time of 10000 and a delay of 300, the limit
    // is 9700.
    if (f->trackingClient && f->trackingClient->status().hasClient() && f->trackingClient->status().isLive())
        liveEnd = f->trackingClient->getServerTime() - f->trackingClient->status().getDataDelay();
    for (VntAircraft* aircraft : f->aircraftList) {
        if (viewedOnly && aircraft != f->viewAircraft)
            continue;
        auto* replay = dynamic_cast<VntPlaybackAircraft*>(aircraft);
        if (!replay)
            continue;
        if (seconds < 0) {
            // A step back that would reach zero or less is dropped, not shortened: with a step of
            // 60, a time of 61 becomes 1 but 50 stays 50.
            if (replay->replayTime > -seconds)
                replay->replayTime += seconds;
            continue;
        }
        double time = replay->replayTime + seconds;
        // Only tracking aircraft are held to the live limit. At a limit of 9700, a time of 9680
        // plus 60 stops at 9700, while another playback aircraft goes on to 9740.
        if (liveEnd >= 0 && dynamic_cast<VntTrackingAircraft*>(replay))
            time = std::min(time, liveEnd);
        replay->replayTime = time;
    }
}

void VntMapScreen::forceTurnPoint(VntFlightModule& f)
{
    auto* replay = dynamic_cast<VntScriptAircraft*>(f.viewAircraft);
    if (!replay || !replay->task)
        return;
    // Both change or read the fixes the tracking thread appends to.
    std::unique_lock<BtkMutex> fixes;
    // A default unique_lock owns no mutex, so aircraft without a tracking thread go on unlocked.
    // When taken, the lock is held over both task calls and released on return.
    if (auto* tracked = dynamic_cast<VntTrackingAircraft*>(replay))
        fixes = std::unique_lock<BtkMutex>(tracked->fixLock);
    replay->task->forceTPFix(replay->trackFixes);
    // Runs after the forced fix so that progress at the current replay time takes it into account.
    replay->task->updateProgress(replay->replayTime, replay->trackFixes, -1);
}

void VntMapScreen::openAircraftMenu(int toggleKey)
{
    VntFlightModule* f = flight();
    if (!f)
        return;
    BtkRefPtr<VntPopupMenu> menu(new VntPopupMenu(width / 2.0f, height / 2.0f, 12, 2, "Select Aircraft", 3));
    menu->toggleKey = toggleKey;
    for (VntAircraft* aircraft : f->aircraftList)
        if (aircraft && VntSelectionMenus::isSelectable(*aircraft))
            menu->addItem(new VntAircraftMenuItem(f, aircraft));
    showWindow(new VntFlightWindow(menu.get()));
}

bool VntMapScreen::keyPress(int x, int y, int code, const QString& text)
{
    // An open window gets the key first, so map commands run only for keys it declines.
    if (window && window->keyPress(code, text.toStdString()))
        return true;
    VntFlightModule* f = flight();
    // keyCommand dereferences both pointers without a test and relies on this check.
    if (!f || !application)
        return true;
    const VntKeyboardMap& keys = application->keyboardMap;
    const int pauseKey = keys.key(VntKeyboardMap::pause);
    if (pauseKey >= 0 && code == pauseKey) {
        if (f->connected) {
            // The speed state is read once and decides both switches, so speed and roll end up
            // alike even if they differed before.
            const bool on = f->isAutoSpeedOn();
            f->setAutoSpeed(!on, false);
            f->setAutoRoll(!on, false);
            flash(*f, on ? "Auto Pilot OFF" : "Auto Pilot ON");
        } else {
            f->setPaused(!f->paused && !f->quitPromptShown);
        }
    }
    // The pause key goes through the table as well, so a second command bound to it also runs. It
    // is left out of the log because it was handled above.
    if (!keyCommand(code) && code != pauseKey)
        std::cerr << "pressed key: " << code << std::endl;
    return true;
}

// The first match wins, so the order of the tests settles which command runs when two share a key.
// False means no entry matched.
bool VntMapScreen::keyCommand(int code)
{
    VntFlightModule& f = *flight();
    const VntKeyboardMap& keys = application->keyboardMap;
    // A negative binding marks a command without a key and matches no code.
    auto is = [&](VntKeyboardMap::Command command) {
        const int bound = keys.key(command);
        return bound >= 0 && bound == code;
    };
    using K = VntKeyboardMap;
    // The view is set before the screen changes, so the flight screen comes up with it already
    // chosen.
    auto viewThenFlight = [&](void (VntFlightModule::*view)()) {
        (f.*view)();
        application->switchToFlightModule();
    };
    if (is(K::quit) || is(K::map)) {
        application->switchToFlightModule();
    } else if (is(K::forward_key)) {
        moveReplays(60, false);
    } else if (is(K::backward_key)) {
        moveReplays(-60, false);
    } else if (is(K::forward_single_key)) {
        moveReplays(60, true);
    } else if (is(K::backward_single_key)) {
        moveReplays(-60, true);
    } else if (is(K::forward_10_key)) {
        moveReplays(600, false);
    } else if (is(K::backward_10_key)) {
        moveReplays(-600, false);
    } else if (is(K::inside_view)) {
        viewThenFlight(&VntFlightModule::setInsideView);
    } else if (is(K::spot_view)) {
        viewThenFlight(&VntFlightModule::setSpotView);
    } else if (is(K::fixed_view)) {
        viewThenFlight(&VntFlightModule::setFixedView);
    } else if (is(K::flyby_view)) {
        f.setFlybyView();
        application->switchToFlightModule();
    } else if (is(K::free_flight_view)) {
        viewThenFlight(&VntFlightModule::setFreeFlightView);
    } else if (is(K::chase_view)) {
        viewThenFlight(&VntFlightModule::setChaseView);
    } else if (is(K::overview)) {
        viewThenFlight(&VntFlightModule::setOverviewView);
    } else if (is(K::cycle_aircraft_view)) {
        f.cycleVisibleAircraft();
        centreOnViewed();
    } else if (is(K::pan_left) || code == keyLeft) {
        // The step is a fraction of the visible span, so a press moves the map equally far on
        // screen at any zoom.
        centreLongitude -= panFraction * longitudeSpan;
        follow = false;
    } else if (is(K::pan_right) || code == keyRight) {
        centreLongitude += panFraction * longitudeSpan;
        follow = false;
    } else if (is(K::pan_up) || code == keyUp) {
        centreLatitude += panFraction * latitudeSpan;
        follow = false;
    } else if (is(K::pan_down) || code == keyDown) {
        centreLatitude -= panFraction * latitudeSpan;
        follow = false;
    } else if (is(K::zoom_in) || code == '+') {
        zoomIn();
    } else if (is(K::zoom_out) || code == '-') {
        zoomOut();
    } else if (is(K::time_scale_up)) {
        f.setTimeScale(timeScale * 2);
    } else if (is(K::time_scale_down)) {
        f.setTimeScale(timeScale * 0.5);
    } else if (is(K::force_tp)) {
        forceTurnPoint(f);
    } else if (is(K::toggle_labels)) {
        // Cycles 0, 1, 2 and back to 0.
        labelMode = labelMode + 1 > 2 ? 0 : labelMode + 1;
    } else if (is(K::select_aircraft)) {
        openAircraftMenu(code);
    } else if (is(K::results_menu)) {
        showWindow(createResultsWindow(false, code).get());
    } else if (is(K::standings_plot)) {
        // Without a viewed aircraft that has a task nothing opens, yet the key still counts as
        // handled and is not logged.
        if (f.viewAircraft && f.viewAircraft->task)
            showWindow(createResultsWindow(true, code).get());
    } else if (is(K::screenshot)) {
        screenshotRequested = true;
    } else if (is(K::draw_task)) {
        drawTask = !drawTask;
    } else if (is(K::space)) {
        if (f.viewAircraft) {
            centreOnViewed();
            follow = true;
        }
    } else if (code == 's') {
        // A fixed key, tested after the bindings, so a command bound to the same key takes
        // precedence.
        shadowsAltitudeDependent = !shadowsAltitudeDependent;
        flash(f, shadowsAltitudeDependent ? "Aircraft shadows altitude dependant" : "Aircraft shadows fixed");
    } else {
        return false;
    }
    return true;
}

BtkRefPtr<VntFlightWidget> VntMapScreen::createResultsWindow(bool plot, int toggleKey)
{
    // The same standings windows the flight screen opens, from its services.
    VntFlightModule* f = flight();
    if (!f)
        return {};
    return plot ? f->services.createStandingsPlot(f, toggleKey) : f->services.createResultsMenu(f, toggleKey);
}
