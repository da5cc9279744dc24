// Writes the seeds of the LAN discovery harness with the reply's own writer.
#include "net/protocol/VntNetScan.h"

#include "fuzz/FuzzCorpusMaker.h"

namespace {

void writeReply(const std::string& path, const VntNetScanReply& reply)
{
    VntNetMessage message;
    writeScanReply(message, reply);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(message.data()), std::streamsize(message.size()));
}

} // namespace

int main(int argc, char** argv)
{
    return runCorpusMaker(argc, argv, [](const std::string& folder) {
        writeReply(folder + "/demo.bin", {"Demo Server", "127.0.0.1", "demo", 32000, 3, 32, 112});
        writeReply(folder + "/empty.bin", {"", "", "", 0, 0, 0, 0});
        return true;
    });
}
