// A head-pose datagram as any program on the machine may send it to the tracker port (six
// little-endian doubles): decoded as the UDP client does and taken by the head tracker as
// its next frame. Any bytes and sizes; NaN, infinities and huge values included.
#include "base/BtkLogger.h"
#include "devices/headtracker/VntTrackIR.h"
#include "devices/headtracker/VntUdpHeadPoseClient.h"

#include <cstdint>
#include <memory>

namespace {

// The UDP client's decoding, fed from the fuzzer instead of its socket.
struct DatagramClient : VntTrackIRClient
{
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
        made->init(nullptr);
        return made;
    }();
    client->bytes = data;
    client->size = long(size);
    tracker->update();
    return 0;
}
