// Where the airspace draws itself: the few drawing calls of the map, in its frame of
// x = longitude and y = latitude (degrees). The GL form is VntAirspaceGLPainter (the
// vt_navdata_draw library); tests and other front ends give their own.
#pragma once

#include "base/BtkVec3d.h"

#include <vector>

class VntAirspacePainter
{
public:
    virtual ~VntAirspacePainter() = default;

    virtual void setColor(const float* rgba) = 0;
    virtual void setLineWidth(float widthPixels) = 0;
    // Around (x, y) with radii rx, ry, through `points` points.
    virtual void drawFilledEllipse(double x, double y, double rx, double ry, int points) = 0;
    virtual void drawEllipse(double x, double y, double rx, double ry, int points) = 0;
    // A closed line through (x, y) of the points.
    virtual void drawLineLoop(const std::vector<BtkVec3d>& points) = 0;
};
