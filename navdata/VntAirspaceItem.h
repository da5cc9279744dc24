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
    // NONE: the limit has no number; its text says it (by NOTAM, ask on a frequency).
    enum Reference { MSL = 0, AGL = 1, NONE = 2 };

    VntAirspaceItem() = default;
    ~VntAirspaceItem() override;

    void addGeometry(VntAirspaceGeometry* geometry);
    bool contains(double latitude, double longitude) const;
    void draw(const VntAirspace& airspace, VntAirspacePainter& painter);

    int classIndex = 0; // see VntAirspace::Class
    std::string name;
    std::string lowerText; // "AL" record as written
    std::string upperText; // "AH" record as written
    std::vector<BtkRefPtr<VntAirspaceGeometry>> geometries;
    float lowerAltitude = 0; // ft (metres converted; flight level 95 is 9500)
    float upperAltitude = 0;
    int lowerReference = MSL;
    int upperReference = MSL;
};
