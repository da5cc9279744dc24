// The telemetry as the flight screen's step sends it, over a socket on 127.0.0.1: the
// binary record's clock, milliseconds since midnight that wrap when the flight's clock passes
// one; and the "condor" lines of a flying demo glider, with the altimeter's height over the
// field it was zeroed at, the netto climb of the air it flies through and the radio's
// frequency.
#include "UdpTestSupport.h"
#include "sim/FlightModuleFakes.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkGeodesy.h"
#include "engine/GngGL.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "net/services/VntFlightTelemetryLink.h"
#include "sim/DemoFlightSetting.h"
#include "sim/DemoSituation.h"
#include "sim/InstalledSimContext.h"
#include "sim/VntFlightModule.h"
#include "sim/VntFlightServices.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTelemetryOutput.h"
#include "support/GlTestContext.h"
#include "weather/VntAtmosphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int frameWidth = 320, frameHeight = 240;

// Holds still: the record needs an aircraft, not its flight.
class ParkedAircraft : public VntAircraft
{
public:
    ParkedAircraft() : VntAircraft("vt-trainer") {}
    void update(double, VntFlightContext*) override {}
};

// The null parts, and the telemetry link the simulator has.
struct TelemetryServices : VntFlightServices
{
    std::unique_ptr<VntTelemetryOutput> createTelemetryOutput() override
    {
        return std::make_unique<VntFlightTelemetryLink>();
    }
};

// "key=value\r\n" of one datagram; false for any other form.
bool readLine(const std::string& datagram, std::string& key, double& value)
{
    const size_t equals = datagram.find('=');
    if (equals == std::string::npos || datagram.size() < 2 || datagram.compare(datagram.size() - 2, 2, "\r\n") != 0)
        return false;
    key = datagram.substr(0, equals);
    char* end = nullptr;
    value = std::strtod(datagram.c_str() + equals + 1, &end);
    return end && *end == '\r';
}

class CondorTelemetry : public testing::Test
{
protected:
    static void SetUpTestSuite() { GlTestContext::ensureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        GngGL::initExtensions();
        theOptions.use_output_udp = true;
        theOptions.output_udp_address = "127.0.0.1";
        theOptions.output_udp_port = receiver.port();
        theOptions.output_udp_protocol = "condor";
        theOptions.output_udp_rate = 10;
    }
    void TearDown() override { flight.reset(); }

    GlTestContext gl;
    DemoFlightSetting setting{frameWidth, frameHeight};
    UdpReceiver receiver;
    TelemetryServices services;
    std::unique_ptr<VntFlightModule> flight;
};

// Zeroed at the demo airfield (the default altimeter setting), the radio on 123.450 MHz,
// gliding through a thermal: each update's values against the aircraft after that step.
TEST_F(CondorTelemetry, LinesCarryTheAltimeterNettoAndRadioOfTheFlyingGlider)
{
    InstalledSimContext clock;
    VntSituation situation = demoGliderSituation();
    situation.max_num_thermals = 0;
    flight = std::make_unique<VntFlightModule>(nullptr, &services);
    int64_t now = 1'000'000'000;
    flight->simClock.setTimeSource([&now] { return now; });
    ASSERT_TRUE(startDemoFlight(*flight, situation, frameWidth, frameHeight));
    VntAirport field;
    field.lat = situation.latitude;
    field.lon = situation.longitude;
    ASSERT_TRUE(flight->initAirport(field));
    VntAircraft& glider = *flight->playerAircraft;
    const double fieldElevation = glider.airfieldElevation;
    ASSERT_GT(fieldElevation, 100.0) << "the demo valley lies well above the sea";
    // A thermal 300 m ahead, on the glider's track, well into its life.
    double lat = 0, lon = 0;
    destinationPoint(glider.latitude, glider.longitude, situation.yaw, 300.0, lat, lon);
    const double born = 13 * 3600.0 - 6000.0; // s of the day
    ASSERT_NE(flight->atmosphere->addThermal(lat, lon, fieldElevation + 5.0, 1500.0, 200.0, 3.0, 0.0, 20000.0, born),
              nullptr);
    flight->setCommChannel(218); // (123.450 - 118) x 40
    flight->setPaused(false);

    std::set<double> nettos;
    std::set<double> frequencies;
    int altitudes = 0;
    for (int i = 0; i < 150; ++i) { // 15 s in frames of 0.1 s
        now += 100'000'000;
        flight->step();
        std::string datagram, key;
        double value = 0;
        while (receiver.receive(datagram, 0)) {
            ASSERT_TRUE(readLine(datagram, key, value)) << datagram;
            if (key == "altitude") {
                EXPECT_NEAR(value, glider.altitude - fieldElevation, 0.01) << "step " << i;
                ++altitudes;
            } else if (key == "nettovario") {
                EXPECT_NEAR(value, glider.airmassVerticalSpeed, 0.001) << "step " << i;
                nettos.insert(value);
            } else if (key == "radiofrequency") {
                frequencies.insert(value);
            }
        }
    }
    EXPECT_GE(altitudes, 140) << "one update a frame at 10 Hz";
    EXPECT_GT(*nettos.rbegin(), 0.5) << "the thermal's climb, m/s";
    EXPECT_GT(nettos.size(), 20u) << "the netto moves through the thermal";
    EXPECT_EQ(frequencies, std::set<double>{123.45});
}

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

} // namespace
