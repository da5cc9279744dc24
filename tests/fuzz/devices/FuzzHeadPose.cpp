// A head-pose datagram as any program on the machine may send it to the tracker port (six
// little-endian doubles): decoded as the UDP client does and taken by the head tracker as
// its next frame. Any bytes and sizes; NaN, infinities and huge values included.
#include "base/BtkLogger.h"
#include "devices/headtracker/VntTrackIR.h"
#include "devices/headtracker/VntUdpHeadPoseClient.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The UDP client's decoding, fed from the fuzzer instead of its socket; it starts as the
// UDP client does, so that the tracker takes its frames.
struct DatagramClient : VntTrackIRClient
{
    int registerWindowHandle(void*) override { return 0; }
    int queryVersion(uint16_t& version) override { return version = 0x0500, 0; }
    int requestData(uint16_t) override { return 0; }
    int registerProgramProfileID(uint16_t) override { return 0; }
    int stopCursor() override { return 0; }
    int startDataTransmission() override { return 0; }
    int getData(VntTrackIRData& data) override
    {
        VntTrackIRData pose;
        if (VntUdpHeadPoseClient::decode(bytes, size, pose)) {
            pose.frameSignature = uint16_t(++frames);
            latest = pose;
        }
        data = latest;
        return 0;
    }
    const unsigned char* bytes = nullptr;
    long size = 0;
    int frames = 0;
    VntTrackIRData latest;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DatagramClient* client = nullptr;
    static VntTrackIR* tracker = [] {
        BtkLogger::instance().open("/dev/null", LOG_FATAL, false);
        auto owned = std::make_unique<DatagramClient>();
        client = owned.get();
        auto* made = new VntTrackIR(std::move(owned)); // lives until the process ends
        if (!made->init(nullptr))
            abort(); // the harness would reach no datagram
        return made;
    }();
    client->bytes = data;
    client->size = long(size);
    tracker->update();
    return 0;
}
