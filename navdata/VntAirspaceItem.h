// One airspace (a control zone, a restricted or danger area ...) with its class, name,
// vertical limits as the file writes them and as numbers, and its geometries.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "navdata/VntAirspaceGeometry.h"

#include <string>
#include <vector>

class VntAirspacePainter;

class VntAirspaceItem : public BtkObject
{
public:
    enum Reference { MSL = 0, AGL = 1 };

    VntAirspaceItem() = default;
    ~VntAirspaceItem() override;

    void addGeometry(VntAirspaceGeometry* geometry);
    bool contains(double latitude, double longitude) const;
    void draw(const VntAirspace& airspace, VntAirspacePainter& painter);

    int classIndex = 0; // 0 to 13, see VntAirspace
    std::string name;
    std::string lowerText; // "AL" record as written
    std::string upperText; // "AH" record as written
    std::vector<BtkRefPtr<VntAirspaceGeometry>> geometries;
    float lowerAltitude = 0; // m or ft as written; flight levels in hundreds of ft
    float upperAltitude = 0;
    int lowerReference = MSL;
    int upperReference = MSL;
};
