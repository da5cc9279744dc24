// Standard-atmosphere curves for code that has no weather at hand: the replayed aircraft
// turns its true airspeed into an indicated one with the density-ratio root. The curves are
// the ones the flight's atmosphere tabulates, without its logarithm table.
#pragma once

#include "base/VntInterpTable.h"

class VntStdAtmosphere
{
public:
    VntStdAtmosphere();
    ~VntStdAtmosphere() = default;

    // sqrt(rho / rho0) at the altitude (m), clamped at the table ends.
    double getSqrtDensityRatio(double altitude) { return densityRatioSqrt.lookup(altitude); }

    VntInterpTable temperature;      // degC by altitude (m)
    VntInterpTable pressure;         // Pa by altitude (m)
    VntInterpTable density;          // kg/m^3 by altitude (m)
    VntInterpTable viscosity;        // Pa s by altitude (m), Sutherland's law
    VntInterpTable densityRatioSqrt; // sqrt(rho / rho0) by altitude (m)
};
