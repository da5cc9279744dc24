// The free-flight camera: flies over the globe by itself under mouse control. A left drag
// commands a turn rate and pitch, a right drag the throttle; the speed grows with height
// so that the whole scenery can be crossed.
#pragma once

#include "sim/VntGeoCamera.h"

#include <memory>

class VntTask;
class VntTerrainSurface;

class VntFreeFlightCamera : public VntGeoCamera
{
public:
    VntFreeFlightCamera() : VntGeoCamera(FreeFlight) {}

    // x, y as fractions of the window width and height, y from the top; buttons 1 left, 4 right.
    void mousePress(int pressedButtons, double x, double y);
    void mouseDrag(double x, double y);
    void mouseRelease(double x, double y);
    void stop();
    // One rendered frame of realDt real seconds; terrain may be null.
    void update(double realDt, VntTerrainSurface* terrain);
    void updateAttitude();

    std::shared_ptr<VntTask> task; // the viewed aircraft's task when the view was entered
    double flightHeading = 0, flightPitch = 0, bank = 0; // degrees
    double pressX = 0, lastY = 0;
    double speed = 0;           // m/s along the viewing direction
    double throttle = 0;        // -1 .. 1
    double turnRateCommand = 0; // degrees per second
    double maxBank = 60;        // degrees
    double groundHeight = 0;    // m, terrain below the camera
    int buttons = 0;
    GngMatrixd attitude; // north-east-down at the camera to camera axes
};
