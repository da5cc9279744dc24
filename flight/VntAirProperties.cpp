#include "flight/VntAirProperties.h"

#include "base/VntStdAtmosphere.h"

namespace {
// A lookup moves the table's cached segment, so each thread gets its own tables.
VntStdAtmosphere& standardAtmosphere()
{
    thread_local VntStdAtmosphere atmosphere;
    return atmosphere;
}
} // namespace

namespace Vnt {

double airDensityAt(VntAtmosphere*, double altitudeM)
{
    return standardAtmosphere().density.lookup(altitudeM);
}

double airPressureAt(VntAtmosphere*, double altitudeM)
{
    return standardAtmosphere().pressure.lookup(altitudeM);
}

double airTemperatureAt(VntAtmosphere*, double altitudeM)
{
    return standardAtmosphere().temperature.lookup(altitudeM);
}

double airDensityRatioSqrtAt(VntAtmosphere*, double altitudeM)
{
    return standardAtmosphere().densityRatioSqrt.lookup(altitudeM);
}

} // namespace Vnt
