// The IGC reader over arbitrary bytes, then the writer over what it read.
#include "aircraft/IGCLib.h"
#include "fuzz/navdata/FuzzInputFile.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = freopen("/dev/null", "w", stderr) != nullptr;
    (void)quiet;
    IGCLib igc;
    if (igc.readFile(fuzzInputFile(data, size))) {
        for (size_t i = 0; i < igc.fixes.size(); ++i)
            igc.getAltitude(i);
        igc.toText();
    }
    return 0;
}
