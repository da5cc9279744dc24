// The map's drawing: terrain textures, waypoints, the task with its zones and labels, the
// airspace and the four aircraft passes, then the measuring line and the readout bar.
#include "simui/map/VntMapScreen.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntPlaybackAircraft.h"
#include "aircraft/VntTrackingAircraft.h"
#include "base/BtkGeodesy.h"
#include "base/BtkMutex.h"
#include "engine/GngDraw2D.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngStateManager.h"
#include "navdata/VntAirspace.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "simui/widgets/VntGliderIcon.h"
#include "simui/widgets/VntWidget.h"
#include "simui/windows/VntSelectionMenus.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr double degToRad = M_PI / 180.0;
// Degrees of latitude per metre on a sphere of radius 6378 km; 1000 m is about 0.00898 degrees.
constexpr double degreesPerMetre = 360.0 / (2.0 * M_PI * 6378000.0);
constexpr int trackFlagBit = 0x02; // the server allows track lines

float s()
{
    return float(VntWidget::scale());
}

// Switches to one unit per pixel, origin at the lower left, while the map's projection waits on
// the stacks. Each call needs a matching popProjection, or later map drawing in degrees lands in
// the wrong place.
void pixelProjection(int width, int height)
{
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::ortho2D(0, width, 0, height);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
}

void popProjection()
{
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
}

// Asked before text is measured or drawn, since the font pointer itself may be null.
bool fontLoaded()
{
    return VntWidget::font() && VntWidget::font()->loaded();
}

} // namespace

// Replaces the current projection and modelview matrices without saving them, so a caller that
// needs its own must push them first, as render does. With the depth test off, order decides what
// covers what: terrain, waypoints, task, airspace, then aircraft on top.
void VntMapScreen::drawMap()
{
    const double left = centreLongitude - longitudeSpan / 2, bottom = centreLatitude - latitudeSpan / 2;
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::loadIdentity();
    GngGLCalls::ortho2D(left, left + longitudeSpan, bottom, bottom + latitudeSpan);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::loadIdentity();

    GngStateManager* manager = GngStateManager::current();
    vntSetColor(GngVec4f(1, 1, 1, 1));
    if (terrainGroup)
        for (const BtkRefPtr<GgTerrain>& area : terrainGroup->areas)
            if (area)
                area->drawMap(bottom, left, bottom + latitudeSpan, left + longitudeSpan, width, height);
    // Applied after the terrain so that the points and lines that follow are blended and
    // untextured and cannot be hidden by depth.
    if (manager && mapState)
        manager->apply(*mapState);

    if (application && application->waypoints.size() > 0) {
        vntSetColor(GngVec4f(1, 1, 0, 1));
        GngGLCalls::pointSize(7 * s());
        GngGLCalls::begin(GL_POINTS);
        for (const VntWaypoint& waypoint : application->waypoints)
            GngGLCalls::vertex2f(float(waypoint.lon), float(waypoint.lat));
        GngGLCalls::end();
        GngGLCalls::pointSize(1);
        drawWaypointNames();
    }

    VntFlightModule* f = flight();
    if (!f)
        return;
    if (drawTask)
        drawTaskOnMap(*f);
    if (f->airspace)
        f->airspace->draw();
    drawAircraft(*f);
}

// Each waypoint's name beside its point, in the points' yellow over a dark shadow that keeps
// it readable on light terrain; left out when more than this many lie in view.
void VntMapScreen::drawWaypointNames()
{
    constexpr size_t mostNamed = 60;
    if (!fontLoaded())
        return;
    std::vector<std::pair<float, float>> at;
    std::vector<const std::string*> names;
    for (const VntWaypoint& waypoint : application->waypoints) {
        double px = 0, py = 0;
        toPixel(waypoint.lat, waypoint.lon, px, py);
        // Points behind the readout bar count as out of view, so they neither get a name nor use
        // up the limit.
        if (px < 0 || py < barHeight * s() || px > width || py > height)
            continue;
        // The 61st visible waypoint ends the method before anything is drawn, so the names appear
        // all together or not at all. This is why they are collected first.
        if (names.size() == mostNamed)
            return;
        at.emplace_back(float(px) + 6 * s(), float(py) - 4 * s());
        names.push_back(&waypoint.name);
    }
    GngFont* font = VntWidget::font();
    pixelProjection(width, height);
    vntTexturing(true);
    // All shadows are drawn before all yellow names, so no shadow darkens a neighbour's text. The
    // zero red component identifies the shadow pass, which is shifted one scaled pixel right and
    // down.
    for (const GngVec4f& colour : {GngVec4f(0, 0, 0, 0.8f), GngVec4f(1, 1, 0, 1)}) {
        const float shift = colour[0] == 0 ? s() : 0.0f;
        vntSetColor(colour);
        for (size_t i = 0; i < names.size(); ++i)
            font->drawText(at[i].first + shift, at[i].second - shift, names[i]->c_str());
    }
    vntTexturing(false);
    popProjection();
}

void VntMapScreen::drawTaskOnMap(VntFlightModule& f)
{
    if (!f.viewAircraft || !f.viewAircraft->task)
        return;
    const std::vector<VntTaskPoint>& points = f.viewAircraft->task->points;
    if (points.empty())
        return;
    GngGLCalls::lineWidth(2 * s());
    vntSetColor(GngVec4f(0.2f, 0.2f, 1, 1));
    // The course line comes first so that zones and labels lie over it.
    GngGLCalls::begin(GL_LINE_STRIP);
    for (const VntTaskPoint& point : points)
        GngGLCalls::vertex2f(float(point.lon), float(point.lat));
    GngGLCalls::end();
    GngGLCalls::lineWidth(1);

    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const VntTaskPoint& point = points[i];
        const double ry = point.radius * degreesPerMetre;
        // A degree of longitude shrinks with the cosine of the latitude, so the zone is widened to
        // stay round on the ground. A 3000 m radius at 60 degrees north gives ry of about 0.027
        // and rx of about 0.054 degrees.
        const double rx = ry / std::cos(point.lat * degToRad);
        const float x = float(point.lon), y = float(point.lat);
        switch (point.oz) {
        case VntTaskPoint::CYLINDER:
            vntSetColor(GngVec4f(0.8f, 0, 0, 0.4f));
            drawFilledEllipse(x, y, float(rx), float(ry), 90);
            break;
        case VntTaskPoint::SECTOR:
            vntSetColor(GngVec4f(0.8f, 0, 0, 0.4f));
            drawSector(x, y, float(rx), float(ry), point.angle1, point.angle2);
            break;
        case VntTaskPoint::LINE: {
            // The line is drawn at right angles to angle1, read as a compass bearing: 0 gives an
            // east-west line, 90 a north-south one. The two vertices lie half a turn apart, each
            // one radius from the point.
            const double a = (360.0 - point.angle1) * degToRad;
            GngGLCalls::lineWidth(2 * s());
            vntSetColor(GngVec4f(1, 0, 0, 1));
            GngGLCalls::begin(GL_LINES);
            GngGLCalls::vertex2f(float(point.lon + rx * std::cos(a)), float(point.lat + ry * std::sin(a)));
            GngGLCalls::vertex2f(float(point.lon + rx * std::cos(a + M_PI)), float(point.lat + ry * std::sin(a + M_PI)));
            GngGLCalls::end();
            GngGLCalls::lineWidth(1);
            break;
        }
        default:
            break;
        }
        // Four points read Start, TP 1, TP 2, Finish. The first test wins, so a task of a single
        // point is labelled Start.
        const std::string text = i == 0 ? "Start" : i + 1 == n ? "Finish" : "TP " + std::to_string(i);
        // The label restores the map projection before returning, so the next zone can again be
        // drawn in degrees.
        drawTaskLabel(point.lat, point.lon, text);
    }
}

void VntMapScreen::drawTaskLabel(double latitude, double longitude, const std::string& text)
{
    // No measured size without the UI font: no label at all.
    if (!fontLoaded())
        return;
    GngFont* font = VntWidget::font();
    float lowerX = 0, lowerY = 0, upperX = 0, upperY = 0;
    font->getBoundingBox(text.c_str(), lowerX, lowerY, upperX, upperY);
    // Whole-pixel sizes are used for both the box and the text placement.
    const float tw = std::trunc(upperX - lowerX), th = std::trunc(upperY - lowerY);
    double px = 0, py = 0;
    toPixel(latitude, longitude, px, py);
    pixelProjection(width, height);
    // The text is centred on (cx, cy), up and right of the point. At scale 1, text of 40 x 12 for
    // a point at pixel (300, 200) gives a centre of (345, 222) and a text origin of (325, 216).
    const float cx = float(px) + 5 * s() + tw, cy = float(py) + 10 * s() + th;
    const float* bg = theOptions.label_bg_color;
    vntSetColor(GngVec4f(bg[0], bg[1], bg[2], bg[3]));
    vntTexturing(false);
    drawRoundedRect(cx, cy, 5 * s() + tw, 5 * s() + th, 5 * s(), 15);
    vntSetColor(GngVec4f(1, 1, 1, 1));
    vntTexturing(true);
    font->drawText(cx - tw / 2, cy - th / 2, text.c_str());
    vntTexturing(false);
    popProjection();
}

void VntMapScreen::drawTrack(VntAircraft& aircraft, bool viewed)
{
    // Also protects the back() call below, which needs at least one fix.
    if (aircraft.trackFixes.empty())
        return;
    float colour[4];
    aircraft.getTrackColor(colour);
    double window = trackWindow;
    if (viewed)
        window = 4.0 * trackWindow;
    else
        colour[3] = 0.4f;
    double tEnd = aircraft.trackFixes.back().time;
    // A replay can hold fixes later than the moment being shown, so its track ends at the replay
    // clock and not at the last fix. At replay time 50000 with a 900 s window, fixes after 49100
    // and up to 50000 are drawn.
    if (auto* replay = dynamic_cast<VntPlaybackAircraft*>(&aircraft))
        tEnd = replay->replayTime;
    vntSetColor(GngVec4f(colour[0], colour[1], colour[2], colour[3]));
    GngGLCalls::lineWidth(2 * s());
    GngGLCalls::begin(GL_LINE_STRIP);
    for (const VntTrackFix& fix : aircraft.trackFixes)
        if (fix.time > tEnd - window && fix.time <= tEnd)
            GngGLCalls::vertex2f(float(fix.lon), float(fix.lat));
    // Joins the newest drawn fix to the icon. If no fix falls in the window, this single vertex
    // draws nothing.
    GngGLCalls::vertex2f(float(aircraft.longitude), float(aircraft.latitude));
    GngGLCalls::end();
    GngGLCalls::lineWidth(1);
}

// Goes over the list once per layer, so that no track or shadow covers another aircraft's icon and
// labels end up on top. Each pass applies the same selectable test, which also skips null entries.
void VntMapScreen::drawAircraft(VntFlightModule& f)
{
    // Degrees per pixel, used to give icons a fixed screen size in a projection measured in
    // degrees. With 12 degrees over 1600 px, 25 px at scale 1 becomes 0.1875 degrees of longitude.
    const double g = longitudeSpan / width, k = latitudeSpan / height;
    const float iconW = float(25 * s() * g), iconH = float(25 * s() * k);
    auto shown = [](const VntAircraft* aircraft) {
        return aircraft && VntSelectionMenus::isSelectable(*aircraft);
    };
    if (serverFlags & trackFlagBit)
        for (VntAircraft* aircraft : f.aircraftList) {
            if (!shown(aircraft))
                continue;
            // The tracking thread appends to this aircraft's fixes meanwhile.
            std::unique_lock<BtkMutex> fixes;
            // The lock lives until the end of this iteration and so covers the whole of drawTrack;
            // for other kinds of aircraft it stays empty. When called from render, the simulation
            // lock is already held, so the order is simulation lock first, then fix lock.
            if (auto* tracked = dynamic_cast<VntTrackingAircraft*>(aircraft))
                fixes = std::unique_lock<BtkMutex>(tracked->fixLock);
            drawTrack(*aircraft, aircraft == f.viewAircraft);
        }
    vntSetColor(GngVec4f(0.2f, 0.2f, 0.2f, 0.7f));
    for (VntAircraft* aircraft : f.aircraftList) {
        if (!shown(aircraft))
            continue;
        // At 1500 m above the terrain this adds 0.0015 degrees to the fixed offset of two pixels.
        // Being in degrees, it looks larger on screen as the map is zoomed in.
        const double d =
            shadowsAltitudeDependent ? (aircraft->altitude - aircraft->terrainQuery.elevation) * 1e-6 : 0.0;
        // The heading is stored in radians and the icon takes degrees.
        drawGliderIcon(float(aircraft->longitude + 2 * g + d), float(aircraft->latitude - (2 * k + d)), iconW, iconH,
                       float(aircraft->heading / degToRad));
    }
    vntSetColor(GngVec4f(1, 1, 1, 1));
    for (VntAircraft* aircraft : f.aircraftList)
        if (shown(aircraft))
            drawGliderIcon(float(aircraft->longitude), float(aircraft->latitude), iconW, iconH,
                           float(aircraft->heading / degToRad));
    if (labelMode == 0)
        return;
    GngStateManager* manager = GngStateManager::current();
    for (VntAircraft* aircraft : f.aircraftList) {
        if (!shown(aircraft) || !aircraft->label)
            continue;
        pixelProjection(width, height);
        double px = 0, py = 0;
        toPixel(aircraft->latitude, aircraft->longitude, px, py);
        // Saved and restored around each panel so that state set for one label does not carry over
        // to the next.
        if (manager)
            manager->pushState();
        // At scale 1 with 0.0075 by 0.005 degrees per pixel, the offset comes to 25 px right and
        // 32 px up from the aircraft.
        const float x = float(px) + std::trunc(25 * s() + 12.5f * s() * float(g));
        const float y = float(py) + std::trunc(25 * s() + (std::trunc(15 * s()) + 25 * s() * float(k)) / 2);
        aircraft->label->drawPanel(x, y, false);
        if (manager)
            manager->popState();
        popProjection();
    }
}

// Needs the pixel projection that render sets after drawMap. The ends are stored in pixels and
// converted here each frame, so zooming or moving the map changes the reading.
void VntMapScreen::drawMeasuring()
{
    if (!measuring || !fontLoaded())
        return;
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    toMap(measureStartX, measureStartY, lat1, lon1);
    toMap(measureEndX, measureEndY, lat2, lon2);
    double course = 0, distance = 0;
    greatCircleDistBearing(lat1 * degToRad, lon1 * degToRad, lat2 * degToRad, lon2 * degToRad, course, distance);
    char heading[32], range[32];
    // The course is in radians and is subtracted from 360 to turn its direction round: 3/2 pi
    // gives 360 - 270 = 90. A course of 0 prints as 360, and fractions of a degree are cut off.
    std::snprintf(heading, sizeof heading, "hdg:  %03d deg", int(std::trunc(360.0 - course / degToRad)));
    std::snprintf(range, sizeof range, "dist: %.02f km", distance / 1000.0);
    vntSetColor(GngVec4f(1, 0, 0, 1));
    GngGLCalls::lineWidth(s());
    GngGLCalls::begin(GL_LINES);
    GngGLCalls::vertex2f(float(measureStartX), float(measureStartY));
    GngGLCalls::vertex2f(float(measureEndX), float(measureEndY));
    GngGLCalls::end();
    GngGLCalls::lineWidth(1);
    vntTexturing(true);
    // Both lines are placed from the moving end, with the distance 15 scaled pixels above the
    // heading.
    VntWidget::font()->drawText(measureEndX - 20 * s(), measureEndY + 5 * s(), heading);
    VntWidget::font()->drawText(measureEndX - 20 * s(), measureEndY + 20 * s(), range);
    vntTexturing(false);
}

// Drawn after the map and the measuring line, so it covers whatever reaches the bottom strip.
void VntMapScreen::drawReadoutBar()
{
    vntSetColor(VntWidget::defaultBackground());
    if (GngStateManager* manager = GngStateManager::current())
        manager->resetTextureUnits();
    GngGLCalls::begin(GL_QUADS);
    GngGLCalls::vertex2f(0, 0);
    GngGLCalls::vertex2f(float(width), 0);
    GngGLCalls::vertex2f(float(width), barHeight * s());
    GngGLCalls::vertex2f(0, barHeight * s());
    GngGLCalls::end();
    // Switched on before the font test, so texturing is on at return in either case, ahead of the
    // window and tool tip that render draws next.
    vntTexturing(true);
    if (!fontLoaded())
        return;
    vntSetColor(VntWidget::defaultTextColor());
    // The position takes the lower row at 10 and the information the upper at 25, both scaled like
    // the bar height of 40, so they stay inside it.
    if (!positionLine.empty())
        VntWidget::font()->drawText(10 * s(), 10 * s(), positionLine.c_str());
    if (!infoLine.empty())
        VntWidget::font()->drawText(10 * s(), 25 * s(), infoLine.c_str());
}
