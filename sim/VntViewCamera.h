// One view camera of the flight screen: the viewing direction (heading, pitch), how far
// the eye stands behind the pivot, the inside view's field of view, and the rotation and
// distance matrices the render composes into the view transform. Matrices map local
// north-east-down axes (or the aircraft's body axes in the inside and fixed views) to the
// camera's axes: x forward, y right, z down.
#pragma once

#include "base/VntTerrainSurface.h"
#include "engine/GngMatrixd.h"

class VntViewCamera
{
public:
    // Internal modes.
    enum Mode { Inside = 0, Spot = 1, Flyby = 2, FreeFlight = 3, Fixed = 4, Chase = 5, Overview = 7 };

    explicit VntViewCamera(int cameraMode = Inside);

    void panLeft(double degrees);
    void panRight(double degrees);
    void pitchDown(double degrees);
    void pitchUp(double degrees);
    void setHeading(double degrees);
    void setPitch(double degrees);
    void setOrientation(double headingDegrees, double pitchDegrees);
    // Inside: the pan limits of the options; other modes wrap once into -180 .. 180.
    void clampHeading();
    // Inside: the pan limits of the options; other modes -90 .. 90.
    void clampPitch();
    void updateRotation();
    void applyDistance();
    // Outside views move the eye by x m; the inside view takes one 10 degree field-of-view
    // step per press (zoomLatch), between 10 and 80 degrees.
    void zoomIn(double x);
    void zoomOut(double x);

    double heading = 0;           // degrees
    double pitch = 0;             // degrees, positive up
    double distance = 0;          // m behind the pivot along the viewing axis
    double initialDistance = 10;  // m
    double fieldOfView = 50;      // degrees, vertical, inside view only
    double fovStep = 10;          // degrees
    double latitude = -9999, longitude = -9999, altitude = 0; // own position when placed
    int mode = Inside;
    bool zoomLatch = false;
    bool padlock = false;
    GngMatrixd rotation;
    GngMatrixd distanceMatrix;
    VntSurfaceQuery surfaceQuery;
};
