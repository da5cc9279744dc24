// The map's GL side: the one-time start-up with its texture-compression check, and the
// paint, in a fixed order: terrain, task and zones, handles, waypoints, airfields,
// tracks, airspace, aircraft, then in pixels the measuring line and the texts.
#include "launcher/setup/MapGraphicsScene.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngDraw2D.h"
#include "engine/GngFont.h"
#include "engine/GngGL.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/Task.h"
#include "navdata/VntAirspace.h"
#include "simui/widgets/VntGliderIcon.h"
#include "simui/widgets/VntToolTip.h"
#include "simui/widgets/VntWidget.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

const char* const MapGraphicsScene::supportAddress = "support@ventora.example.org";

namespace {

// Used by drawTask to turn a zone radius in metres into degrees of latitude.
constexpr double earthRadius = 6378000; // m
constexpr double hitPixels = 10;

// Shared by the scenes of the whole process. While it is null, a failed start-up check ends the
// program through std::exit.
MapGraphicsScene::ExitHandler exitHandler = nullptr;

// glGetString may return null, for instance without a current context. The empty string keeps a
// null pointer out of the log stream.
const char* glString(GLenum name)
{
    const char* text = GngGLCalls::getString(name);
    return text ? text : "";
}

// The unit depends on the projection in force: longitude and latitude in the first part of
// paintGL, pixels after it switches.
void vertex(double x, double y) { GngGLCalls::vertex3d(x, y, 0); }

// Opens a begin/end pair of its own, so it must not be called inside another one. The size comes
// from the caller's last pointSize, which GL does not accept between begin and end.
void point(GngStateManager& manager, const GngVec4f& colour, double x, double y)
{
    manager.setColor(colour);
    GngGLCalls::begin(GL_POINTS);
    vertex(x, y);
    GngGLCalls::end();
}

} // namespace

// Returns the handler that was set before, so a caller can put it back later. Passing null brings
// back std::exit.
MapGraphicsScene::ExitHandler MapGraphicsScene::setExitHandler(ExitHandler handler)
{
    ExitHandler previous = exitHandler;
    exitHandler = handler;
    return previous;
}

// Returns true when the feature is present. Otherwise it tells the user, logs, clears the fonts
// and leaves through the exit handler. The false result reaches the caller just when a handler is
// set and returns, because std::exit does not come back.
bool MapGraphicsScene::requireTextureCompression()
{
    if (GngGL::hasTextureCompression())
        return true;
    LauncherPrompts::critical(nullptr, tr("error"),
                              QString("Unsupported graphics hardware:\n"
                                      "Your graphics card is missing an important feature called "
                                      "\"Texture Compression\"\n"
                                      "The program cannot run without this feature.\n\n"
                                      "This problem is mostly solved by upgrading your\n"
                                      "graphics card drivers. Please install the latest drivers\n"
                                      "from your graphics card manufacturer and try again.\n\n"
                                      "Please contact %1 for further details.")
                                  .arg(supportAddress));
    logError() << "Fatal: missing Texture Compression!";
    VntWidget::cleanupFonts();
    GngFont::clearCache();
    // The launcher cannot run: a failure, whatever the message box said.
    if (exitHandler)
        exitHandler(1);
    else
        std::exit(1);
    return false;
}

// Has two parts: the extension set-up, skipped once GngGL reports itself initialized, and the
// scene's own values, set on each call. The texture check comes after initExtensions and the log
// lines, so a log from a refused machine still names its driver.
void MapGraphicsScene::initializeGL()
{
    if (!GngGL::isInitialized()) {
        logDebug() << "MapGraphicsScene::initializeGL()\n";
        GngGL::initExtensions();
        logInfo() << "OpenGL vendor string: " << glString(GL_VENDOR);
        logInfo() << "OpenGL renderer string: " << glString(GL_RENDERER);
        logInfo() << "OpenGL version string: " << glString(GL_VERSION);
        logInfo() << "OpenGL extensions: " << glString(GL_EXTENSIONS);
        // Leaves glStarted_ false, as the scene's own part below has not run.
        if (!requireTextureCompression())
            return;
    }
    // Device pixels per widget pixel. The drawing code multiplies the viewport, line widths and
    // point sizes by it; text and mouse positions stay in widget pixels.
    pixelRatio_ = devicePixelRatioF();
    VntWidget::initStyle(12, 1.0);
    // A font that is already there is kept, so a repeated call does not fetch it again.
    if (!mapFont_)
        mapFont_ = GngFont::getFont(Btk::dataDir + "/fonts/map.ttf", 12, GngFont::Texture);
    glStarted_ = true;
}

// Draws one frame in two coordinate systems. Up to the aircraft, x is longitude and y latitude in
// degrees; after that both are widget pixels counted from the lower left corner. The helpers it
// calls fetch the state manager through current(), so they work only between the two makeCurrent
// calls here.
void MapGraphicsScene::paintGL()
{
    // Covers a paint that arrives before the scene's GL start-up.
    if (!glStarted_)
        initializeGL();
    // This context's cache; the one that was current gets its place back at the end.
    GngStateManager* previous = GngStateManager::current();
    if (!stateManager_)
        stateManager_ = std::make_unique<GngStateManager>();
    GngStateManager& manager = *stateManager_;
    manager.makeCurrent();

    // Opaque: beyond the terrain the page behind must not show through the view.
    GngGLCalls::clearColor(0, 0, 0, 1);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Nothing has been pushed yet, so handing back the previous state manager is enough. A return
    // placed further down would also have to pop both matrices and the state.
    if (boundsEmpty() || !renderState_) {
        GngStateManager::makeCurrent(previous);
        return;
    }
    // Must precede the drawing below, where drawTaskHandles and drawTexts both read the handle
    // positions.
    computeTaskHandles();

    // At least 1, since the aircraft's size below divides by both values and the pixel projection
    // needs a width and height above zero.
    const int w = width() > 0 ? width() : 1, h = height() > 0 ? height() : 1;
    const double d = pixelRatio_;
    // The visible rectangle around the centre: a centre latitude of 47 with a span of 2 gives 46
    // to 48.
    const double latMin = centerLat_ - latSpan_ / 2, latMax = centerLat_ + latSpan_ / 2;
    const double lonMin = centerLon_ - lonSpan_ / 2, lonMax = centerLon_ + lonSpan_ / 2;
    // The viewport counts device pixels: 800 widget pixels at a ratio of 1.5 make it 1200 wide.
    GngGLCalls::viewport(0, 0, GLsizei(w * d), GLsizei(h * d));
    GngGLCalls::matrixMode(GL_PROJECTION);
    // Saves the projection of whoever drew before. The pop at the end of the paint restores it,
    // and the modelview matrix is treated the same way.
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::ortho2D(lonMin, lonMax, latMin, latMax);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();

    if (terrain_)
        for (const BtkRefPtr<GgTerrain>& area : terrain_->areas)
            area->drawMap(latMin, lonMin, latMax, lonMax, w, h);

    // The terrain has drawn before this point, so the scene's render state does not apply to it.
    // The matching popState closes the paint.
    manager.pushState();
    manager.apply(*renderState_);
    if (task_)
        drawTask();
    if (editMode_)
        drawTaskHandles();
    drawMarkers();

    // The colour list may be shorter than the point list. Points beyond it keep the last colour
    // set: with 5 points and 3 colours, the last two points take the third colour. A track without
    // colours is drawn in whatever colour was current before it.
    for (const MapTrack& track : tracks_) {
        GngGLCalls::lineWidth(float(track.lineWidth * d));
        GngGLCalls::begin(GL_LINE_STRIP);
        for (size_t i = 0; i < track.points.size(); ++i) {
            if (i < track.colors.size()) {
                const auto& c = track.colors[i];
                manager.setColor(GngVec4f(c[0], c[1], c[2], c[3]));
            }
            vertex(track.points[i][0], track.points[i][1]);
        }
        GngGLCalls::end();
    }
    GngGLCalls::lineWidth(1);

    if (airspace_ && drawAirspace_)
        airspace_->draw();

    // Resets the colour that the tracks or the airspace left behind.
    manager.setColor(GngVec4f(1, 1, 1, 1));
    // lonSpan_ / w is degrees per pixel, so the factor 25 keeps the icon the same size on screen
    // at any zoom. With a span of 2 degrees over 800 pixels it is 0.0025 * 25 = 0.0625 degrees.
    drawGliderIcon(float(aircraftLon_), float(aircraftLat_), float(lonSpan_ / w * 25), float(latSpan_ / h * 25),
                   float(aircraftHdg_));

    // Replaces the degree projection with pixels, y growing upwards. No further push is needed,
    // because the caller's matrices are already saved on both stacks.
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::loadIdentity();
    GngGLCalls::ortho2D(0, w, 0, h);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::loadIdentity();
    if (rightHeld_ && mapFont_ && mapFont_->loaded())
        drawMeasuringLine();
    drawTexts();
    // drawTexts returns with texturing switched on at either of its exits, so it is switched off
    // here.
    manager.disableTexMode(GL_TEXTURE_2D, 0);

    // Drawn before the check, so the tip gets its draw call in the same paint in which it turns
    // out to be no longer shown. It is then dropped and later paints skip it.
    if (toolTip_) {
        toolTip_->draw();
        if (!toolTip_->isShown())
            toolTip_ = nullptr;
    }

    // Each matrix stack has to be popped in its own mode. Modelview comes last, so that is the
    // mode left behind.
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
    manager.popState();
    GngStateManager::makeCurrent(previous);
}

// Draws the course line and then the zones over it. Both take their positions from
// taskPointPosition, so they stay together. The caller must have checked task_.
void MapGraphicsScene::drawTask()
{
    GngStateManager& manager = *GngStateManager::current();
    const double d = pixelRatio_;
    const int n = int(task_->points.size());
    GngGLCalls::lineWidth(float(2 * d));
    manager.setColor(GngVec4f(0.2f, 0.2f, 1, 1));
    GngGLCalls::begin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) {
        double lat = 0, lon = 0;
        taskPointPosition(i, lat, lon);
        vertex(lon, lat);
    }
    // While a point is being added, the line runs on to the cursor. In an empty task this is the
    // sole vertex, and a strip of one vertex draws nothing.
    if (adding_) {
        double lat = 0, lon = 0;
        cursorGeo(lat, lon);
        vertex(lon, lat);
    }
    GngGLCalls::end();
    GngGLCalls::lineWidth(1);

    for (int i = 0; i < n; ++i) {
        const VntTaskPoint& p = task_->points[size_t(i)];
        double lat = 0, lon = 0;
        taskPointPosition(i, lat, lon);
        // Radius in degrees of latitude: 500 m * 360 / 40074 km of circumference is about 0.0045.
        const double rLat = p.radius * 360 / (2 * M_PI * earthRadius);
        // A degree of longitude shrinks with the cosine of the latitude, so the zone needs more of
        // them to stay round on the ground. At 60 degrees north the cosine is 0.5 and 0.0045
        // becomes 0.0090.
        const double rLon = rLat / std::cos(lat * M_PI / 180);
        switch (p.oz) {
        case VntTaskPoint::CYLINDER:
            manager.setColor(GngVec4f(0.8f, 0, 0, 0.4f));
            drawFilledEllipse(float(lon), float(lat), float(rLon), float(rLat), 90);
            break;
        case VntTaskPoint::SECTOR:
            manager.setColor(GngVec4f(0.8f, 0, 0, 0.4f));
            drawSector(float(lon), float(lat), float(rLon), float(rLat), p.angle1, p.angle2);
            break;
        case VntTaskPoint::LINE: {
            // Turns the clockwise angle1 into a counter-clockwise one, which puts the line across
            // that direction. With angle1 = 0 (north) the cosine is 1 and the sine 0, so the line
            // runs east to west; with 90 it runs north to south.
            const double a = (360 - p.angle1) * M_PI / 180;
            GngGLCalls::lineWidth(float(2 * d));
            manager.setColor(GngVec4f(1, 0, 0, 1));
            GngGLCalls::begin(GL_LINES);
            // The ends lie one radius to either side of the point, so the line is two radii long.
            vertex(lon + std::cos(a) * rLon, lat + std::sin(a) * rLat);
            vertex(lon + std::cos(a + M_PI) * rLon, lat + std::sin(a + M_PI) * rLat);
            GngGLCalls::end();
            GngGLCalls::lineWidth(1);
            break;
        }
        default:
            break;
        }
    }
}

// Makes rims by drawing a larger blue point under a smaller grey one: 16 under 14 leaves a rim of
// 1 pixel, 14 under 10 a rim of 2. The blue points of a group all come first, so no rim covers the
// grey of a neighbouring handle in that group.
void MapGraphicsScene::drawTaskHandles()
{
    GngStateManager& manager = *GngStateManager::current();
    const double d = pixelRatio_;
    double cursorLat = 0, cursorLon = 0;
    cursorGeo(cursorLat, cursorLon);
    // Handles are stored as longitude, latitude, while isWithin takes the latitude first, hence
    // p[1] before p[0]. A handle near the cursor gets the lighter grey.
    auto grey = [&](const std::array<float, 2>& p) {
        const float g = isWithin(cursorLat, cursorLon, p[1], p[0], hitPixels) ? 0.9f : 0.7f;
        return GngVec4f(g, g, g, 1);
    };
    const GngVec4f blue(0.2f, 0.2f, 1, 1);
    GngGLCalls::pointSize(float(16 * d));
    for (const auto& p : labelHandles_)
        point(manager, blue, p[0], p[1]);
    GngGLCalls::pointSize(float(14 * d));
    for (const auto& p : labelHandles_)
        point(manager, grey(p), p[0], p[1]);
    for (const auto& p : legMidpoints_)
        point(manager, blue, p[0], p[1]);
    GngGLCalls::pointSize(float(10 * d));
    for (const auto& p : legMidpoints_)
        point(manager, grey(p), p[0], p[1]);
    GngGLCalls::pointSize(1);
}

// Draws the waypoints, then the airfields, each followed by a larger copy of the one under the
// cursor. That copy comes last in its group, so its neighbours cannot hide it.
void MapGraphicsScene::drawMarkers()
{
    GngStateManager& manager = *GngStateManager::current();
    const double d = pixelRatio_;
    double cursorLat = 0, cursorLon = 0;
    cursorGeo(cursorLat, cursorLon);
    const GngVec4f yellow(1, 1, 0, 1), white(1, 1, 1, 1), blue(0.3f, 0.3f, 1, 1);
    if (!waypoints_.empty()) {
        GngGLCalls::pointSize(float(7 * d));
        for (const VntWaypoint& waypoint : waypoints_)
            point(manager, yellow, waypoint.lon, waypoint.lat);
        GngGLCalls::pointSize(1);
        // A negative result means that no waypoint is near the cursor.
        if (const int hit = findWaypointAt(cursorLat, cursorLon); hit >= 0) {
            GngGLCalls::pointSize(float(10 * d));
            point(manager, yellow, waypoints_[size_t(hit)].lon, waypoints_[size_t(hit)].lat);
            GngGLCalls::pointSize(1);
        }
    }
    if (!airfields_.empty()) {
        // As with the task handles, the white discs come first and the smaller blue ones on top,
        // which leaves a white rim.
        GngGLCalls::pointSize(float(10 * d));
        for (const MapAirfield& field : airfields_)
            point(manager, white, field.lon, field.lat);
        GngGLCalls::pointSize(float(7 * d));
        for (const MapAirfield& field : airfields_)
            point(manager, blue, field.lon, field.lat);
        GngGLCalls::pointSize(1);
        if (const int hit = findAirportAt(cursorLat, cursorLon); hit >= 0) {
            const MapAirfield& field = airfields_[size_t(hit)];
            GngGLCalls::pointSize(float(14 * d));
            point(manager, white, field.lon, field.lat);
            GngGLCalls::pointSize(float(10 * d));
            point(manager, blue, field.lon, field.lat);
            GngGLCalls::pointSize(1);
        }
    }
}

// Needs the pixel projection, since the mouse positions go in as vertices unchanged; they are
// therefore counted from the bottom of the widget. Heading and distance are worked out from the
// same two positions converted to latitude and longitude.
void MapGraphicsScene::drawMeasuringLine()
{
    GngStateManager& manager = *GngStateManager::current();
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    pixelToGeo(pressX_, pressY_, lat1, lon1);
    pixelToGeo(lastX_, lastY_, lat2, lon2);
    std::string heading, distance;
    measureTexts(lat1, lon1, lat2, lon2, heading, distance);
    GngGLCalls::lineWidth(float(2 * pixelRatio_));
    manager.setColor(GngVec4f(1, 0, 0, 1));
    GngGLCalls::begin(GL_LINES);
    vertex(pressX_, pressY_);
    vertex(lastX_, lastY_);
    GngGLCalls::end();
    GngGLCalls::lineWidth(1);
    // Texturing goes on after the line, which is plain colour, and stays on just for the two
    // texts.
    manager.enableTexMode(GL_TEXTURE_2D, 0);
    mapFont_->drawText(float(lastX_ + 5), float(lastY_ + 5), heading.c_str());
    // y grows upwards, so the distance stands 15 pixels above the heading.
    mapFont_->drawText(float(lastX_ + 5), float(lastY_ + 20), distance.c_str());
    manager.disableTexMode(GL_TEXTURE_2D, 0);
}

// The three status lines have fixed heights of 10, 25 and 40 pixels above the lower edge, so an
// empty one leaves a gap and the others do not move. The handle labels follow in edit mode.
void MapGraphicsScene::drawTexts()
{
    GngStateManager& manager = *GngStateManager::current();
    manager.enableTexMode(GL_TEXTURE_2D, 0);
    manager.setColor(GngVec4f(1, 1, 1, 1));
    if (mapFont_) {
        if (!infoText_.empty())
            mapFont_->drawText(10, 10, infoText_.c_str());
        if (!detailText_.empty())
            mapFont_->drawText(10, 25, detailText_.c_str());
        if (!waypointText_.empty())
            mapFont_->drawText(10, 40, waypointText_.c_str());
    }
    if (!editMode_ || !mapFont_)
        return;
    manager.setColor(GngVec4f(0.2f, 0.2f, 1, 1));
    const int n = int(labelHandles_.size());
    for (int i = 0; i < n; ++i) {
        const std::string label = taskLabel(i, n);
        float tw = 0, th = 0;
        // drawText is given a corner, so half the measured size is subtracted to centre the label
        // on its handle.
        mapFont_->getTextSize(label.c_str(), tw, th);
        int x = 0, y = 0;
        geoToPixel(labelHandles_[size_t(i)][1], labelHandles_[size_t(i)][0], x, y);
        // The narrow digits sit a little off their box's centre.
        const float k = label == "1" ? 1.5f : label == "4" ? 0.5f : 0.0f;
        mapFont_->drawText(x - tw / 2 - k, y - th / 2, label.c_str());
    }
    float pw = 0, ph = 0;
    mapFont_->getTextSize("+", pw, ph);
    for (const auto& p : legMidpoints_) {
        int x = 0, y = 0;
        geoToPixel(p[1], p[0], x, y);
        // The extra 1 moves the sign down by a pixel, as y grows upwards.
        mapFont_->drawText(x - pw / 2, y - ph / 2 - 1, "+");
    }
}
