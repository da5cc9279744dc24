// A LAN discovery reply as a launcher receives it from any host of the network: any bytes.
#include "base/BtkLogger.h"
#include "net/protocol/VntNetScan.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        return true;
    }();
    (void)quiet;
    VntNetMessage message(data, size);
    message.rewind();
    VntNetScanReply reply;
    if (readScanReply(message, reply)) {
        VntNetMessage again;
        writeScanReply(again, reply); // what the list shows goes back out unchanged
    }
    return 0;
}
