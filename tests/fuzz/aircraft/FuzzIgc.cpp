// The IGC reader over arbitrary bytes, then the writer over what it read.
#include "aircraft/IGCLib.h"
#include "fuzz/navdata/FuzzInputFile.h"

#include <iostream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::cerr.setstate(std::ios::failbit); // the reader's diagnostics, not the fuzzer's
    IGCLib igc;
    if (igc.readFile(fuzzInputFile(data, size))) {
        for (size_t i = 0; i < igc.fixes.size(); ++i)
            igc.getAltitude(i);
        igc.toText();
    }
    return 0;
}
