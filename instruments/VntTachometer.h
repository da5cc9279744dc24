// The tachometer: the engine's shaft speed in rpm, limited to the section's range,
// through the needle table; still without an engine.
#pragma once

#include "instruments/VntInstrument.h"
#include "instruments/VntNeedleTable.h"

#include <vector>

class VntTachometer : public VntInstrument
{
public:
    explicit VntTachometer(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const std::vector<double>& args, const std::vector<double>& vals, double minRpm, double maxRpm);
    void update(double dt, VntFlightContext* flight) override;

    VntNeedleTable table;
    double maximumRpm = 250.0;
    double minimumRpm = 0.0;

private:
    BtkRefPtr<GngTransform> needle_;
};
