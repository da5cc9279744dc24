// The airspeed indicator: indicated airspeed in km/h or knots, falling away at large
// angles of attack and sideslip, limited to the section's range, through the needle table.
#pragma once

#include "instruments/VntInstrument.h"
#include "instruments/VntNeedleTable.h"

#include <vector>

class VntAirspeedInd : public VntInstrument
{
public:
    explicit VntAirspeedInd(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const std::vector<double>& args, const std::vector<double>& vals, double minSpeed,
                    double maxSpeed);
    void update(double dt, VntFlightContext* flight) override;

    VntNeedleTable table;
    double maximumSpeed = 250.0; // display units
    double minimumSpeed = 0.0;

private:
    BtkRefPtr<GngTransform> needle_;
};
