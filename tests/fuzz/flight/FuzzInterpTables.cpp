// The interpolation table readers over hostile input, in both forms and both dimensions;
// whatever they accept must then look up without reading out of bounds.
#include "base/VntInterpTable.h"
#include "base/VntInterpTable2D.h"

#include "base/BtkLogger.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double probes[] = {-1e300, -1.0, 0.0, 0.5, 3.0, 1e300};

    VntInterpTable table;
    std::istringstream textIn(text);
    if (table.read(textIn, "fuzz"))
        for (double x : probes)
            table.lookup(x);
    VntInterpTable2D family;
    std::istringstream familyIn(text);
    if (family.read(familyIn, "fuzz"))
        for (double a : probes)
            family.lookup(a, a);

    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file) {
        VntInterpTable binary;
        binary.readBinary(file, "fuzz");
        for (double x : probes)
            binary.lookup(x); // accepted or not, the table stays consistent
        std::rewind(file);
        VntInterpTable2D binaryFamily;
        binaryFamily.readBinary(file, "fuzz");
        for (double a : probes)
            binaryFamily.lookup(a, a);
        std::fclose(file);
    }
    return 0;
}
