/*
 * Tests points against a circle by great-circle distance, and draws it as an ellipse in degrees
 * with the outline over the fill.
 */
#include "navdata/VntAirspaceCircle.h"

#include "navdata/VntAirspace.h"
#include "navdata/VntAirspacePainter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double degToRad = M_PI / 180.0;
constexpr double metresPerDegree = 111195.0;
constexpr double earthRadius = 6378000.0; // m
constexpr int ellipsePoints = 36;
} // namespace

VntAirspaceCircle::~VntAirspaceCircle() = default;

bool VntAirspaceCircle::contains(double latitude, double longitude) const
{
    double phi1 = latitude * degToRad, lambda1 = longitude * degToRad;
    double phi2 = centerLat * degToRad, lambda2 = centerLon * degToRad;
    // Cosine of the central angle. Rounding can push it past 1 for a point at the centre, where
    // acos would give NaN, hence the check below.
    double c = std::cos(lambda1 - lambda2) * std::cos(phi2) * std::cos(phi1) + std::sin(phi2) * std::sin(phi1);
    if (c >= 1.0)
        return radius > 0;
    double distance = std::acos(std::max(c, -1.0)) / degToRad * metresPerDegree;
    return distance < radius;
}

void VntAirspaceCircle::draw(const VntAirspace& airspace, int classIndex, VntAirspacePainter& painter)
{
    double radiusLat = radius * 360.0 / (2 * M_PI * earthRadius);
    // A degree of longitude shrinks with the cosine of the latitude, so at 60 degrees the ellipse
    // is twice as wide as it is high.
    double radiusLon = radiusLat / std::cos(centerLat * degToRad);
    const VntAirspaceClass& style = airspace.classStyle(classIndex);
    if (style.fill) {
        if (fillColor[0] < 0)
            setFillColor(style.fillColor);
        painter.setColor(fillColor);
        painter.drawFilledEllipse(centerLon, centerLat, radiusLon, radiusLat, ellipsePoints);
    }
    bool widened = applyLineStyle(airspace, classIndex, painter);
    painter.drawEllipse(centerLon, centerLat, radiusLon, radiusLat, ellipsePoints);
    // Puts the width back to 1, so that it does not carry over to whatever is drawn next.
    if (widened)
        painter.setLineWidth(1.0f);
}
