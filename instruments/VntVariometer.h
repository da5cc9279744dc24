// The variometer: the aircraft's total-energy climb (its 1 s lagged value) in m/s or
// knots, limited to [-max_sink, max_lift], divided by the scale divisor, through the
// needle table.
#pragma once

#include "instruments/VntInstrument.h"
#include "instruments/VntNeedleTable.h"

#include <vector>

class VntVariometer : public VntInstrument
{
public:
    explicit VntVariometer(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const std::vector<double>& args, const std::vector<double>& vals, double lower, double upper);
    void update(double dt, VntFlightContext* flight) override;

    VntNeedleTable table;
    double shownValue = 0.0;  // display units, after limits and divisor
    double upperLimit = 5.0;  // max_lift
    double lowerLimit = -5.0; // -max_sink
    double scaleDivisor = 1.0;

private:
    BtkRefPtr<GngTransform> needle_;
};
