/*
 * Reads arbitrary bytes as a cup waypoint file, then sorts the list by name.
 */
#include "navdata/VntWaypointList.h"

#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VntWaypointList list;
    list.readCup(fuzzInputFile(data, size));
    list.sortByName();
    return 0;
}
