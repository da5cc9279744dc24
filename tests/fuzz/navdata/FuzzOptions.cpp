/*
 * Reads arbitrary bytes as an options file, then turns the options back into text.
 */
#include "navdata/VntOptions.h"

#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VntOptions options;
    options.read(fuzzInputFile(data, size));
    options.toText();
    return 0;
}
