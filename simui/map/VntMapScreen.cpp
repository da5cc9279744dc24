/*
 * Keeps the map's view as a centre and two spans in degrees, and converts between that view and
 * pixels. Fitting, resizing, zooming and following only change these values; render then draws
 * from them, first the map in degrees, then the measuring line, bar, windows and HUD overlay in
 * pixels. The map part runs under the simulation lock because it reads the live aircraft list. The
 * longitude span has to change together with the latitude span, or the cell proportions are lost.
 */
#include "simui/map/VntMapScreen.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkMutex.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntSimGlobals.h"
#include "simui/widgets/VntPopupMenu.h"
#include "simui/widgets/VntToolTip.h"
#include "simui/widgets/VntWidget.h"
#include "simui/windows/VntAircraftMenuItem.h"
#include "simui/windows/VntFlightWindow.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <cmath>
#include <cstdio>

VntMapScreen::VntMapScreen(VntApplication* owner) : VntMapScreenInterface(owner) {}

VntMapScreen::~VntMapScreen() = default;

VntFlightModule* VntMapScreen::flight() const
{
    return application ? application->flightModule : nullptr;
}

// Takes the first non-null area when firstArea is set, otherwise the first one covering the point.
// Falls back to 1, equal steps both ways, without a group, a matching area or a latitude step to
// divide by.
double VntMapScreen::cellRatio(const GgTerrainGroup* group, double latitude, double longitude, bool firstArea)
{
    if (!group)
        return 1.0;
    for (const BtkRefPtr<GgTerrain>& area : group->areas) {
        if (!area || (!firstArea && !area->covers(latitude, longitude)))
            continue;
        return area->dlat != 0 ? area->dlon / area->dlat : 1.0;
    }
    return 1.0;
}

bool VntMapScreen::init(GgTerrainGroup* group)
{
    terrainGroup = group;
    // Without a group the extent stays inverted (999 to -999), which extentEmpty detects and
    // render answers with a cleared screen.
    if (group) {
        minLatitude = group->south;
        minLongitude = group->west;
        maxLatitude = group->north;
        maxLongitude = group->east;
    }
    mapState = new GngState();
    mapState->enable(GL_BLEND);
    mapState->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    mapState->setTextureModeOff(GL_TEXTURE_2D, 0);
    mapState->disable(GL_LIGHTING);
    mapState->disable(GL_DEPTH_TEST);
    mapState->enable(GL_LINE_SMOOTH);
    mapState->enable(GL_POINT_SMOOTH);
    fitToTerrain();
    return true;
}

void VntMapScreen::fitToTerrain()
{
    const double aspect = width >= 1 && height >= 1 ? double(width) / height : 1.0;
    const double ratio = cellRatio(terrainGroup, 0, 0, true);
    latitudeSpan = maxLatitude - minLatitude;
    // For a 1600 x 800 window, 4 degrees of latitude and cells of 0.0015 by 0.001 degrees, this
    // gives 4 * 2 * 1.5 = 12 degrees. A pixel is then 0.0075 by 0.005 degrees, five cells each
    // way.
    longitudeSpan = latitudeSpan * aspect * ratio;
    centreLatitude = (minLatitude + maxLatitude) / 2;
    centreLongitude = (minLongitude + maxLongitude) / 2;
}

void VntMapScreen::resize(int w, int h)
{
    width = w;
    height = h;
    const double aspect = w >= 1 && h >= 1 ? double(w) / h : 1.0;
    // The ratio comes from the area under the current centre, unlike fitToTerrain, which uses the
    // first area.
    longitudeSpan = aspect * latitudeSpan * cellRatio(terrainGroup, centreLatitude, centreLongitude, false);
}

void VntMapScreen::centreOnViewed()
{
    VntFlightModule* f = flight();
    if (!f || !f->viewAircraft)
        return;
    centreLatitude = f->viewAircraft->latitude;
    centreLongitude = f->viewAircraft->longitude;
}

// Without a viewed aircraft both the centre and the follow setting stay as they were.
void VntMapScreen::activate()
{
    VntFlightModule* f = flight();
    if (!f || !f->viewAircraft)
        return;
    centreOnViewed();
    follow = true;
}

void VntMapScreen::zoomIn()
{
    latitudeSpan /= 2;
    longitudeSpan /= 2;
}

void VntMapScreen::zoomOut()
{
    latitudeSpan *= 2;
    longitudeSpan *= 2;
}

// Nothing is clamped: points out of view give negative values or values beyond the window, which
// step and drawWaypointNames test for. With 12 degrees over 1600 px centred on 8, longitude 11
// lies at (11 - 2) / 0.0075 = 1200.
void VntMapScreen::toPixel(double latitude, double longitude, double& px, double& py) const
{
    const double g = longitudeSpan / width, k = latitudeSpan / height;
    px = (longitude - (centreLongitude - longitudeSpan / 2)) / g;
    py = (latitude - (centreLatitude - latitudeSpan / 2)) / k;
}

void VntMapScreen::toMap(double px, double py, double& latitude, double& longitude) const
{
    const double g = longitudeSpan / width, k = latitudeSpan / height;
    latitude = centreLatitude - latitudeSpan / 2 + py * k;
    longitude = centreLongitude - longitudeSpan / 2 + px * g;
}

void VntMapScreen::step()
{
    VntFlightModule* f = flight();
    if (!f)
        return;
    // The flight moves first, so the margin test below sees the new position.
    f->step();
    if (!follow || !f->viewAircraft)
        return;
    double px = 0, py = 0;
    toPixel(f->viewAircraft->latitude, f->viewAircraft->longitude, px, py);
    // The map jumps instead of scrolling: at width 1600 an aircraft at px 1501 is put back in the
    // centre. A view under 200 px wide or high recentres on every step, since no position
    // satisfies both margins.
    if (px < followMargin || px > width - followMargin || py < followMargin || py > height - followMargin)
        centreOnViewed();
}

// Null is ignored and does not close the current window.
void VntMapScreen::showWindow(VntFlightWidget* newWindow)
{
    if (!newWindow)
        return;
    window = newWindow; // the old one goes even while it is shown
    window->setShown(true);
}

void VntMapScreen::aircraftRemoved(VntAircraft* aircraft)
{
    if (!window)
        return;
    if (window->isResultsMenu()) {
        window->update();
        return;
    }
    // The aircraft menu's rows point at aircraft: a new menu without the one that left.
    auto* menu = dynamic_cast<VntPopupMenu*>(windowWidget());
    if (!menu)
        return;
    for (VntMenuItem* item : menu->items) {
        auto* row = dynamic_cast<VntAircraftMenuItem*>(item);
        if (row && row->aircraft == aircraft) {
            // Leave the loop at once: replacing the menu can release the items being walked.
            openAircraftMenu(menu->toggleKey);
            return;
        }
    }
}

VntWidget* VntMapScreen::windowWidget() const
{
    // A null window or another kind of widget makes the cast null, so callers must test the
    // result.
    auto* wrapped = dynamic_cast<VntFlightWindow*>(window.get());
    return wrapped ? wrapped->widget.get() : nullptr;
}

void VntMapScreen::render()
{
    GngGLCalls::clearColor(0, 0, 0, 1);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Returns before any push, so the matrix and state stacks stay balanced; a pending screenshot
    // waits for a later frame.
    if (extentEmpty())
        return;
    VntFlightModule* f = flight();
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::viewport(0, 0, width, height);
    GngStateManager* manager = GngStateManager::current();
    if (manager)
        manager->pushState();
    {
        BtkScopedLock lock(simulationLock());
        drawMap();
    }
    // drawMap leaves its projection in degrees; everything from here on expects pixels.
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::loadIdentity();
    GngGLCalls::ortho2D(0, width, 0, height);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::loadIdentity();
    drawMeasuring();
    drawReadoutBar();
    if (window) {
        window->draw();
        if (window && !window->isShown())
            window = nullptr;
    }
    if (toolTip) {
        toolTip->draw();
        if (!toolTip->isShown())
            toolTip = nullptr;
    }
    if (f && f->hud)
        f->hud->drawMapOverlay(*f);
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
    if (manager)
        manager->popState();
    GngGLCalls::flush();
    if (application) {
        application->webOutput(f && timeScale != 0 ? f->frameTime / timeScale : 0.0);
        // Grabbed after all drawing so that the picture holds the whole frame, and cleared so that
        // one request gives one picture.
        if (screenshotRequested) {
            application->grabScreenshot();
            screenshotRequested = false;
        }
    }
}

std::string VntMapScreen::positionText(double latitude, double longitude)
{
    struct Dms
    {
        int degrees, minutes, seconds;
    };
    // The sign is dropped here and returns as the letter. 47.5125 gives 47, then 0.5125 * 60 =
    // 30.75, then 0.75 * 60 = 45: "47:30:45N".
    auto dms = [](double value) {
        const double v = std::fabs(value);
        const double minutes = (v - std::trunc(v)) * 60;
        const double seconds = (minutes - std::trunc(minutes)) * 60;
        return Dms{int(std::trunc(v)), int(std::trunc(minutes)), int(std::trunc(seconds))};
    };
    const Dms lat = dms(latitude), lon = dms(longitude);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c %03d:%02d:%02d%c", lat.degrees, lat.minutes, lat.seconds,
                  latitude > 0 ? 'N' : 'S', lon.degrees, lon.minutes, lon.seconds, longitude > 0 ? 'E' : 'W');
    return text;
}
