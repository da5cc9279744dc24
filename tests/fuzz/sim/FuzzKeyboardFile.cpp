// "keyboard.dat" of the user folder, as the simulator reads it at start: any bytes, also
// includes, long lines and numbers beyond an int, and the bindings it gives are used.
#include "fuzz/FuzzUserFolder.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "sim/VntKeyboardMap.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        Btk::userDir = fuzzFolder().path();
        Btk::dataDir = fuzzFolder().file("data");
        return true;
    }();
    (void)quiet;
    writeFuzzFile("keyboard.dat", data, size);
    VntKeyboardMap map;
    if (map.read("keyboard.dat")) {
        for (int command = 0; command < VntKeyboardMap::commandCount; ++command)
            (void)map.key(VntKeyboardMap::Command(command));
    }
    return 0;
}
