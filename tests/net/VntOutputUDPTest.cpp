/*
 * Checks the UDP output of simulator telemetry in three formats: a fixed binary record, a
 * semicolon-separated text line, and a series of key=value datagrams. The static formatters are
 * compared with hand-computed values, while the sending tests open an output towards a local
 * receiver, set the protocol, call update and read the datagrams back in order. The key=value
 * format runs some values through filters kept in the output object, so two calls are needed
 * before elapsed time has an effect, and a fresh object starts the filters again.
 */
#include "net/links/VntOutputUDP.h"

#include "flight/VntAircraftBase.h"

#include "support/LogCapture.h"
#include "UdpTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// A fixed state whose every field differs, so a field at the wrong offset shows.
VntTelemetrySample fixedSample()
{
    VntTelemetrySample s;
    s.clockMs = 37815250;
    s.latitude = 47.5;
    s.longitude = -8.25;
    s.altitude = 1500.0;
    s.terrainElevation = 500.0;
    s.altimeterReference = 420.0;
    s.roll = 0.2;
    s.pitch = -0.05;
    // In radians, so it comes out as 85.94 degrees, while compassHeading is already in degrees.
    // The two are close but distinct, so a swap of "yaw" and "hdg" is caught.
    s.heading = 1.5;
    s.compassHeading = 86.0;
    s.turnRate = 3.5;
    s.bodyRates = {0.01, -0.02, 0.03};
    s.bodyVelocity = {30.0, 1.0, -0.5};
    s.airVelocity = {31.0, 0.5, 0.25};
    s.bodyAcceleration = {0.1, -0.2, -9.9};
    s.specificForce = {0.0, 1.0, -9.75};
    s.loadFactor = {0.0, 0.1, -1.25};
    s.airspeed = 31.5;
    s.alpha = 0.08;
    s.beta = -0.02;
    s.vario = 1.75;
    s.nettoVario = 2.5;
    s.averageVario = 1.25;
    s.climbRate = 1.5;
    s.attitude = {0.1, 0.2, 0.3, 0.9};
    s.radioChannel = 120;
    s.pressure = 84556.0;
    s.density = 1.0581;
    s.temperature = 5.25;
    return s;
}

// Reads a T from any offset. The bytes are copied rather than the pointer cast because record
// fields need not be aligned: the first double sits at offset 4.
template <typename T>
T readLittle(const uint8_t* bytes)
{
    uint8_t ordered[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        ordered[i] = bytes[i]; // the tests run on little-endian hosts
    T value;
    std::memcpy(&value, ordered, sizeof(T));
    return value;
}

// Splits "a=1;b=2;" into a map. Items without '=' are skipped and a repeated key keeps its last
// value, so the map's size counts distinct keys. A separator at the very end adds no item.
std::map<std::string, std::string> keyValues(const std::string& text, char separator)
{
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, separator)) {
        auto equals = item.find('=');
        if (equals != std::string::npos)
            values[item.substr(0, equals)] = item.substr(equals + 1);
    }
    return values;
}

} // namespace

TEST(OutputUDP, BinaryRecordHoldsEachFieldAtItsOffset)
{
    const auto record = VntOutputUDP::binaryRecord(fixedSample());
    ASSERT_EQ(record.size(), 132u);
    const uint8_t* r = record.data();
    EXPECT_EQ(readLittle<uint32_t>(r), 37815250u);
    EXPECT_DOUBLE_EQ(readLittle<double>(r + 4), 47.5);
    EXPECT_DOUBLE_EQ(readLittle<double>(r + 12), -8.25);
    const double deg = 57.29577951308232;
    struct Field { size_t offset; double value; };
    // From offset 20 on the record holds 28 floats: 20 + 28 * 4 = 132 bytes. Offset 24 is the
    // height over terrain, 1500 - 500 = 1000, and offset 28 is that height divided by sin 45
    // degrees, about 1414.2. Angles and body rates are stored in degrees, so a roll of 0.2 becomes
    // about 11.46.
    const Field fields[] = {
        {20, 1500.0}, {24, 1000.0}, {28, 1000.0 / std::sin(M_PI / 4)}, {32, 0.0},
        {36, 0.2 * deg}, {40, -0.05 * deg}, {44, 1.5 * deg},
        {48, 0.01 * deg}, {52, -0.02 * deg}, {56, 0.03 * deg},
        {60, 30.0}, {64, 1.0}, {68, -0.5}, {72, 31.0}, {76, 0.5}, {80, 0.25}, {84, 31.5},
        {88, 0.1}, {92, -0.2}, {96, -9.9}, {100, 0.08 * deg}, {104, -0.02 * deg},
        {108, 1.75}, {112, 86.0}, {116, 3.5}, {120, 84556.0}, {124, 1.0581}, {128, 5.25},
    };
    for (const Field& field : fields)
        EXPECT_FLOAT_EQ(readLittle<float>(r + field.offset), static_cast<float>(field.value)) << "offset " << field.offset;
}

// Pins the byte order and layout without going through readLittle. Fields not set here must
// default to zero, since the expected text has zeros in their places.
TEST(OutputUDP, BinaryRecordGoldenBytes)
{
    VntTelemetrySample s;
    s.clockMs = 0x01020304;
    s.latitude = 1.0;
    s.longitude = -2.0;
    s.altitude = 100.0;
    s.terrainElevation = 100.0;
    s.compassHeading = 90.0;
    s.pressure = 101325.0;
    s.density = 1.25;
    s.temperature = 15.0;
    auto record = VntOutputUDP::binaryRecord(s);
    std::string hex;
    // Two hex digits and the terminating null.
    char word[3];
    for (uint8_t byte : record) {
        snprintf(word, sizeof word, "%02X", byte);
        hex += word;
    }
    // Low byte first: the clock 0x01020304 gives 04030201, and 100.0 as a float, 0x42C80000, gives
    // 0000C842. Altitude equals terrain elevation, so both height fields that follow are zero. The
    // text is 264 digits for 132 bytes.
    const std::string expected = "04030201" "000000000000F03F" "00000000000000C0" "0000C842" "00000000" "00000000"
                                 "00000000" + std::string(8 * 13, '0') + std::string(8 * 3, '0')
                                 + std::string(8 * 3, '0') + "0000B442" "00000000" "80E6C547" "0000A03F"
                                 "00007041";
    EXPECT_EQ(hex, expected);
}

TEST(OutputUDP, SimmetersLineParsesBackToTheStateInEitherUnitSystem)
{
    const VntTelemetrySample s = fixedSample();
    struct Case { bool imperial; double speed, height; };
    // The imperial factors turn metres per second into knots and metres into feet: 31.5 becomes
    // about 61.23 and 1500 about 4921.26. Angles and the turn rate are the same in both systems.
    for (const Case& c : {Case{false, 1.0, 1.0}, Case{true, 1.9438446603753485, 3.2808399}}) {
        const std::string text = VntOutputUDP::simmetersLine(7200.0f, s, c.imperial);
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 3), ";\r\n");
        // Only the line end is cut off. The size check comes before the lookups because operator[]
        // on the map would add a missing key.
        auto v = keyValues(text.substr(0, text.size() - 2), ';');
        ASSERT_EQ(v.size(), 11u) << text;
        // 7200 seconds are written as hours.
        EXPECT_EQ(v["tme"], "2.000");
        // Two decimals round by at most 0.005, so 0.006 leaves a little room for float error.
        EXPECT_NEAR(std::stod(v["asi"]), 31.5 * c.speed, 0.006);
        EXPECT_NEAR(std::stod(v["asl"]), 1500.0 * c.height, 0.006);
        EXPECT_NEAR(std::stod(v["agl"]), 1000.0 * c.height, 0.006);
        EXPECT_NEAR(std::stod(v["evi"]), 1.75 * c.speed, 0.006);
        EXPECT_NEAR(std::stod(v["vsi"]), 1.5 * c.speed, 0.006);
        EXPECT_EQ(v["trn"], "3.50");
        EXPECT_EQ(v["hdg"], "86.00");
        EXPECT_EQ(v["yaw"], "85.94");
        EXPECT_EQ(v["pit"], "-2.86");
        EXPECT_EQ(v["bnk"], "11.46");
    }
}

// Matching ignores case but needs the whole word: "condor2" is not "condor". Unknown and empty
// text both fall back to 0, the binary record.
TEST(OutputUDP, ProtocolTextSelectsTheFormat)
{
    struct Case { const char* text; int protocol; };
    for (const Case& c : {Case{"simmeters", 1}, Case{"SimMeters", 1}, Case{"condor", 2}, Case{"CONDOR", 2},
                          Case{"Condor", 2}, Case{"binary", 0}, Case{"", 0}, Case{"condor2", 0}})
        EXPECT_EQ(VntOutputUDP::protocolOf(c.text), c.protocol) << c.text;
}

// The .invalid domain is reserved and does not resolve, so the lookup fails on any properly set up
// network. The socket must stay at -1 after the failure.
TEST(OutputUDP, UnresolvableHostFailsWithTheErrorLine)
{
    LogCapture log;
    VntOutputUDP output;
    EXPECT_FALSE(output.open("no-such-host.invalid", 5000));
    EXPECT_TRUE(log.contains("VntOutputUDP: gethostbyname(no-such-host.invalid) failed!"));
    EXPECT_EQ(output.socket, -1);
}

TEST(OutputUDP, SimmetersGreetsOnceThenSendsOneLinePerUpdate)
{
    struct Case { bool imperial; const char* greeting; };
    for (const Case& c : {Case{false, "sys=mts\r\n"}, Case{true, "sys=imp\r\n"}}) {
        // A new receiver and output for each case, since the greeting goes out once per output and
        // would not be repeated after a change of units.
        UdpReceiver receiver;
        VntOutputUDP output;
        ASSERT_TRUE(output.open("localhost", receiver.port()));
        EXPECT_EQ(output.addressLength, 16);
        output.setProtocol("simmeters", c.imperial);
        const VntTelemetrySample s = fixedSample();
        output.update(3600.0f, s);
        output.update(3960.0f, s);
        std::string datagram;
        ASSERT_TRUE(receiver.receive(datagram));
        EXPECT_EQ(datagram, c.greeting);
        ASSERT_TRUE(receiver.receive(datagram));
        EXPECT_EQ(datagram, VntOutputUDP::simmetersLine(3600.0f, s, c.imperial));
        ASSERT_TRUE(receiver.receive(datagram));
        // 3960 s / 3600 = 1.1 hours. Arriving straight after the first line, it shows that no
        // second greeting was sent.
        EXPECT_EQ(datagram.substr(0, 10), "tme=1.100;");
        EXPECT_FALSE(receiver.receive(datagram, 100)) << "unexpected " << datagram;
    }
}

TEST(OutputUDP, BinaryUpdateSendsTheRecordWhole)
{
    UdpReceiver receiver;
    VntOutputUDP output;
    ASSERT_TRUE(output.open("127.0.0.1", receiver.port()));
    // Any name that is not one of the two text protocols selects the binary record.
    output.setProtocol("other", false);
    output.update(100.0f, fixedSample());
    std::string datagram;
    ASSERT_TRUE(receiver.receive(datagram));
    const auto record = VntOutputUDP::binaryRecord(fixedSample());
    // The length is passed explicitly because the record contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(datagram, std::string(reinterpret_cast<const char*>(record.data()), record.size()));
}

TEST(OutputUDP, CondorSendsItsDatagramsInOrderFromTheFiltersStartValues)
{
    UdpReceiver receiver;
    VntOutputUDP output;
    ASSERT_TRUE(output.open("127.0.0.1", receiver.port()));
    output.setProtocol("CONDOR", false);
    EXPECT_EQ(output.protocol, 2);
    output.update(36000.0f, fixedSample());
    // One datagram per key, in this order. The sequence is part of what is tested, and the last
    // test of the file relies on it when it picks lines by index.
    const char* keys[] = {"time", "airspeed", "altitude", "vario", "evario", "nettovario", "integrator",
                          "compass", "slipball", "turnrate", "yawstringangle", "radiofrequency", "yaw", "pitch",
                          "bank", "quaternionx", "quaterniony", "quaternionz", "quaternionw", "ax", "ay", "az",
                          "vx", "vy", "vz", "rollrate", "pitchrate", "yawrate", "gforce"};
    std::map<std::string, std::string> values;
    for (const char* key : keys) {
        std::string datagram;
        ASSERT_TRUE(receiver.receive(datagram)) << key;
        ASSERT_GE(datagram.size(), 2u);
        EXPECT_EQ(datagram.substr(datagram.size() - 2), "\r\n");
        const auto equals = datagram.find('=');
        ASSERT_NE(equals, std::string::npos) << datagram;
        EXPECT_EQ(datagram.substr(0, equals), key);
        // Drops the key, the '=' and the two line-end characters: size - (equals + 1) - 2.
        values[key] = datagram.substr(equals + 1, datagram.size() - equals - 3);
    }
    std::string extra;
    EXPECT_FALSE(receiver.receive(extra, 100)) << "unexpected " << extra;
    // the first update steps the filters with dt 0: their start values
    EXPECT_EQ(values["vario"], "0.000");
    // The ball filter starts at 0 and is scaled by a negative factor, which gives a negative zero
    // that prints with its sign.
    EXPECT_EQ(values["slipball"], "-0.000");
    EXPECT_EQ(values["gforce"], "1.000");
    EXPECT_EQ(values["time"], "10.00");
    // Height above the altimeter reference: 1500 - 420.
    EXPECT_EQ(values["altitude"], "1080.000");
    EXPECT_EQ(values["evario"], "1.750");
    EXPECT_EQ(values["nettovario"], "2.500");
    EXPECT_EQ(values["integrator"], "1.250");
    EXPECT_EQ(values["compass"], "86.00");
    // 3.5 degrees is 0.061 radians, with the sign turned. Bank and roll rate change sign too,
    // whereas the accelerations and velocities checked below keep theirs.
    EXPECT_EQ(values["turnrate"], "-0.061");
    EXPECT_EQ(values["yawstringangle"], "-0.040");
    EXPECT_EQ(values["radiofrequency"], "121.000");
    EXPECT_EQ(values["bank"], "-0.200");
    EXPECT_EQ(values["quaternionw"], "0.900");
    EXPECT_EQ(values["rollrate"], "-0.010");
    EXPECT_EQ(values["az"], "-9.900");
    EXPECT_EQ(values["vx"], "30.000");
}

// Each filter gives (k * input + old) / (1 + k) with k = dt / tau. The first call only sets the
// time base, because its dt is 0; the second, one second later, makes the step that is checked.
TEST(OutputUDP, CondorFiltersFollowTheTimeBetweenUpdates)
{
    VntOutputUDP output;
    VntTelemetrySample s = fixedSample();
    output.condorLines(100.0f, s);
    auto lines = output.condorLines(101.0f, s); // dt 1 s
    // Captures lines by reference, so it also reads the set assigned further down. The '=' in the
    // comparison keeps "yaw" from matching "yawrate", and a missing key yields NAN, which fails
    // EXPECT_NEAR.
    auto valueOf = [&](const char* key) -> double {
        for (const std::string& l : lines)
            if (l.compare(0, strlen(key) + 1, std::string(key) + "=") == 0)
                return std::stod(l.substr(strlen(key) + 1));
        return NAN;
    };
    // vario: tau 2, k 0.5: (0.5 * 1.75 + 0) / 1.5
    EXPECT_NEAR(valueOf("vario"), 0.5 * 1.75 / 1.5, 0.0006);
    // ball: tau 1, k 1, lateral 1 / |(0, 1, -9.75)|
    const double lateral = 1.0 / std::sqrt(1.0 + 9.75 * 9.75);
    EXPECT_NEAR(valueOf("slipball"), -15.0 * M_PI / 180.0 * (lateral / 2.0), 0.0006);
    // g: tau 0.5, k 2: (2 * 1.25 + 1) / 3
    EXPECT_NEAR(valueOf("gforce"), (2.0 * 1.25 + 1.0) / 3.0, 0.0006);
    // with no specific force the lateral ratio is 0.5
    VntOutputUDP still;
    s.specificForce = {0, 0, 0};
    still.condorLines(0.0f, s);
    // Ball filter with k 1 from 0: 0.5 / 2 = 0.25 of the 15 degree scale, about -0.065 radians.
    lines = still.condorLines(1.0f, s);
    EXPECT_NEAR(valueOf("slipball"), -15.0 * M_PI / 180.0 * 0.25, 0.0006);
}

namespace {
// Gives a fixed load factor with a sideways part, so the expected ball and g values do not depend
// on any flight computation.
struct SideLoadedAircraft : VntAircraftBase
{
    BtkVec3d getLoadFactor() const override { return {0.0, 0.25, -1.6}; }
    void impact() override {}
    void structuralDamage(const std::string&, const std::string&) override {}
};
} // namespace

TEST(OutputUDP, SampleFromAnAircraftCarriesItsLoadFactor)
{
    SideLoadedAircraft aircraft;
    aircraft.setPosition(46.0, 7.0, 900.0);
    aircraft.setAttitude(0.5, 0.1, -0.2);
    aircraft.terrainQuery.elevation = 400.0;
    aircraft.localVelocity = {10.0, 0.0, -2.0};
    VntTelemetrySample s;
    s.takeAircraft(aircraft, nullptr);
    EXPECT_DOUBLE_EQ(s.latitude, 46.0);
    EXPECT_DOUBLE_EQ(s.altitude - s.terrainElevation, 500.0);
    // The vertical part of localVelocity points down, so -2 is a climb of 2.
    EXPECT_DOUBLE_EQ(s.climbRate, 2.0);
    EXPECT_DOUBLE_EQ(s.heading, aircraft.heading);
    EXPECT_DOUBLE_EQ(s.loadFactor.y, 0.25);
    VntOutputUDP output;
    output.condorLines(0.0f, s);
    const auto lines = output.condorLines(1.0f, s);
    // ball: k 1, lateral 0.25 / |(0, 0.25, -1.6)|; g: k 2, (2 * 1.6 + 1) / 3
    const double lateral = 0.25 / std::sqrt(0.25 * 0.25 + 1.6 * 1.6);
    char ball[64], g[64];
    snprintf(ball, sizeof ball, "slipball=%.3f\r\n", -15.0 * M_PI / 180.0 * lateral / 2.0);
    snprintf(g, sizeof g, "gforce=%.3f\r\n", (2 * 1.6 + 1) / 3);
    // Slipball is the ninth datagram and gforce the last of 29. The g value is 4.2 / 3 = 1.400,
    // and the ball comes to about -0.020.
    EXPECT_EQ(lines[8], ball);
    EXPECT_EQ(lines[28], g);
}
