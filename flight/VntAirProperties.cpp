/*
 * Answers each air property from the flight's atmosphere when there is one, and otherwise from a
 * standard table at the same altitude.
 */
#include "flight/VntAirProperties.h"

#include "base/VntStdAtmosphere.h"
#include "weather/VntAtmosphere.h"

namespace {
// A lookup moves the table's cached segment, so each thread gets its own tables.
VntStdAtmosphere& standardAtmosphere()
{
    // Built at a thread's first lookup and kept until that thread ends.
    thread_local VntStdAtmosphere atmosphere;
    return atmosphere;
}
} // namespace

namespace Vnt {

double airDensityAt(VntAtmosphere* atmosphere, double altitudeM)
{
    return atmosphere ? atmosphere->getDensity(altitudeM) : standardAtmosphere().density.lookup(altitudeM);
}

double airPressureAt(VntAtmosphere* atmosphere, double altitudeM)
{
    return atmosphere ? atmosphere->getPressure(altitudeM) : standardAtmosphere().pressure.lookup(altitudeM);
}

double airTemperatureAt(VntAtmosphere* atmosphere, double altitudeM)
{
    return atmosphere ? atmosphere->getTemperature(altitudeM) : standardAtmosphere().temperature.lookup(altitudeM);
}

// Where the density is a quarter of the sea-level value this is 0.5, so indicated airspeed is half
// the true airspeed.
double airDensityRatioSqrtAt(VntAtmosphere* atmosphere, double altitudeM)
{
    return atmosphere ? atmosphere->getDensityRatioSqrt(altitudeM) : standardAtmosphere().densityRatioSqrt.lookup(altitudeM);
}

} // namespace Vnt
