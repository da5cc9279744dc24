// The turn-and-slip indicator: the ball follows the lateral share of the total force
// through a 1 s lag, the needle the rate of turn through a 0.5 s lag, full deflection
// being a full circle in turn_seconds.
#pragma once

#include "base/VntLowPass.h"
#include "engine/GngLinearControl.h"
#include "instruments/VntInstrument.h"

class VntTurnSlipIndicator : public VntInstrument
{
public:
    explicit VntTurnSlipIndicator(GngScene* scene);

    bool initialize(const std::string& path, const float pos[3], double width, double height, double turnSeconds,
                    double ballScale);
    void update(double dt, VntFlightContext* flight) override;

    double turnSeconds = 60.0; // s for a full circle at full deflection
    double ballScale = 2.0;
    VntLowPass turnRateLag; // 0.5 s
    VntLowPass ballLag;     // 1 s

private:
    BtkRefPtr<GngLinearControl> ball_, needle_;
};
