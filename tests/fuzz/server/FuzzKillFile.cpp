// The server's kill file, "<servers>/<name>.kill", as the launcher (or anyone who can write
// the user folder) leaves it: any bytes. The main loop's tick finds and reads it.
#include "fuzz/FuzzUserFolder.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "server/VntServer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static VntServer* server = [] {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        Btk::userDir = fuzzFolder().path();
        auto* made = new VntServer; // lives until the process ends
        made->serverName = "fuzz";
        made->tickClock = [] { return 0.0; };
        made->exitProcess = [](int) {};
        return made;
    }();
    writeFuzzFile("servers/fuzz.kill", data, size);
    server->shutdownCountdown = -9999;
    server->killFileCountdown = -1; // due now
    server->tick(0);
    return 0;
}
