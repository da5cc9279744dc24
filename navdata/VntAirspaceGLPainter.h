// Draws the airspace into the current context in the map's frame (x = longitude,
// y = latitude): colours through the current GngStateManager, circles with the engine's
// 2D helpers. Lives in vt_navdata_draw, apart from the GL-free
// navigation library that the server links.
#pragma once

#include "navdata/VntAirspacePainter.h"

class VntAirspaceGLPainter : public VntAirspacePainter
{
public:
    void setColor(const float* rgba) override;
    void setLineWidth(float widthPixels) override;
    void drawFilledEllipse(double x, double y, double rx, double ry, int points) override;
    void drawEllipse(double x, double y, double rx, double ry, int points) override;
    void drawLineLoop(const std::vector<BtkVec3d>& points) override;
};

