// The tracking client's reply decoders over arbitrary bytes: the first byte picks the
// tag-pair parser, the gzip inflater (with a small text cap) or a fix line handed to a
// client with two registered aircraft. Warnings on standard error are expected.
#include "aircraft/VntTrackingAircraft.h"
#include "net/tracking/VntTrackingReply.h"
#include "net/tracking/VntVPosClient.h"

#include <cstdint>
#include <string>

namespace {

struct Fixture
{
    Fixture()
    {
        client.queryDate = "20261217";
        one.trackerId = "T1";
        two.trackerId = "T2";
        client.addAircraft(&one);
        client.addAircraft(&two);
    }
    VntVPosClient client;
    VntTrackingAircraft one{"vt-trainer"}, two{"vt-trainer"};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture& fixture = *new Fixture; // never destroyed: it would outlive the log
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        std::vector<VntTagPair> pairs;
        parseTagPairs(rest, pairs);
        break;
    }
    case 1: {
        std::string text;
        inflateGzip(rest, text, 1 << 20);
        break;
    }
    default:
        fixture.client.handleFixLine(rest);
        break;
    }
    return 0;
}
