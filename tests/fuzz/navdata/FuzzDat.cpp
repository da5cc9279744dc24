/*
 * Reads arbitrary bytes as a dat waypoint file, then sorts by distance from a fixed position.
 */
#include "navdata/VntWaypointList.h"

#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VntWaypointList list;
    list.readDat(fuzzInputFile(data, size));
    list.sortByDistance(47, 8);
    return 0;
}
