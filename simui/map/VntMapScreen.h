// The simulator's second screen: a full-window, north-up moving map of the scenery with the
// terrain textures, the waypoints, the viewed aircraft's task and zones, the airspace and
// every aircraft with track, shadow, icon and label; a readout bar with the cursor position
// and the waypoint or airspace under it; a distance and heading measuring line on the right
// button. The simulation runs on while it is shown (its step runs the flight screen's). The
// PDA draws the same map into its own texture through resize, activate and drawMap.
//
// Map coordinates: x longitude, y latitude (degrees), an equirectangular projection whose
// longitude span is stretched so that one pixel covers as many terrain grid cells across
// as up. Pixels have their origin at the lower left; mouse y arrives from the top.
#pragma once

#include "base/BtkRefPtr.h"
#include "engine/GngState.h"
#include "sim/VntMapScreenInterface.h"

#include <string>

class GgTerrainGroup;
class VntAircraft;
class VntFlightModule;
class VntFlightWidget;
class VntToolTip;
class VntWidget;

class VntMapScreen : public VntMapScreenInterface
{
public:
    explicit VntMapScreen(VntApplication* application);
    ~VntMapScreen() override;

    // Centre on the viewed aircraft and follow it.
    void activate() override;
    bool keyPress(int x, int y, int code, const QString& text) override;
    bool mousePress(int x, int y, int button) override;
    bool mouseDoubleClick(int x, int y, int button) override;
    bool mouseRelease(int x, int y, int button) override;
    bool wheel(int delta, int x, int y, int modifiers) override;
    bool mouseMove(int x, int y) override;
    bool mouseDrag(int x, int y) override;
    void render() override;
    // The flight screen's step, then the follow jump.
    void step() override;
    // Keeps the latitude span (the vertical scale) and stretches the longitude span.
    void resize(int w, int h) override;

    // Takes the group's extent and fits the map to it; always true.
    bool init(GgTerrainGroup* group) override;
    void fitToTerrain();
    void drawMap() override;
    void zoomIn() override;
    void zoomOut() override;
    void aircraftRemoved(VntAircraft* aircraft) override;

    // "47:30:00N 008:15:00E": degrees, minutes, seconds truncated; 0 is south and west.
    static std::string positionText(double latitude, double longitude);
    // Pixel of a point and the point of a pixel, with the current centre and spans.
    void toPixel(double latitude, double longitude, double& px, double& py) const;
    void toMap(double px, double py, double& latitude, double& longitude) const;
    bool extentEmpty() const { return minLatitude > maxLatitude || minLongitude > maxLongitude; }
    // The flight screen of the application, null without one.
    VntFlightModule* flight() const;
    // Shows a window over the map in place of the current one, which goes at once.
    void showWindow(VntFlightWidget* newWindow);

    // Terrain extent (degrees); empty at construction.
    double minLatitude = 999, minLongitude = 999, maxLatitude = -999, maxLongitude = -999;
    double centreLatitude = 0, centreLongitude = 0; // degrees
    double latitudeSpan = 1, longitudeSpan = 1;     // degrees, the visible map
    std::string positionLine; // the cursor position, empty until the cursor has been over the map
    std::string infoLine; // the waypoint or airspace under the cursor
    BtkRefPtr<VntFlightWidget> window;
    BtkRefPtr<VntToolTip> toolTip;
    bool shadowsAltitudeDependent = false;
    bool measuring = false;
    int measureStartX = 0, measureStartY = 0, measureEndX = 0, measureEndY = 0; // px, y up
    bool panning = false;
    double panStartCentreLatitude = 0, panStartCentreLongitude = 0; // degrees
    double panStartCursorLatitude = 0, panStartCursorLongitude = 0; // degrees
    bool drawTask = true;
    bool follow = true;   // keep the viewed aircraft in view
    int trackWindow = 900; // s of track behind the other aircraft; 4 x for the viewed one
    bool screenshotRequested = false;
    BtkRefPtr<GngState> mapState;
    GgTerrainGroup* terrainGroup = nullptr;

    static constexpr double followMargin = 100;  // px from an edge
    static constexpr double wheelFactor = 1.2;
    static constexpr double panFraction = 0.1;   // of the span per arrow key
    static constexpr double staleSeconds = 20;   // a silent player leaves the map
    static constexpr float barHeight = 40;       // px x scale

private:
    // The toolkit widget behind the window, when it is one, for the events a flight
    // widget does not take.
    VntWidget* windowWidget() const;
    void drawMeasuring();
    void drawReadoutBar();
    void drawWaypointNames();
    void drawTaskOnMap(VntFlightModule& flight);
    void drawTaskLabel(double latitude, double longitude, const std::string& text);
    void drawAircraft(VntFlightModule& flight);
    void drawTrack(VntAircraft& aircraft, bool viewed);
    void updateReadout(int x, int y);
    // The replay keys: every replay, or the viewed aircraft only, by seconds.
    void moveReplays(double seconds, bool viewedOnly);
    void forceTurnPoint(VntFlightModule& flight);
    void openAircraftMenu(int toggleKey);
    // The standings menu or the task-progress plot, made by the flight screen's windows.
    BtkRefPtr<VntFlightWidget> createResultsWindow(bool plot, int toggleKey);
    // One row of the key table; false when no row matched.
    bool keyCommand(int code);
    void centreOnViewed();
    // Ratio of the longitude step to the latitude step of an area's grid.
    static double cellRatio(const GgTerrainGroup* group, double latitude, double longitude, bool firstArea);
};
