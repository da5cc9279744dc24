/*
 * Checks the sentences VntNMEA builds and how it writes them to a serial port. Where bytes have to
 * travel, a test opens the port on a Pty and sends the fixed input of example(); readAll() then
 * runs the Qt event loop that carries the bytes out. Formatting cases take the text straight from
 * the sentence builders and need no port. Received text is cut by sentences(), verified by
 * checkedBody() and, for single values, split by fields(). The fixture's one QCoreApplication
 * serves the whole suite.
 */
#include "sim/VntNMEA.h"
#include "sim/VntOutputRate.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A pseudo-terminal pair: the port opens the far name, the test reads the near end.
class Pty
{
public:
    // If any step fails, name_ stays empty, which a test can check before it opens the port.
    // ptsname() returns a static buffer, so the name is copied at once.
    Pty()
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // process.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            name_ = ptsname(master_);
    }
    ~Pty()
    {
        if (master_ >= 0)
            close(master_);
    }
    const std::string& name() const { return name_; }
    // Everything that arrives until the line has been quiet for quietMs (at most 3 s).
    std::string readAll(int quietMs = 200)
    {
        std::string text;
        for (int rounds = 0; rounds < 60; ++rounds) {
            QCoreApplication::processEvents(); // the port writes from the event loop
            pollfd entry{master_, POLLIN, 0};
            if (poll(&entry, 1, quietMs) != 1) {
                // Quiet so far, but the port may still have bytes queued: run the events once more
                // and look again without waiting before giving up.
                QCoreApplication::processEvents();
                if (poll(&entry, 1, 0) != 1)
                    break;
            }
            char bytes[4096];
            ssize_t got = read(master_, bytes, sizeof bytes);
            if (got <= 0)
                break;
            text.append(bytes, static_cast<size_t>(got));
        }
        return text;
    }

private:
    int master_ = -1;
    std::string name_;
};

// QCoreApplication keeps a reference to argc and the argv pointer, so these must outlive it and
// cannot be locals of SetUpTestSuite().
int argc = 1;
char name[] = "nmea_test";
char* argv[] = {name, nullptr};

class NMEA : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { app = new QCoreApplication(argc, argv); }
    static void TearDownTestSuite() { delete app; }
    static QCoreApplication* app;
};
QCoreApplication* NMEA::app = nullptr;

// Cuts the text after each CR LF and keeps the line end in the piece. A tail without CR LF becomes
// a last piece of its own, so a truncated sentence still shows in the count: "a\r\nb" gives
// "a\r\n" and "b".
std::vector<std::string> sentences(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        out.push_back(text.substr(start, end - start + 2));
        start = end + 2;
    }
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

// The body between the lead character and "*", after checking the checksum and the CR LF.
std::string checkedBody(const std::string& sentence)
{
    EXPECT_GE(sentence.size(), 6u) << sentence;
    // The shortest sentence has a lead character, "*", two hex digits, CR and LF, hence 6. ASSERT
    // macros need a void function, so the early return is written out to keep the substr() calls
    // below in range.
    if (sentence.size() < 6)
        return {};
    EXPECT_EQ(sentence.substr(sentence.size() - 2), "\r\n");
    const size_t star = sentence.rfind('*');
    EXPECT_EQ(star, sentence.size() - 5) << sentence;
    const std::string body = sentence.substr(1, star - 1);
    // The checksum is the XOR of the bytes strictly between the lead character and "*"; neither of
    // those two counts.
    unsigned checksum = 0;
    for (unsigned char byte : body)
        checksum ^= byte;
    EXPECT_EQ(std::stoul(sentence.substr(star + 1, 2), nullptr, 16), checksum) << sentence;
    return body;
}

// Empty fields are kept, so indices stay fixed. Index 0 is the sentence's own name: in
// "GPRMC,103015,A" the time is field 1.
std::vector<std::string> fields(const std::string& body)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t comma = body.find(','); comma != std::string::npos; comma = body.find(',', start)) {
        out.push_back(body.substr(start, comma - start));
        start = comma + 1;
    }
    out.push_back(body.substr(start));
    return out;
}

VntNmeaInput example()
{
    VntNmeaInput in;
    // 10:30:15, as 10 * 3600 + 30 * 60 + 15.
    in.timeOfDay = 37815;
    in.latitude = 47.5;
    in.longitude = -8.25;
    in.groundSpeed = 30;
    in.groundTrack = 45;
    in.altitude = 1234.56;
    in.trueAirspeed = 31.25;
    in.vario = 1.5;
    in.varioAverage = -0.5;
    in.macCready = 1.0;
    in.windNorth = -3.0; // from the north-east, blowing towards the south-west
    in.windEast = -3.0;
    in.windDown = 0.5;
    in.pitch = 0.05;
    in.roll = -0.3;
    in.alpha = 0.1;
    in.beta = 0.01;
    // Half of 9.80665 m/s², upwards in body axes, which gives the load factor 0.50 at the end of
    // the "s" sentence.
    in.bodyAccelerationZ = -4.903325;
    in.day = 21;
    in.month = 6;
    in.year = 2025;
    return in;
}

} // namespace

TEST_F(NMEA, GpsSetFromThePty)
{
    Pty pty;
    ASSERT_FALSE(pty.name().empty());
    VntNMEA nmea;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(nmea.open(pty.name(), 4800));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VntNMEA: open serial port: " + pty.name() + "\n");
    ASSERT_TRUE(nmea.sendGpsSentences(example()));
    const auto got = sentences(pty.readAll());
    ASSERT_EQ(got.size(), 5u);
    // Compared whole, so the checksum digits and line end are pinned too. 47.5 degrees is 47
    // degrees 30.00 minutes, -8.25 becomes 8 degrees 15.00 minutes west, and 30 m/s is 58.3 knots.
    EXPECT_EQ(got[0], "$GPRMC,103015,A,4730.00,N,00815.00,W,58.3,45.0,210625,000.0,E*63\r\n");
    EXPECT_EQ(checkedBody(got[1]), "GPGGA,103015,4730.0000,N,00815.0000,W,1,07,1.5,1234.6,M,0.0,M,0,0000");
    // The altitude is cut to whole metres here, 1234.56 to 1234, while the GGA sentence above
    // rounds it to 1234.6.
    EXPECT_EQ(checkedBody(got[2]), "PCAID,L,1234,0,0");
    EXPECT_EQ(got[3][0], '!');
    // direction 225 deg, 4.24 m/s, altitude + 1000, 3125 cm/s, vario 1.5 and -0.5 m/s in
    // tenths of knots + 200, air sinking 0.5 m/s, MacCready 1 m/s in tenths of knots
    EXPECT_EQ(checkedBody(got[3]), "w,225,42,1,500,2234,1013,3125,229,190,190,19,0,0");
    // Angles go out in degrees: pitch 0.05 rad is 2.86, roll -0.3 rad is -17.19.
    EXPECT_EQ(checkedBody(got[4]), "s,2.86,-17.19,5.73,0.57,1.50,0.50");
    EXPECT_EQ(got[4][0], '!');
    // a sample for outside parsers to read
    FILE* sample = fopen((std::string(VT_BINARY_DIR) + "/tests/nmea-sample.txt").c_str(), "wb");
    // The sample is a by-product: if the file cannot be opened, the test still passes.
    if (sample) {
        for (const std::string& s : got)
            fputs(s.c_str(), sample);
        fputs(VntNMEA::stateSentence(example()).c_str(), sample);
        fclose(sample);
    }
}

TEST_F(NMEA, FieldEdgeCases)
{
    // sentence is the index in the GPS set (0 GPRMC, 1 GPGGA, 3 the "w" sentence); field is the
    // index from fields().
    struct Case { const char* what; VntNmeaInput in; int sentence; size_t field; std::string value; };
    VntNmeaInput wrap = example();
    // One day and 3600.75 s: the day is taken off and the fraction dropped, leaving 01:00:00.
    wrap.timeOfDay = 90000.75;
    VntNmeaInput zero = example();
    zero.latitude = 0;
    zero.longitude = 0;
    VntNmeaInput south = example();
    south.latitude = -33.5;
    south.longitude = 151.25;
    VntNmeaInput calm = example();
    calm.windNorth = calm.windEast = 0;
    VntNmeaInput sink = example();
    // -10.4 m/s is about -202 tenths of a knot, so adding 200 gives -2. The field has no negative
    // values and stops at 0.
    sink.vario = -10.4;
    sink.varioAverage = -11;
    sink.windDown = 10.4;
    VntNmeaInput edge = example();
    // With two decimals 59.9999 minutes would print as 60.00, so the degree must go up instead:
    // 4800.00. The four decimals of GPGGA still hold 59.9999 and must not carry.
    edge.latitude = 47 + 59.9999 / 60.0; // minutes round up to the next degree
    edge.longitude = -(8 + 59.997 / 60.0);
    VntNmeaInput east = example();
    east.windNorth = 0;
    east.windEast = 2; // towards the east
    // Tracks are printed with one decimal and must stay below 360.0: 359.96 rounds to 360.0 and
    // has to come out as 0.0, while 359.94 stays 359.9.
    auto withTrack = [](double track) {
        VntNmeaInput in = example();
        in.groundTrack = track;
        return in;
    };
    // The time cases show that seconds are cut, not rounded, except for a tiny shortfall: 37814.99
    // is still second 14, but 37814.9999999 counts as 15.
    auto at = [](double timeOfDay, int day, int month, int year) {
        VntNmeaInput in = example();
        in.timeOfDay = timeOfDay;
        in.day = day;
        in.month = month;
        in.year = year;
        return in;
    };
    const Case cases[] = {
        {"hours wrap", wrap, 0, 1, "010000"},
        {"latitude 0 is north", zero, 0, 4, "N"},
        {"longitude 0 is east", zero, 0, 6, "E"},
        {"south", south, 0, 4, "S"},
        {"south degrees", south, 0, 3, "3330.00"},
        {"east", south, 0, 6, "E"},
        {"no wind direction", calm, 3, 1, "0"},
        {"no wind speed", calm, 3, 2, "0"},
        {"wind towards east", east, 3, 1, "90"},
        {"sink vario", sink, 3, 8, "0"},
        {"sink average", sink, 3, 9, "0"},
        {"sinking air", sink, 3, 10, "0"},
        {"minutes carry into the degree", edge, 0, 3, "4800.00"},
        {"longitude minutes carry", edge, 0, 5, "00900.00"},
        {"finer field keeps its minutes", edge, 1, 2, "4759.9999"},
        {"finer longitude rounds", edge, 1, 4, "00859.9970"},
        {"track north", withTrack(0.0), 0, 8, "0.0"},
        {"track a hair west of north", withTrack(359.96), 0, 8, "0.0"},
        {"track 360", withTrack(360.0), 0, 8, "0.0"},
        {"track a hair below 0", withTrack(-0.04), 0, 8, "0.0"},
        {"track 359.9", withTrack(359.94), 0, 8, "359.9"},
        {"track 5", withTrack(5.04), 0, 8, "5.0"},
        {"track 180", withTrack(180.0), 0, 8, "180.0"},
        {"date of the flight", at(37815, 4, 9, 2020), 0, 9, "040920"},
        {"date of year 2000", at(37815, 31, 12, 2000), 0, 9, "311200"},
        {"a second a hair short is the second", at(37814.9999999, 21, 6, 2025), 0, 1, "103015"},
        {"the second before", at(37814.99, 21, 6, 2025), 0, 1, "103014"},
    };
    for (const Case& c : cases) {
        const auto got = sentences(VntNMEA::gpsSentences(c.in));
        ASSERT_EQ(got.size(), 5u) << c.what;
        const auto f = fields(checkedBody(got[c.sentence]));
        ASSERT_LT(c.field, f.size()) << c.what;
        EXPECT_EQ(f[c.field], c.value) << c.what << ": " << got[c.sentence];
    }
}

TEST_F(NMEA, WindDirectionTurnsFromNorthTowardsEast)
{
    struct Case { double north, east, degrees; };
    // The angle is where the wind blows to, kept within 0 to 360: north 1, east -1 is -45 degrees
    // and gives 315. No wind has no direction and gives 0.
    for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 90}, Case{-1, 0, 180}, Case{0, -1, 270}, Case{1, -1, 315},
                          Case{0, 0, 0}})
        EXPECT_NEAR(VntNMEA::windDirection(c.north, c.east), c.degrees, 1e-9) << c.north << "," << c.east;
}

TEST_F(NMEA, BaudRatesOutsideTheListAreRefused)
{
    for (int rate : {2400, 300, 230400, 0}) {
        // Declared before nmea and so destroyed after it: the near end stays open for as long as
        // the port object lives.
        Pty pty;
        VntNMEA nmea;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(nmea.open(pty.name(), rate)) << rate;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Invalid baud rate \n"), std::string::npos) << rate;
    }
    for (int rate : {4800, 9600, 14400, 19200, 38400, 57600, 115200}) {
        Pty pty;
        VntNMEA nmea;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(nmea.open(pty.name(), rate)) << rate;
        // Ends the capture even though the text is not needed; gtest allows only one stderr
        // capture at a time, and the next round starts another.
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(NMEA, MissingDeviceIsReported)
{
    VntNMEA nmea;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(nmea.open("/dev/vt-no-such-port", 9600));
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("VntNMEA: Wasn't able to open serial port /dev/vt-no-such-port: "), std::string::npos) << text;
    EXPECT_FALSE(nmea.isOpen());
    testing::internal::CaptureStderr();
    // Sending on a port that never opened must fail and put the unsent sentence in the error text.
    EXPECT_FALSE(nmea.sendStateSentence(example()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VntNMEA: write error: !st,"), std::string::npos);
}

TEST_F(NMEA, BusyPortDropsTheNextSetWithoutWaiting)
{
    Pty pty;
    VntNMEA nmea;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(nmea.open(pty.name(), 115200));
    ASSERT_TRUE(nmea.sendGpsSentences(example()));
    // no event loop has run: the first set is still in the port
    EXPECT_TRUE(nmea.writePending());
    EXPECT_FALSE(nmea.sendGpsSentences(example()));
    EXPECT_FALSE(nmea.sendStateSentence(example()));
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("VntNMEA: Output busy, please wait...\n"), std::string::npos);
    // 10 sentences would mean the refused set had been queued, 6 the refused state sentence.
    // readAll() also runs the event loop, which empties the port for the checks below.
    EXPECT_EQ(sentences(pty.readAll()).size(), 5u); // one set only
    EXPECT_FALSE(nmea.writePending());
    EXPECT_TRUE(nmea.sendStateSentence(example()));
    EXPECT_EQ(pty.readAll(), VntNMEA::stateSentence(example()));
}

TEST_F(NMEA, AttitudeSentencesOnlyAtTheirRate)
{
    // NMEA off, attitude sentences at 5 per second: 3 s of 50 scripted frames per second
    Pty pty;
    VntNMEA nmea;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(nmea.open(pty.name(), 38400));
    testing::internal::GetCapturedStderr();
    const bool useNmea = false;
    const int special = 5;
    VntOutputRate gpsRate, stateRate;
    std::string text;
    // 150 frames of 0.02 s are 3 s, so 5 per second makes the 15 sentences expected below.
    for (int frame = 0; frame < 150; ++frame) {
        if (useNmea && gpsRate.advance(0.02, 1))
            nmea.sendGpsSentences(example());
        if (stateRate.advance(0.02, special)) {
            EXPECT_TRUE(nmea.sendStateSentence(example())) << frame;
        }
        // Ten frames are 0.2 s, one sentence's period. Emptying the port this often keeps it from
        // being busy when the next sentence is due.
        if (frame % 10 == 9)
            text += pty.readAll(20);
    }
    text += pty.readAll();
    const auto got = sentences(text);
    EXPECT_EQ(got.size(), 15u);
    for (const std::string& s : got)
        EXPECT_EQ(checkedBody(s).substr(0, 3), "st,") << s;
    // The last four characters, two checksum digits and CR LF, are taken from the sentence itself,
    // since checkedBody() has already verified them in the loop.
    EXPECT_EQ(got.front(), "!st,2.865,-17.189,5.730,0.573,1.500,0.500*" + got.front().substr(got.front().size() - 4));
}
