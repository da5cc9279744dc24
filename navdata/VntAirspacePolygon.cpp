/*
 * Stores rings of points in the map's frame and answers lookups and drawing from them.
 */
#include "navdata/VntAirspacePolygon.h"

#include "navdata/VntAirspacePainter.h"

VntAirspacePolygon::~VntAirspacePolygon() = default;

void VntAirspacePolygon::addPoint(size_t ring, double latitude, double longitude)
{
    // The order swaps here: latitude comes first in the arguments, but longitude is x.
    polygons_.addPoint(ring, BtkVec3d(longitude, latitude, 0));
}

bool VntAirspacePolygon::contains(double latitude, double longitude) const
{
    return polygons_.contains(longitude, latitude);
}

void VntAirspacePolygon::draw(const VntAirspace& airspace, int classIndex, VntAirspacePainter& painter)
{
    bool widened = applyLineStyle(airspace, classIndex, painter);
    // Outline only, whatever the class's fill setting; each ring is closed as its own loop.
    for (const auto& ring : polygons_.polygons())
        painter.drawLineLoop(ring);
    if (widened)
        painter.setLineWidth(1.0f);
}
