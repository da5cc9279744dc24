/*
 * Reads arbitrary bytes as a situation file through the shared temporary file.
 */
#include "navdata/VntSituation.h"

#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VntSituation situation;
    situation.read(fuzzInputFile(data, size));
    return 0;
}
