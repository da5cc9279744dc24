// A polygonal airspace ("DP" records of an OpenAir file); points are kept as
// (longitude, latitude, 0) so that x and y match the map's frame.
#pragma once

#include "base/BtkPolygonSet.h"
#include "navdata/VntAirspaceGeometry.h"

class VntAirspacePolygon : public VntAirspaceGeometry
{
public:
    VntAirspacePolygon() = default;
    ~VntAirspacePolygon() override;

    void addPoint(size_t ring, double latitude, double longitude);
    bool contains(double latitude, double longitude) const override;
    void draw(const VntAirspace& airspace, int classIndex, VntAirspacePainter& painter) override;

    const BtkPolygonSet& polygonSet() const { return polygons_; }

private:
    BtkPolygonSet polygons_;
};
