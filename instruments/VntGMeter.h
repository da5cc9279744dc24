// The G-meter: the lagged load factor on the current needle, and the largest and
// smallest since the last reset on the two memory needles; a click resets the memories.
#pragma once

#include "base/VntLowPass.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntNeedleTable.h"

#include <vector>

class VntGMeter : public VntInstrument
{
public:
    explicit VntGMeter(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const std::vector<double>& args, const std::vector<double>& vals, double minimum,
                    double maximum);
    void update(double dt, VntFlightContext* flight) override;
    void mousePress(int x, int y, int buttons, GngNode* hit) override;

    VntLowPass loadLag;         // g, 0.5 s
    VntNeedleTable table;
    double minimumMemory = 1.0; // g
    double maximumMemory = 1.0;
    double lowerLimit = -5.0;
    double upperLimit = 5.0;

private:
    BtkRefPtr<GngTransform> current_, minimum_, maximum_;
};
