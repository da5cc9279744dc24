/*
 * Turns mouse, wheel and key input on the launcher's terrain map into view changes and task edits,
 * and loads what the map shows. The view is a centre plus a latitude and a longitude span, and
 * pixel conversion, hit tests, panning and zooming all work from these four numbers. A press
 * records the starting state, moves update the hover texts and pan, and the release decides
 * whether it was a click. Task edits leave as signals, so the task itself is changed by whoever
 * receives them. A 20 ms timer keeps repainting while a tool tip shows or terrain requests are
 * open.
 */
#include "launcher/setup/MapGraphicsScene.h"

#include "base/BtkLogger.h"
#include "engine/GngFont.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/Task.h"
#include "navdata/VntAirspace.h"
#include "simui/widgets/VntToolTip.h"
#include "terrain/GgQuadTile.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <GL/gl.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>

namespace {

constexpr double degToRad = M_PI / 180.0;
// 50 km in degrees on the 6378 km sphere: the span around the aircraft.
constexpr double focusSpan = 0.449167290005349;
// Half the side of the square in which a click or hover hits something; it is also handed to the
// tool tip's showAt.
constexpr double hitPixels = 10;
constexpr double hoverPixels = 5;
constexpr int dragThreshold = 5; // pixels, Manhattan
constexpr double handleDistance = 20; // pixels from a task point to its label

} // namespace

// Static, so it is one flag for all map views in the process, not one per widget.
bool MapGraphicsScene::ignoreNextRelease_ = false;

// texturesOn is a static of GgTerrain, so setting it here affects terrain everywhere in the
// process, not just in this view.
MapGraphicsScene::MapGraphicsScene(QWidget* parent) : QOpenGLWidget(parent)
{
    setObjectName("MapGraphicsScene");
    setFocusPolicy(Qt::StrongFocus);
    GgTerrain::texturesOn = true; // the map is the terrain's textures
    connect(&idleTimer_, &QTimer::timeout, this, &MapGraphicsScene::idleEvent);
    idleTimer_.start(20);
}

// The timer stops first so that idleEvent cannot run during teardown. Requests are cancelled
// before the reference is dropped because the terrain group is reference counted and can outlive
// the view, for instance in its scenery item.
MapGraphicsScene::~MapGraphicsScene()
{
    idleTimer_.stop();
    // GL objects (font textures, tool tip) go while the view's context is current.
    makeCurrent();
    toolTip_ = nullptr;
    mapFont_ = nullptr;
    if (terrain_)
        for (const BtkRefPtr<GgTerrain>& area : terrain_->areas)
            if (area->rootTile())
                area->rootTile()->cancelRequests();
    terrain_ = nullptr;
    doneCurrent();
}

// ---- Loading ----

bool MapGraphicsScene::setScenery(LocationSelect* scenery)
{
    // Comes first because it replaces everything tied to the old terrain. A null scenery leaves an
    // empty map.
    setTerrain(scenery ? scenery->terrain() : nullptr);
    airfields_.clear();
    // The airfields are copied, so the list does not follow later changes in the scenery.
    // LocationSelect::initTerrain has to run before this, or its airfields are missing here.
    if (scenery)
        for (const Airport& airport : scenery->airports())
            airfields_.push_back({airport.lat, airport.lon, airport.elev, airport.name, airport.code});
    setTask(nullptr);
    return true;
}

// Also callable without a scenery; airfields and task then stay as they are. The outgoing group's
// tile requests are cancelled while terrain_ still refers to it, since afterwards this view can no
// longer reach them.
bool MapGraphicsScene::setTerrain(GgTerrainGroup* group)
{
    if (terrain_)
        for (const BtkRefPtr<GgTerrain>& area : terrain_->areas)
            if (area->rootTile())
                area->rootTile()->cancelRequests();
    terrain_ = group;
    // Without a group the limits are inverted, minimum 999 above maximum -999, which is what
    // boundsEmpty() tests for. The centre then works out as 0, 0.
    if (group)
        bounds_ = {{group->south, group->west, group->north, group->east}};
    else
        bounds_ = {{999, 999, -999, -999}};
    centerLat_ = (bounds_[0] + bounds_[2]) / 2;
    centerLon_ = (bounds_[1] + bounds_[3]) / 2;
    buildRenderState();

    waypoints_.clear();
    airspace_ = nullptr;
    if (group) {
        // The group's name doubles as the scenery folder from which waypoints and airspace are
        // read.
        const std::string folder = group->name();
        waypoints_.readScenery(folder);

        // Files that open but hold no airspace count as none: there is nothing to draw or find.
        BtkRefPtr<VntAirspace> airspace = new VntAirspace();
        if (airspace->loadScenery(folder) && !airspace->items().empty())
            airspace_ = airspace;
    }
    resetView();
    return true;
}

// With the depth test off, the order of drawing alone decides what lies on top. Blending lets
// translucent colours and the smoothed edges of lines and points mix with the map beneath.
void MapGraphicsScene::buildRenderState()
{
    renderState_ = new GngState();
    renderState_->enable(GL_BLEND);
    renderState_->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    renderState_->disable(GL_LIGHTING);
    renderState_->disable(GL_DEPTH_TEST);
    renderState_->enable(GL_LINE_SMOOTH);
    renderState_->enable(GL_POINT_SMOOTH);
    renderState_->setTextureModeOff(GL_TEXTURE_2D, 0);
}

// Label handles and leg midpoints are not touched here; they describe the new task once
// computeTaskHandles has run.
void MapGraphicsScene::setTask(Task* task)
{
    task_ = task;
    update();
}

void MapGraphicsScene::setAircraftPos(double lat, double lon, double hdg)
{
    aircraftLat_ = lat;
    aircraftLon_ = lon;
    aircraftHdg_ = hdg;
    update();
}

// An index of -1 means no active point and also clears the new mark. The mark matters to Escape,
// which removes a new point but merely lets go of an existing one.
void MapGraphicsScene::setActivePoint(int index, bool isNew)
{
    activePoint_ = index;
    activeIsNew_ = index >= 0 && isNew;
}

void MapGraphicsScene::setMapFont(GngFont* font) { mapFont_ = font; }

// ---- View ----

void MapGraphicsScene::setCenter(double lat, double lon)
{
    centerLat_ = lat;
    centerLon_ = lon;
    update();
}

void MapGraphicsScene::setSpans(double latSpan, double lonSpan)
{
    latSpan_ = latSpan;
    lonSpan_ = lonSpan;
    update();
}

// Both spans take the same factor, here and in zoomOut, so the map's proportions and its centre
// stay put.
void MapGraphicsScene::zoomIn()
{
    latSpan_ *= 0.5;
    lonSpan_ *= 0.5;
    update();
}

void MapGraphicsScene::zoomOut()
{
    latSpan_ *= 2;
    lonSpan_ *= 2;
    update();
}

// Each step is a tenth of the visible span, so it covers the same share of the widget at every
// zoom level.
void MapGraphicsScene::moveLeft() { setCenter(centerLat_, centerLon_ - 0.1 * lonSpan_); }
void MapGraphicsScene::moveRight() { setCenter(centerLat_, centerLon_ + 0.1 * lonSpan_); }
void MapGraphicsScene::moveUp() { setCenter(centerLat_ + 0.1 * latSpan_, centerLon_); }
void MapGraphicsScene::moveDown() { setCenter(centerLat_ - 0.1 * latSpan_, centerLon_); }

// Fits the full latitude range to the widget's height and derives the longitude span from it. With
// bounds 2 degrees high, a widget of 800 x 400 and cells 1.5 times as many degrees wide as high,
// the longitude span is 2 * 2 * 1.5 = 6 degrees. The cell ratio comes from the first area.
void MapGraphicsScene::resetView()
{
    const double aspect = width() > 0 && height() > 0 ? double(width()) / height() : 1.0;
    double cellRatio = 1.0;
    if (terrain_ && !terrain_->areas.empty() && terrain_->areas[0]->dlat != 0)
        cellRatio = terrain_->areas[0]->dlon / terrain_->areas[0]->dlat;
    latSpan_ = bounds_[2] - bounds_[0];
    lonSpan_ = latSpan_ * aspect * cellRatio;
    centerLat_ = (bounds_[0] + bounds_[2]) / 2;
    centerLon_ = (bounds_[1] + bounds_[3]) / 2;
    logDebug() << "MapGraphicsScene::resetView(): w = " << width() << ", h = " << height() << ": AR = " << aspect;
    update();
}

// Keeps the latitude span and adapts the longitude span to the new shape, so resizing does not
// stretch the map. Unlike resetView, it takes the cell ratio from the area under the centre, or 1
// when no area covers it.
void MapGraphicsScene::resizeGL(int w, int h)
{
    if (!terrain_ || h <= 0)
        return;
    double cellRatio = 1.0;
    for (const BtkRefPtr<GgTerrain>& area : terrain_->areas)
        if (area->covers(centerLat_, centerLon_)) {
            if (area->dlat != 0)
                cellRatio = area->dlon / area->dlat;
            break;
        }
    lonSpan_ = double(w) / h * latSpan_ * cellRatio;
    logDebug() << "MapGraphicsScene::resize(" << w << ", " << h << "): AR = " << double(w) / h;
    update();
}

void MapGraphicsScene::focusAircraft()
{
    centerLat_ = aircraftLat_;
    centerLon_ = aircraftLon_;
    // Has to be taken before lonSpan_ is overwritten. Scaling the latitude span by the same factor
    // keeps the proportions: spans of 0.6 by about 0.898 become 0.3 by 0.449.
    const double k = focusSpan / lonSpan_;
    lonSpan_ = focusSpan;
    latSpan_ *= k;
    update();
}

void MapGraphicsScene::zoomToArea(double minLat, double minLon, double maxLat, double maxLon)
{
    centerLat_ = (minLat + maxLat) / 2;
    centerLon_ = (minLon + maxLon) / 2;
    // A single point or a line along a meridian or parallel has no area to fit, so the map is
    // centred on it and the zoom stays.
    if (maxLat <= minLat + 1e-9 || maxLon <= minLon + 1e-9)
        return;
    logDebug() << "N: " << minLat << ", " << maxLat;
    logDebug() << "E: " << minLon << ", " << maxLon;
    logDebug() << "size = " << width() << " (" << width() << ") x " << height() << " (" << height() << ")\n";
    // The present ratio of the spans is kept, and the side that needs more room decides. With r =
    // 2 and an area 0.5 high and 2 wide, the 10 percent margin gives 0.55 and 2.2; 2.2 exceeds
    // 1.1, so the spans become 1.1 and 2.2.
    const double r = lonSpan_ / latSpan_;
    const double dLat = (maxLat - minLat) * 1.1;
    const double dLon = (maxLon - minLon) * 1.1;
    if (dLon > dLat * r) {
        latSpan_ = dLon / r;
        lonSpan_ = dLon;
    } else {
        latSpan_ = dLat;
        lonSpan_ = dLat * r;
    }
    logDebug() << "curr_size: " << latSpan_ << " x " << lonSpan_;
    update();
}

// Polls instead of being notified. A tool tip needs steady repaints for its fade, and finished
// requests count as well as pending ones, so results still get a repaint when nothing is pending
// any more.
void MapGraphicsScene::idleEvent()
{
    if (!isVisible())
        return;
    bool repaint = false;
    if (toolTip_) {
        repaint = true;
    } else if (terrain_) {
        int pending = 0, finished = 0;
        for (const BtkRefPtr<GgTerrain>& area : terrain_->areas) {
            pending += area->numPendingRequests();
            finished += area->numFinishedRequests();
        }
        repaint = pending > 0 || finished > 0;
    }
    if (repaint) {
        ++idleRepaints_;
        update();
    }
}

// ---- Geometry ----

void MapGraphicsScene::pixelToGeo(int x, int y, double& lat, double& lon) const
{
    // A size of at least 1 avoids dividing by zero before the widget is laid out. With centre
    // latitude 47, span 2 and height 400, y = 100 gives 47 - 1 + 0.5 = 46.5.
    const int h = height() > 0 ? height() : 1, w = width() > 0 ? width() : 1;
    lat = centerLat_ - latSpan_ / 2 + y * latSpan_ / h;
    lon = centerLon_ - lonSpan_ / 2 + x * lonSpan_ / w;
}

// Inverse of pixelToGeo, except that the conversion to int drops the fraction, so a round trip can
// end one pixel off.
void MapGraphicsScene::geoToPixel(double lat, double lon, int& x, int& y) const
{
    const int h = height() > 0 ? height() : 1, w = width() > 0 ? width() : 1;
    x = int((lon - (centerLon_ - lonSpan_ / 2)) / (lonSpan_ / w));
    y = int((lat - (centerLat_ - latSpan_ / 2)) / (latSpan_ / h));
}

// The tolerance is converted from pixels to degrees at the current zoom: with a span of 2 degrees
// over 400 pixels, 10 pixels are 0.05 degrees. The hit area is thus a square of constant size on
// the screen.
bool MapGraphicsScene::isWithin(double lat, double lon, double pointLat, double pointLon, double n) const
{
    const int h = height() > 0 ? height() : 1, w = width() > 0 ? width() : 1;
    return std::fabs(lat - pointLat) < n * latSpan_ / h && std::fabs(lon - pointLon) < n * lonSpan_ / w;
}

int MapGraphicsScene::findAirportAt(double lat, double lon) const
{
    for (size_t i = 0; i < airfields_.size(); ++i)
        if (isWithin(lat, lon, airfields_[i].lat, airfields_[i].lon, hitPixels))
            return int(i);
    return -1;
}

int MapGraphicsScene::findWaypointAt(double lat, double lon) const
{
    for (size_t i = 0; i < waypoints_.size(); ++i)
        if (isWithin(lat, lon, waypoints_[i].lat, waypoints_[i].lon, hitPixels))
            return int(i);
    return -1;
}

// Uses the position stored by the last press or move, so the result shifts with the view even when
// the mouse rests.
void MapGraphicsScene::cursorGeo(double& lat, double& lon) const { pixelToGeo(lastX_, lastY_, lat, lon); }

// Lets the active point follow the cursor without changing the task. For other points task_ must
// be set and i must be a valid index.
void MapGraphicsScene::taskPointPosition(int i, double& lat, double& lon) const
{
    if (i == activePoint_) {
        cursorGeo(lat, lon);
        return;
    }
    lat = task_->points[size_t(i)].lat;
    lon = task_->points[size_t(i)].lon;
}

// For n points this yields n handles and n - 1 midpoints. Midpoint j lies between points j and j +
// 1, which editClick relies on when it inserts. Entries are stored as longitude, latitude, the
// reverse of the argument order used elsewhere.
void MapGraphicsScene::computeTaskHandles()
{
    labelHandles_.clear();
    legMidpoints_.clear();
    if (!task_ || task_->points.empty())
        return;
    const int n = int(task_->points.size());
    const double w = width() > 0 ? width() : 1, h = height() > 0 ? height() : 1;
    double previousLat = 0, previousLon = 0;
    for (int i = 0; i < n; ++i) {
        double lat = 0, lon = 0;
        taskPointPosition(i, lat, lon);
        // Opposite the zone's direction, so the label stays clear of a sector.
        const double a = (270 - task_->points[size_t(i)].angle1) * degToRad;
        // The angle turns a compass direction into a mathematical one and reverses it. For angle1
        // = 0 (north) a is 270 degrees and the label sits 20 pixels below the point; for 90 (east)
        // it is 180 and the label sits to the left.
        labelHandles_.push_back({{float(lon + handleDistance * std::cos(a) * lonSpan_ / w),
                                  float(lat + handleDistance * std::sin(a) * latSpan_ / h)}});
        if (i > 0)
            legMidpoints_.push_back({{float((previousLon + lon) / 2), float((previousLat + lat) / 2)}});
        previousLat = lat;
        previousLon = lon;
    }
}

std::string MapGraphicsScene::positionText(double lat, double lon)
{
    // Splits the absolute value, as the hemisphere letter carries the sign, and cuts the seconds
    // instead of rounding. 47.504 gives 47, then 30.24 minutes, then 14.4 seconds, shown as
    // 47:30:14N.
    auto split = [](double value, int& d, int& m, int& s) {
        const double a = std::fabs(value);
        d = int(a);
        const double minutes = (a - d) * 60;
        m = int(minutes);
        s = int((minutes - m) * 60);
    };
    int latD, latM, latS, lonD, lonM, lonS;
    split(lat, latD, latM, latS);
    split(lon, lonD, lonM, lonS);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c %03d:%02d:%02d%c", latD, latM, latS, lat > 0 ? 'N' : 'S', lonD,
                  lonM, lonS, lon > 0 ? 'E' : 'W');
    return text;
}

void MapGraphicsScene::measure(double lat1, double lon1, double lat2, double lon2, double& headingDeg,
                               double& distanceKm)
{
    lat1 *= degToRad;
    lon1 *= degToRad;
    lat2 *= degToRad;
    lon2 *= degToRad;
    // Haversine formula, which stays accurate for short distances; d12 is the angle between the
    // points in radians. The limit of 1 keeps a rounding excess out of asin for nearly opposite
    // points.
    const double sLon = std::sin((lon1 - lon2) / 2), sLat = std::sin((lat1 - lat2) / 2);
    const double root = std::sqrt(std::cos(lat2) * std::cos(lat1) * sLon * sLon + sLat * sLat);
    const double d12 = 2 * std::asin(std::min(1.0, root));
    const double denominator = std::sin(d12) * std::cos(lat1);
    double c = 0;
    // A line of no length (or from a pole) has no course: 0, never NaN.
    if (denominator != 0) {
        // The clamp guards acos against rounding just past 1 or -1, which would give NaN.
        const double cosine = (std::sin(lat2) - std::cos(d12) * std::sin(lat1)) / denominator;
        c = std::acos(std::max(-1.0, std::min(1.0, cosine)));
    }
    if (d12 == 0)
        headingDeg = 0;
    else
        headingDeg = std::sin(lon2 - lon1) >= 0 ? c / degToRad : 360 - c / degToRad;
    // Radians become arc minutes, each taken as a nautical mile of 1852 m. One degree is 60 miles,
    // or 111.12 km.
    distanceKm = d12 * 3437.746770784939 * 1852 / 1000;
}

void MapGraphicsScene::measureTexts(double lat1, double lon1, double lat2, double lon2, std::string& heading,
                                    std::string& distance)
{
    double hdg = 0, km = 0;
    measure(lat1, lon1, lat2, lon2, hdg, km);
    char text[64];
    // The heading is cut to whole degrees, so 359.7 reads 359.
    std::snprintf(text, sizeof text, "hdg:  %03d deg", int(hdg));
    heading = text;
    std::snprintf(text, sizeof text, "dist: %.02f km", km);
    distance = text;
}

std::string MapGraphicsScene::taskLabel(int i, int n)
{
    // Tested first, so a task of one point is a start and not a finish. Four points read S, 1, 2,
    // F.
    if (i == 0)
        return "S";
    if (n >= 2 && i == n - 1)
        return "F";
    return std::to_string(i);
}

// ---- Hover ----

void MapGraphicsScene::showToolTip(const std::string& first, const std::string& second, double lat, double lon,
                                   bool airfield)
{
    BtkRefPtr<VntToolTip> tip = new VntToolTip(10, airfield ? 25 : 10, "", 0);
    if (airfield)
        tip->backgroundColor = GngVec4f(0, 0.5f, 0, 0.6f);
    tip->addText(first.c_str(), 0);
    if (!second.empty())
        tip->addText(second.c_str(), 0);
    // Anchored at the feature's own position, so the tip does not depend on where within the hit
    // square the cursor entered.
    int x = 0, y = 0;
    geoToPixel(lat, lon, x, y);
    tip->showAt(float(x), float(y), float(hitPixels));
    tip->fadeTo(1, 0.3);
    toolTip_ = tip;
}

// One tip shows at a time: the first hit creates it, airfields before waypoints, and later hits
// leave it alone. The texts are rewritten on each call, so when several waypoints are in reach the
// last one supplies them.
void MapGraphicsScene::updateHoverInfo(int x, int y)
{
    double lat = 0, lon = 0;
    pixelToGeo(x, y, lat, lon);
    infoText_ = positionText(lat, lon);
    waypointText_.clear();
    detailText_.clear();
    for (const MapAirfield& field : airfields_)
        if (isWithin(lat, lon, field.lat, field.lon, hitPixels) && !toolTip_)
            showToolTip(field.name.toStdString(), field.code.toStdString(), field.lat, field.lon, true);
    for (const VntWaypoint& waypoint : waypoints_) {
        if (!isWithin(lat, lon, waypoint.lat, waypoint.lon, hoverPixels))
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "elev: %.02fm", waypoint.elevation);
        detailText_ = text;
        waypointText_ = waypoint.name;
        if (!waypoint.description.empty())
            waypointText_ += " (" + waypoint.description + ")";
        if (!toolTip_)
            showToolTip(waypoint.name, "", waypoint.lat, waypoint.lon, false);
    }
    // An empty detail text means no waypoint was hit, since a hit writes its elevation. Airspace
    // is therefore the fallback.
    if (detailText_.empty() && airspace_) {
        BtkRefPtr<VntAirspaceItem> item;
        if (airspace_->findAt(lat, lon, item) && item)
            detailText_ = item->name + ": " + item->lowerText + " -> " + item->upperText;
    }
    if (toolTip_)
        toolTip_->mouseMove(float(x), float(y));
}

// ---- Mouse and keys ----

void MapGraphicsScene::mapPosition(const QMouseEvent* event, int& x, int& y) const
{
    x = int(event->localPos().x());
    y = int(height() - event->localPos().y());
}

void MapGraphicsScene::mousePressEvent(QMouseEvent* event)
{
    int x = 0, y = 0;
    mapPosition(event, x, y);
    pressX_ = lastX_ = x;
    pressY_ = lastY_ = y;
    if (event->button() == Qt::RightButton) {
        rightHeld_ = true;
    } else if (event->button() == Qt::LeftButton) {
        leftHeld_ = true;
        dragged_ = false;
        // Panning computes from this snapshot of the centre and the geographic point under the
        // cursor, so rounding does not build up from move to move.
        pressCenterLat_ = centerLat_;
        pressCenterLon_ = centerLon_;
        pixelToGeo(x, y, pressPointLat_, pressPointLon_);
    }
    update();
}

void MapGraphicsScene::mouseMoveEvent(QMouseEvent* event)
{
    int x = 0, y = 0;
    mapPosition(event, x, y);
    updateHoverInfo(x, y);
    if (leftHeld_) {
        // The previous move's position decides, so panning begins one move late.
        if (std::abs(lastX_ - pressX_) + std::abs(lastY_ - pressY_) > dragThreshold)
            dragged_ = true;
        if (dragged_) {
            const int h = height() > 0 ? height() : 1, w = width() > 0 ? width() : 1;
            // Finds what the cursor would point at in the unpanned view and shifts the centre by
            // the difference, keeping the grabbed point under the cursor. With centre 47, span 2
            // and height 400, a drag from y = 200 to 240 gives 47.2, so the centre moves to 46.8.
            const double latThere = pressCenterLat_ - latSpan_ / 2 + y * latSpan_ / h;
            const double lonThere = pressCenterLon_ - lonSpan_ / 2 + x * lonSpan_ / w;
            centerLat_ = pressCenterLat_ - (latThere - pressPointLat_);
            centerLon_ = pressCenterLon_ - (lonThere - pressPointLon_);
        }
    }
    lastX_ = x;
    lastY_ = y;
    update();
}

void MapGraphicsScene::wheelEvent(QWheelEvent* event)
{
    // The two factors are reciprocal, so one step in and one step out restore the spans. Zooming
    // holds the centre, not the point under the cursor.
    const double factor = event->angleDelta().y() >= 0 ? 1 / 1.2 : 1.2;
    latSpan_ *= factor;
    lonSpan_ *= factor;
    update();
}

void MapGraphicsScene::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends press, release, double click, release. The first release has already acted as a
    // click, so while adding, it may have placed a point before the sequence ends here; the second
    // must not act again.
    ignoreNextRelease_ = true;
    if (adding_) {
        adding_ = false;
        emit taskEditFinished();
    } else {
        int x = 0, y = 0;
        mapPosition(event, x, y);
        double lat = 0, lon = 0;
        pixelToGeo(x, y, lat, lon);
        centerLat_ = lat;
        centerLon_ = lon;
    }
    update();
}

void MapGraphicsScene::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && activePoint_ >= 0) {
        if (activeIsNew_) {
            // Emitted while activePoint_ still holds the index. Only a point inserted by this edit
            // is removed; an existing one falls back to its stored position, because following the
            // cursor did not alter the task.
            emit removeTaskPoint(activePoint_);
            activeIsNew_ = false;
        }
        activePoint_ = -1;
    }
    update();
}

// Tries in turn to place the active point, to pick up a point or split a leg, and to append a
// waypoint or airfield. False hands the click back to mouseReleaseEvent for its ordinary meaning.
bool MapGraphicsScene::editClick(double lat, double lon)
{
    if (!editMode_)
        return false;
    // An active point can be dropped on a waypoint only. Any other click leaves it active.
    if (activePoint_ >= 0) {
        const int w = findWaypointAt(lat, lon);
        if (w < 0)
            return false;
        const VntWaypoint& waypoint = waypoints_[size_t(w)];
        emit editTaskPoint(activePoint_, QString::fromStdString(waypoint.name), waypoint.lat, waypoint.lon);
        activePoint_ = -1;
        activeIsNew_ = false;
        return true;
    }
    // Skipped while adding, so that a click near an existing point can append its waypoint again,
    // as for a task that finishes where it started. Points are tested before labels, and labels
    // before midpoints.
    if (!adding_ && task_) {
        for (size_t i = 0; i < task_->points.size(); ++i)
            if (isWithin(lat, lon, task_->points[i].lat, task_->points[i].lon, hitPixels)) {
                activePoint_ = int(i);
                return true;
            }
        for (size_t i = 0; i < labelHandles_.size(); ++i)
            if (isWithin(lat, lon, labelHandles_[i][1], labelHandles_[i][0], hitPixels)) {
                activePoint_ = int(i);
                return true;
            }
        for (size_t j = 0; j < legMidpoints_.size(); ++j)
            if (isWithin(lat, lon, legMidpoints_[j][1], legMidpoints_[j][0], hitPixels)) {
                // Passes the leg's index j, while the new point is expected at j + 1, so the
                // receiver has to insert behind point j. Splitting the first leg emits 0 and makes
                // point 1 active.
                emit insertTaskPoint(int(j), "New TP", lat, lon);
                activePoint_ = int(j) + 1;
                activeIsNew_ = true;
                return true;
            }
    }
    // A waypoint wins over an airfield at the same spot. An airfield is sent with index -1, as it
    // has no entry in the waypoint list.
    if (const int w = findWaypointAt(lat, lon); w >= 0) {
        const VntWaypoint& waypoint = waypoints_[size_t(w)];
        emit addTaskPoint(waypoint.index, QString::fromStdString(waypoint.name), waypoint.lat, waypoint.lon);
    } else if (const int a = findAirportAt(lat, lon); a >= 0) {
        const MapAirfield& field = airfields_[size_t(a)];
        emit addTaskPoint(-1, field.name, field.lat, field.lon);
    } else {
        return false;
    }
    activePoint_ = -1;
    adding_ = true;
    return true;
}

void MapGraphicsScene::mouseReleaseEvent(QMouseEvent* event)
{
    if (ignoreNextRelease_) {
        ignoreNextRelease_ = false;
        return;
    }
    // Must run before the held flags are cleared below: rightHeld_ is still set during a right
    // release, which keeps that button from clicking. A drag does not count as a click either.
    if (!dragged_ && !rightHeld_) {
        int x = 0, y = 0;
        mapPosition(event, x, y);
        double lat = 0, lon = 0;
        pixelToGeo(x, y, lat, lon);
        if (!editClick(lat, lon)) {
            if (const int a = findAirportAt(lat, lon); a >= 0)
                emit selectAirport(airfields_[size_t(a)].name);
            else
                emit mouseClick(event, lat, lon);
        }
    }
    if (event->button() == Qt::RightButton) {
        rightHeld_ = false;
    } else if (event->button() == Qt::LeftButton) {
        leftHeld_ = false;
        dragged_ = false;
    }
    update();
}
