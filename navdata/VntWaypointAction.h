// Actions that a pilot (an AI or research pilot) runs on reaching a waypoint. A turn point
// of a situation's task carries them by reference; the scan area is the only kind so far.
#pragma once

#include "base/BtkObject.h"

class VntWaypointAction : public BtkObject
{
public:
    VntWaypointAction() = default;
    ~VntWaypointAction() override;
};

// An area to fly in parallel lines at the turn point ("scan" block of a situation file).
class VntWaypointActionScanArea : public VntWaypointAction
{
public:
    VntWaypointActionScanArea(double width, double length, double direction, double altitude, double speed,
                              int lines);
    ~VntWaypointActionScanArea() override;

    double width;     // m, across the lines
    double length;    // m, along a line
    double direction; // degrees, of the lines from true north
    double altitude;  // m
    double speed;     // m/s
    int lines;
};
