// How the engines and the linear aero model ask the flight's atmosphere for the air's
// density, pressure and temperature at an altitude. Stand-in until the atmosphere library
// lands, when these call VntAtmosphere::getDensity, getPressure and getTemperature; until
// then they answer the standard atmosphere those tabulate.
#pragma once

class VntAtmosphere;

namespace Vnt {

double airDensityAt(VntAtmosphere* atmosphere, double altitudeM);     // kg/m^3
double airPressureAt(VntAtmosphere* atmosphere, double altitudeM);    // Pa
double airTemperatureAt(VntAtmosphere* atmosphere, double altitudeM); // degC

} // namespace Vnt
