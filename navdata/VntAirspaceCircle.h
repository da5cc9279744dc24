// A circular airspace ("DC" record of an OpenAir file around the last "V X=" centre).
#pragma once

#include "navdata/VntAirspaceGeometry.h"

class VntAirspaceCircle : public VntAirspaceGeometry
{
public:
    VntAirspaceCircle() = default;
    ~VntAirspaceCircle() override;

    bool contains(double latitude, double longitude) const override;
    void draw(const VntAirspace& airspace, int classIndex, VntAirspacePainter& painter) override;

    double centerLat = 0; // degrees
    double centerLon = 0; // degrees
    double radius = 0;    // m
};
