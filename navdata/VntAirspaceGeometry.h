// The shape of an airspace item (a circle or a polygon) with its own style. A colour with
// a negative red component or a negative width means "not set": the geometry then takes
// the style of its class at its first draw and keeps it.
#pragma once

#include "base/BtkObject.h"

class VntAirspace;
class VntAirspacePainter;

class VntAirspaceGeometry : public BtkObject
{
public:
    VntAirspaceGeometry();
    ~VntAirspaceGeometry() override;

    virtual bool contains(double latitude, double longitude) const = 0;
    virtual void draw(const VntAirspace& airspace, int classIndex, VntAirspacePainter& painter) = 0;

    void setLineColor(const float* rgba);
    void setFillColor(const float* rgba);

    float lineColor[4];
    float fillColor[4];
    int lineWidth = -1; // pixels

protected:
    // Chooses own or class line width and colour (keeping the class's), sets them and
    // returns whether the width was changed from 1.
    bool applyLineStyle(const VntAirspace& airspace, int classIndex, VntAirspacePainter& painter);
};
