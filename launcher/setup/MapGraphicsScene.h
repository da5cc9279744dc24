// The launcher's terrain map: a scenery's terrain seen from above in a plate carree
// projection (x = longitude, y = latitude, degrees), with its airfields, waypoints and
// airspace, the task and its observation zones, flown tracks and the start position.
// The location page picks the start, an airfield and edits the task with the mouse here;
// the analysis page keeps its own view for a flown track. Pixel positions below are
// whole pixels with the origin at the bottom left (y' = height - y of the window system).
// The drawing lives in MapGraphicsSceneDraw.cpp.
#pragma once

#include "base/BtkRefPtr.h"
#include "navdata/VntWaypointList.h"

#include <QOpenGLWidget>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <string>
#include <vector>

class GgTerrainGroup;
class GngFont;
class GngState;
class GngStateManager;
class LocationSelect;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class Task;
class VntAirspace;
class VntToolTip;

// A polyline of the analysis page: points as (longitude, latitude), and optionally one
// colour per point, set before that point.
struct MapTrack
{
    float lineWidth = 1; // pixels, before the device pixel ratio
    std::vector<std::array<double, 2>> points;
    std::vector<std::array<float, 4>> colors;
};

// An airfield as the map keeps it.
struct MapAirfield
{
    double lat = 0, lon = 0, elev = 0;
    QString name, code;
};

class MapGraphicsScene : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit MapGraphicsScene(QWidget* parent = nullptr);
    ~MapGraphicsScene() override;

    // Replaces terrain, waypoints, airspace and airfields and drops the task; always true.
    bool setScenery(LocationSelect* scenery);
    bool setTerrain(GgTerrainGroup* group);
    void zoomToArea(double minLat, double minLon, double maxLat, double maxLon);

    // Geometry of the current view.
    void pixelToGeo(int x, int y, double& lat, double& lon) const;
    void geoToPixel(double lat, double lon, int& x, int& y) const;
    // Strictly closer than n pixels on both axes.
    bool isWithin(double lat, double lon, double pointLat, double pointLon, double n) const;
    // The first airfield or waypoint within 10 pixels of the point; -1 for none.
    int findAirportAt(double lat, double lon) const;
    int findWaypointAt(double lat, double lon) const;
    // Label handle and leg midpoint of every task point, the active one at the cursor.
    void computeTaskHandles();
    // The cursor position text, the hovered waypoint and detail, and the tool tips.
    void updateHoverInfo(int x, int y);

    // "%02d:%02d:%02d%c %03d:%02d:%02d%c" of a position.
    static std::string positionText(double lat, double lon);
    // Great-circle distance (km) and initial heading (degrees, 0 for a zero-length line)
    // between two points in degrees, as the measuring line shows them.
    static void measure(double lat1, double lon1, double lat2, double lon2, double& headingDeg, double& distanceKm);
    // "hdg:  %03d deg" and "dist: %.02f km".
    static void measureTexts(double lat1, double lon1, double lat2, double lon2, std::string& heading,
                             std::string& distance);
    // The label of task point i of n: "S", "F" (last of two or more), else the number.
    static std::string taskLabel(int i, int n);

    // Owner access.
    void setAircraftPos(double lat, double lon, double hdg); // degrees
    double aircraftLat() const { return aircraftLat_; }
    double aircraftLon() const { return aircraftLon_; }
    double aircraftHeading() const { return aircraftHdg_; }
    void setTask(Task* task);
    Task* task() const { return task_.get(); }
    std::vector<MapTrack>& tracks() { return tracks_; }
    VntWaypointList& waypoints() { return waypoints_; }
    const VntWaypointList& waypoints() const { return waypoints_; }
    const std::vector<MapAirfield>& airfields() const { return airfields_; }
    VntAirspace* airspace() const { return airspace_.get(); }
    GgTerrainGroup* terrain() const { return terrain_.get(); }
    // Edit mode, its adding sequence and the active point, as the location page sets them.
    void setTaskEditMode(bool on) { editMode_ = on; }
    bool taskEditMode() const { return editMode_; }
    void setAdding(bool on) { adding_ = on; }
    bool adding() const { return adding_; }
    void setActivePoint(int index, bool isNew = false);
    int activePoint() const { return activePoint_; }
    bool activeIsNew() const { return activeIsNew_; }

    double centerLat() const { return centerLat_; }
    double centerLon() const { return centerLon_; }
    double latSpan() const { return latSpan_; }
    double lonSpan() const { return lonSpan_; }
    void setSpans(double latSpan, double lonSpan);
    // minimum latitude, minimum longitude, maximum latitude, maximum longitude
    const std::array<double, 4>& bounds() const { return bounds_; }
    bool boundsEmpty() const { return bounds_[0] > bounds_[2] || bounds_[1] > bounds_[3]; }
    bool airspaceDrawn() const { return drawAirspace_; }
    const std::string& infoText() const { return infoText_; }
    const std::string& waypointText() const { return waypointText_; }
    const std::string& detailText() const { return detailText_; }
    VntToolTip* toolTip() const { return toolTip_.get(); }
    const std::vector<std::array<float, 2>>& labelHandles() const { return labelHandles_; }
    const std::vector<std::array<float, 2>>& legMidpoints() const { return legMidpoints_; }
    QTimer& idleTimer() { return idleTimer_; }
    // Repaints asked by idleEvent so far.
    int idleRepaints() const { return idleRepaints_; }

    // The font the texts are drawn with; null takes "fonts/map.ttf" at the next GL start.
    void setMapFont(GngFont* font);
    GngFont* mapFont() const { return mapFont_.get(); }

    // Where the texture-compression message asks the user to write.
    static const char* const supportAddress;
    // Ends the process when the adapter cannot run the launcher (std::exit unless a test
    // installs its own); returns the one it replaces.
    using ExitHandler = void (*)(int code);
    static ExitHandler setExitHandler(ExitHandler handler);
    // The adapter's texture compression, which the terrain textures need: without it the
    // message box, then the exit handler with 1; false when the handler returns.
    static bool requireTextureCompression();

signals:
    // A click that neither edited the task nor hit an airfield (degrees).
    void mouseClick(QMouseEvent* event, double lat, double lon);
    void selectAirport(QString name);
    void addTaskPoint(int index, QString name, double lat, double lon);
    void insertTaskPoint(int index, QString name, double lat, double lon);
    void editTaskPoint(int index, QString name, double lat, double lon);
    void removeTaskPoint(int index);
    void taskEditFinished();
    // resized() is the GL view's own signal after each resize.

public slots:
    void setCenter(double lat, double lon);
    void zoomIn();
    void zoomOut();
    void resetView();
    void moveLeft();
    void moveRight();
    void moveUp();
    void moveDown();
    void focusAircraft();
    void idleEvent();
    void drawAirspace(bool enable) { drawAirspace_ = enable; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildRenderState();
    // (x, y') of a window-system position.
    void mapPosition(const QMouseEvent* event, int& x, int& y) const;
    // The release's click rules; false when the click edited nothing.
    bool editClick(double lat, double lon);
    void showToolTip(const std::string& first, const std::string& second, double lat, double lon, bool airfield);
    // Position of task point i for drawing: the cursor's for the active point.
    void taskPointPosition(int i, double& lat, double& lon) const;
    void cursorGeo(double& lat, double& lon) const;
    void drawTask();
    void drawTaskHandles();
    void drawMarkers();
    void drawMeasuringLine();
    void drawTexts();

    std::array<double, 4> bounds_{{999, 999, -999, -999}};
    double centerLat_ = 0, centerLon_ = 0;
    double latSpan_ = 1, lonSpan_ = 1;
    double aircraftLat_ = 0, aircraftLon_ = 0, aircraftHdg_ = 0;
    double pixelRatio_ = 1;
    BtkRefPtr<GgTerrainGroup> terrain_;
    VntWaypointList waypoints_;
    std::vector<MapAirfield> airfields_;
    BtkRefPtr<VntAirspace> airspace_;
    bool drawAirspace_ = true;
    BtkRefPtr<Task> task_;
    std::vector<MapTrack> tracks_;
    std::string infoText_; // the cursor position, empty until the cursor has been over the map
    std::string waypointText_, detailText_;
    BtkRefPtr<VntToolTip> toolTip_;
    std::vector<std::array<float, 2>> labelHandles_; // (longitude, latitude)
    std::vector<std::array<float, 2>> legMidpoints_;
    int pressX_ = 0, pressY_ = 0, lastX_ = 0, lastY_ = 0;
    bool leftHeld_ = false, dragged_ = false, rightHeld_ = false;
    double pressCenterLat_ = 0, pressCenterLon_ = 0, pressPointLat_ = 0, pressPointLon_ = 0;
    bool editMode_ = false;
    bool adding_ = false;
    int activePoint_ = -1;
    bool activeIsNew_ = false;
    // Set by a double click; swallows the release that follows it.
    static bool ignoreNextRelease_;

    QTimer idleTimer_;
    int idleRepaints_ = 0;
    BtkRefPtr<GngState> renderState_;
    // The GL state cache of this view's own context.
    std::unique_ptr<GngStateManager> stateManager_;
    BtkRefPtr<GngFont> mapFont_;
    bool glStarted_ = false;
};
