// The aircraft's flight-log operations.
#include "aircraft/VntAircraft.h"

bool VntAircraft::writeFlightRecord()
{
    return false;
}
