/*
 * Defines the waypoint actions' destructors out of line and the scan area's constructor, which
 * stores its six arguments as given.
 */
#include "navdata/VntWaypointAction.h"

VntWaypointAction::~VntWaypointAction() = default;

VntWaypointActionScanArea::VntWaypointActionScanArea(double width_, double length_, double direction_,
                                                     double altitude_, double speed_, int lines_)
    : width(width_), length(length_), direction(direction_), altitude(altitude_), speed(speed_), lines(lines_)
{
}

VntWaypointActionScanArea::~VntWaypointActionScanArea() = default;
