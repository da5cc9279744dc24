/*
 * Keeps a shape's own colours and line width, and fills in the unset ones from its airspace class
 * when the shape is drawn.
 */
#include "navdata/VntAirspaceGeometry.h"

#include "navdata/VntAirspace.h"
#include "navdata/VntAirspacePainter.h"

#include <cstring>

namespace {
const float unset[4] = {-1, -1, -1, 1};
}

VntAirspaceGeometry::VntAirspaceGeometry()
{
    memcpy(lineColor, unset, sizeof lineColor);
    memcpy(fillColor, unset, sizeof fillColor);
}

VntAirspaceGeometry::~VntAirspaceGeometry() = default;

void VntAirspaceGeometry::setLineColor(const float* rgba)
{
    // Copies four floats, so rgba must point to at least that many.
    memcpy(lineColor, rgba, sizeof lineColor);
}

void VntAirspaceGeometry::setFillColor(const float* rgba)
{
    memcpy(fillColor, rgba, sizeof fillColor);
}

bool VntAirspaceGeometry::applyLineStyle(const VntAirspace& airspace, int classIndex, VntAirspacePainter& painter)
{
    const VntAirspaceClass& style = airspace.classStyle(classIndex);
    if (lineWidth < 0)
        lineWidth = style.lineWidth;
    // Width 0 leaves the painter's width as it is and returns false, so the caller has nothing to
    // reset.
    bool widened = lineWidth > 0;
    if (widened)
        painter.setLineWidth(static_cast<float>(lineWidth));
    if (lineColor[0] < 0)
        setLineColor(style.lineColor);
    painter.setColor(lineColor);
    return widened;
}
