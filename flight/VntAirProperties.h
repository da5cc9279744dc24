// How the engines and the linear aero model ask the flight's atmosphere for the air's
// density, pressure and temperature at an altitude: VntAtmosphere::getDensity, getPressure,
// getTemperature and getDensityRatioSqrt. Without an atmosphere (parts tested alone) they
// answer the standard atmosphere those tabulate.
#pragma once

class VntAtmosphere;

namespace Vnt {

double airDensityAt(VntAtmosphere* atmosphere, double altitudeM);     // kg/m^3
double airPressureAt(VntAtmosphere* atmosphere, double altitudeM);    // Pa
double airTemperatureAt(VntAtmosphere* atmosphere, double altitudeM); // degC
// sqrt(density / sea-level density): true to indicated airspeed.
double airDensityRatioSqrtAt(VntAtmosphere* atmosphere, double altitudeM);

} // namespace Vnt
