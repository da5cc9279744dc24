// The overview camera: looks down on a ground point (the pivot) that follows the viewed
// aircraft until the user drags it. Left drag pans the pivot so that the ground under the
// cursor follows the mouse, right drag turns and tilts the view, the wheel zooms in steps
// of a tenth of the distance. Entering hides clouds, fog and the lens flare and shows the
// task marks, labels and ribbons; leaving restores what was shown before.
#pragma once

#include "sim/VntGeoCamera.h"

#include <vector>

class VntFlightModule;
struct GgRayHit;

class VntOverviewCamera : public VntGeoCamera
{
public:
    VntOverviewCamera() : VntGeoCamera(Overview) {}

    void enter(double latitude, double longitude, double altitude, double distance, VntFlightModule& flight);
    void leave(VntFlightModule& flight);
    void follow(VntFlightModule& flight);
    // Window pixels, y from the bottom; buttons 1 left, 2 middle, 4 right.
    void mousePress(int x, int y, int pressedButtons);
    void mouseDrag(int x, int y);
    void mouseRelease(int x, int y, int releasedButtons);
    void wheel(int delta);
    void setViewport(int w, int h);
    void updateEye();

    // The pivot from the nearest hit in front of the ray; false when there is none.
    static bool nearestHit(const std::vector<GgRayHit>& hits, BtkVec3d& point);

    static constexpr double skyDistance = 19000.0; // m: farther out the sky dome and sun go

    bool rotating = false, panning = false, following = false;
    bool savedTaskDisplay = false, savedRibbons = false;
    int savedLabelMode = 0;
    double eyeLatitude = 0, eyeLongitude = 0; // degrees, the ground point below the eye
    double eyeHeight = 0;                     // m above the pivot
    float pixelScale = 0;                     // m per pixel per m of distance
    double panStartLatitude = 0, panStartLongitude = 0;
    int panStartX = 0, panStartY = 0, rotateStartX = 0, rotateStartY = 0;
    double rotateStartHeading = 0, rotateStartPitch = 0;
    int viewportWidth = 1, viewportHeight = 1;

private:
    // Terrain elevation at a point; false where there is none.
    bool terrainHeight(double lat, double lon, double& height);
    void updatePixelScale();

    VntFlightModule* flight_ = nullptr; // set on entry
};
