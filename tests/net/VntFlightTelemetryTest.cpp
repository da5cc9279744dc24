// The binary telemetry record as the flight step sends it, over a socket on 127.0.0.1: its
// clock is milliseconds since midnight, so it wraps when the flight's clock passes one.
#include "UdpTestSupport.h"
#include "sim/FlightModuleFakes.h"

#include "aircraft/VntAircraft.h"
#include "navdata/VntOptions.h"
#include "net/services/VntFlightTelemetryLink.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Holds still: the record needs an aircraft, not its flight.
class ParkedAircraft : public VntAircraft
{
public:
    ParkedAircraft() : VntAircraft("vt-trainer") {}
    void update(double, VntFlightContext*) override {}
};

} // namespace

TEST(FlightTelemetry, BinaryClockWrapsAtMidnight)
{
    theOptions = VntOptions();
    theOptions.use_output_udp = true;
    theOptions.output_udp_rate = 10;
    theOptions.enable_sound = false;
    UdpReceiver receiver;
    FakeServices services;
    VntFlightModule flight(nullptr, &services);
    auto link = std::make_unique<VntFlightTelemetryLink>();
    ASSERT_TRUE(link->open("127.0.0.1", receiver.port()));
    link->protocol = 0; // the binary record
    flight.outputUdp = std::move(link);
    auto* player = new ParkedAircraft; // the flight screen deletes it
    player->latitude = 47.0;
    player->longitude = 8.0;
    flight.aircraftList.push_back(player);
    flight.playerAircraft = player;
    int64_t nowNs = 0;
    flight.simClock.setTimeSource([&nowNs] { return nowNs; });
    flight.setDateTime(6, 21, 23, 59, 59);
    flight.paused = false;

    std::vector<uint32_t> clocks;
    for (int i = 0; i < 20; ++i) {
        nowNs += 100000000; // frames of 0.1 s
        flight.step();
        std::string datagram;
        while (receiver.receive(datagram, 0)) {
            ASSERT_EQ(datagram.size(), 132u);
            uint32_t ms = 0;
            std::memcpy(&ms, datagram.data(), 4);
            clocks.push_back(ms);
        }
    }
    std::string datagram;
    while (receiver.receive(datagram, 200)) {
        uint32_t ms = 0;
        std::memcpy(&ms, datagram.data(), 4);
        clocks.push_back(ms);
    }
    ASSERT_GE(clocks.size(), 15u);
    size_t wraps = 0;
    for (size_t i = 0; i < clocks.size(); ++i) {
        EXPECT_LT(clocks[i], 86400000u) << i;
        if (i > 0 && clocks[i] < clocks[i - 1])
            ++wraps;
    }
    EXPECT_EQ(wraps, 1u);
    EXPECT_GE(clocks.front(), 86399000u);
    EXPECT_LT(clocks.back(), 1100u);
    EXPECT_GT(timeOfDayMs, 86400000u) << "the flight's own clock runs on";
    theOptions = VntOptions();
}
