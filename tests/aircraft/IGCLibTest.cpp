/*
 * Checks the reading and writing of IGC flight logs, partly against exact text and partly by
 * sending data through both directions. Most reading tests hand a text to IgcRead, which puts it
 * into a temporary file, reads that with its own IGCLib and keeps what went to standard error.
 * Tests of the writer build their fixes with makeFix and look at toText() or read the written file
 * back. Messages are checked on two channels, standard error and the program's log, the latter
 * through a LogCapture that must exist before the file is read. Standard error can have one
 * capture at a time, so no test may hold its own while an IgcRead is reading.
 */
#include "aircraft/IGCLib.h"

#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reads an IGC text written into a temporary folder; standard error is kept for checks.
struct IgcRead
{
    TempDir dir;
    IGCLib igc;
    bool ok = false;
    std::string errors;

    explicit IgcRead(const std::string& text) { read(text); }

    // May be called again on the same object: the file is overwritten and the same IGCLib reads
    // it, which shows what is carried over from one file to the next.
    void read(const std::string& text)
    {
        // The capture has to be closed again right after reading, both to obtain the text and to
        // let later captures start.
        testing::internal::CaptureStderr();
        ok = igc.readFile(dir.write("flight.igc", text));
        errors = testing::internal::GetCapturedStderr();
    }
};

// The smallest usual start of a file: an A record with manufacturer XXX and serial 000, then the
// date as day, month and two-digit year, 17 June 26.
const char* const header = "AXXX000\r\nHFDTE170626\r\n";

// Builds a fix from a second of the day, so 3723 becomes 01:02:03. Both altitudes get the same
// value, and the remaining fields keep their defaults.
IgcFix makeFix(int secondOfDay, double lat, double lon, int altitude)
{
    IgcFix fix;
    fix.hour = static_cast<uint8_t>(secondOfDay / 3600);
    fix.minute = static_cast<uint8_t>(secondOfDay / 60 % 60);
    fix.second = static_cast<uint8_t>(secondOfDay % 60);
    // IgcPoint does the split into degrees and minutes, both of which carry the sign: -8.25
    // becomes -8 degrees and -15 minutes.
    IgcPoint p(lat, lon, "");
    fix.latDegrees = p.latDegrees;
    fix.latMinutes = p.latMinutes;
    fix.lonDegrees = p.lonDegrees;
    fix.lonMinutes = p.lonMinutes;
    fix.pressureAltitude = fix.gnssAltitude = static_cast<int16_t>(altitude);
    return fix;
}

} // namespace

// Fills the header, the task and the fixes with values that differ from the defaults, so that a
// field lost on the way shows up as a difference.
TEST(IGCLib, WrittenFileReadsBackWithHeaderTaskAndFixes)
{
    IGCLib out;
    out.manufacturer = "VTS";
    out.loggerId = "007";
    out.date = {17, 6, 2026};
    out.fxa = 35;
    out.pilot = "Jo Bloggs";
    out.gliderType = "VT Trainer";
    out.gliderId = "D-VTTR";
    out.frType = "Ventora";
    out.gps = "uBLOX";
    out.hardwareVersion = "2.1";
    out.firmwareVersion = "3.4";
    out.competitionId = "TR";
    out.competitionClass = "Club";
    out.hasTask = true;
    out.task.day = 16;
    out.task.month = 6;
    out.task.year = 26;
    out.task.hour = 9;
    out.task.minute = 30;
    out.task.second = 5;
    out.task.taskNumber = 12;
    // The count is a field of its own beside the list and is set here to match its two entries.
    out.task.turnpointCount = 2;
    out.task.name = "Ridge run";
    out.task.takeoff = IgcPoint(47.5, 8.25, "Field");
    out.task.start = IgcPoint(47.123456, 8.654321, "Start");
    // The points cover the south and west hemispheres, and two of them lie less than a degree from
    // the equator or the date line, where the sign or the degree is easily lost.
    out.task.turnpoints = {IgcPoint(-33.9876, -70.5432, "South west"), IgcPoint(0.5, -0.25, "TP2")};
    out.task.finish = IgcPoint(46.0001, 179.9999, "Finish");
    out.task.landing = IgcPoint(47.5, 8.25, "Field");
    // Times rise from 12:00:00 through 12:00:04 to 23:59:59, because the reader drops fixes that
    // step back a little in time.
    out.fixes = {makeFix(12 * 3600, 47.123456, 8.654321, 1234), makeFix(12 * 3600 + 4, -33.9876, -70.5432, 25000),
                 makeFix(23 * 3600 + 59 * 60 + 59, 0.0001, -0.0001, 0)};
    out.fixes[1].validity = 'V';
    out.fixes[1].gnssAltitude = 24990;
    out.fixes[1].fxa = 12;
    out.fixes[1].siu = 9;
    out.fixes[1].enl = 500;

    TempDir dir;
    std::string path = dir.file("out.igc");
    ASSERT_TRUE(out.writeFile(path));
    IGCLib in;
    ASSERT_TRUE(in.readFile(path));

    EXPECT_EQ(in.manufacturer, "VTS");
    EXPECT_EQ(in.loggerId, "007");
    EXPECT_EQ(in.date.day, 17);
    EXPECT_EQ(in.date.month, 6);
    // 2026 went in, but the file holds two digits of the year, so 26 comes back.
    EXPECT_EQ(in.date.year, 26);
    EXPECT_EQ(in.fxa, 35);
    // Pointers to members let one comparison serve all the header texts.
    for (auto field : {&IGCLib::pilot, &IGCLib::gliderType, &IGCLib::gliderId, &IGCLib::frType, &IGCLib::gps,
                       &IGCLib::hardwareVersion, &IGCLib::firmwareVersion, &IGCLib::competitionId,
                       &IGCLib::competitionClass})
        EXPECT_EQ(in.*field, out.*field);
    ASSERT_TRUE(in.hasTask);
    EXPECT_EQ(in.task.day, 16);
    EXPECT_EQ(in.task.year, 26);
    EXPECT_EQ(in.task.hour, 9);
    EXPECT_EQ(in.task.minute, 30);
    EXPECT_EQ(in.task.second, 5);
    EXPECT_EQ(in.task.taskNumber, 12);
    EXPECT_EQ(in.task.turnpointCount, 2);
    EXPECT_EQ(in.task.name, "Ridge run");
    auto samePoint = [](const IgcPoint& a, const IgcPoint& b) {
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.latDegrees, b.latDegrees) << b.name;
        EXPECT_EQ(a.lonDegrees, b.lonDegrees) << b.name;
        // The text stores thousandths of a minute and cuts off the rest, so a coordinate may come
        // back up to about 0.001 minutes, roughly 2 m of latitude, nearer to zero. Degrees have to
        // match exactly.
        EXPECT_NEAR(a.latMinutes, b.latMinutes, 0.001) << b.name;
        EXPECT_NEAR(a.lonMinutes, b.lonMinutes, 0.001) << b.name;
    };
    samePoint(in.task.takeoff, out.task.takeoff);
    samePoint(in.task.start, out.task.start);
    ASSERT_EQ(in.task.turnpoints.size(), 2u);
    samePoint(in.task.turnpoints[0], out.task.turnpoints[0]);
    samePoint(in.task.turnpoints[1], out.task.turnpoints[1]);
    samePoint(in.task.finish, out.task.finish);
    samePoint(in.task.landing, out.task.landing);

    // The sizes must agree before the loop, which indexes both lists with the same number.
    ASSERT_EQ(in.fixes.size(), out.fixes.size());
    for (size_t i = 0; i < in.fixes.size(); ++i) {
        const IgcFix& a = in.fixes[i];
        const IgcFix& b = out.fixes[i];
        EXPECT_EQ(a.secondsOfDay(), b.secondsOfDay()) << i;
        EXPECT_EQ(a.latDegrees, b.latDegrees) << i;
        EXPECT_EQ(a.lonDegrees, b.lonDegrees) << i;
        EXPECT_NEAR(a.latMinutes, b.latMinutes, 0.001) << i;
        EXPECT_NEAR(a.lonMinutes, b.lonMinutes, 0.001) << i;
        EXPECT_EQ(a.validity, b.validity) << i;
        EXPECT_EQ(a.pressureAltitude, b.pressureAltitude) << i;
        EXPECT_EQ(a.gnssAltitude, b.gnssAltitude) << i;
        EXPECT_EQ(a.fxa, b.fxa) << i;
        EXPECT_EQ(a.siu, b.siu) << i;
        EXPECT_EQ(a.enl, b.enl) << i;
    }
    // Written again, the text is the same byte for byte.
    EXPECT_EQ(in.toText(), out.toText());
}

TEST(IGCLib, WrittenLinesFollowTheFormat)
{
    IGCLib igc;
    igc.date = {5, 1, 2021};
    // Second 3723 is written as 010203, 47.5 degrees as 4730000N and -8.25 as 00815000W. Fields
    // not set here show their defaults, with FXA 001, SIU 04 and ENL 000 at the end of the line.
    igc.fixes = {makeFix(3723, 47.5, -8.25, -12)};
    igc.fixes[0].pressureAltitude = -12;
    std::string text = igc.toText();
    const char* expected =
        "AXXX000\r\nHFDTE050121\r\nHFFXA500\r\nHFPLTPILOT:Unknown\r\nHFGTYGLIDERTYPE:Unknown\r\n"
        "HFGIDGLIDERID:Unknown\r\nHFDTM100GPSDATUM:WGS84\r\nHFRFWFIRMWAREVERSION:1.0\r\n"
        "HFRHWHARDWAREVERSION:1.0\r\nHFFTYFRTYPE:Unknown\r\nHFGPS:Unknown\r\nI033638FXA3940SIU4143ENL\r\n"
        "B0102034730000N00815000WA-0012-001200104000\r\n";
    EXPECT_EQ(text, expected);
    // A B record is 43 characters, the extensions where the I record puts them.
    size_t b = text.find("\r\nB") + 2;
    EXPECT_EQ(text.substr(b + 35, 8), "00104000");
}

// Altitudes below sea level keep their sign in the five characters, as recorders write
// them, and read back as written; what five characters cannot hold is held at the limit.
TEST(IGCLib, NegativeAltitudesAreWrittenWithTheirSign)
{
    struct Case { int16_t altitude; const char* field; int16_t readBack; };
    // The sign takes one of the five characters, leaving four digits, so -32768 is held at -9999.
    // On the positive side the largest 16-bit value, 32767, fits as it is.
    const Case cases[] = {{-12, "-0012", -12}, {-430, "-0430", -430}, {-9999, "-9999", -9999},
                          {-32768, "-9999", -9999}, {0, "00000", 0}, {12, "00012", 12}, {32767, "32767", 32767}};
    for (const Case& c : cases) {
        IGCLib igc;
        igc.fixes = {makeFix(36000, 31.5, 35.4, c.altitude)};
        const std::string text = igc.toText();
        const size_t b = text.find("\r\nB") + 2;
        // The altitudes start at offset 25, after the letter, 6 characters of time, 8 of latitude,
        // 9 of longitude and the validity letter. Pressure and GNSS altitude stand side by side
        // without a separator.
        EXPECT_EQ(text.substr(b + 25, 10), std::string(c.field) + c.field) << c.altitude;
        IgcRead file(text);
        ASSERT_TRUE(file.ok) << c.altitude;
        ASSERT_EQ(file.igc.fixes.size(), 1u) << c.altitude;
        EXPECT_EQ(file.igc.fixes[0].pressureAltitude, c.readBack) << c.altitude;
        EXPECT_EQ(file.igc.fixes[0].gnssAltitude, c.readBack) << c.altitude;
    }
}

TEST(IGCLib, DatesKeepTwoDigits)
{
    struct Case { int year; const char* text; };
    // The last two digits of the year are kept whatever the century, so 2000, 2100, 100 and 0 all
    // give 00.
    const Case cases[] = {{2021, "170621"}, {1999, "170699"}, {2000, "170600"}, {2100, "170600"},
                          {21, "170621"}, {0, "170600"}, {100, "170600"}};
    for (const Case& c : cases)
        EXPECT_EQ(IGCLib::writeDate({17, 6, static_cast<int16_t>(c.year)}), c.text) << c.year;
}

TEST(IGCLib, CoordinatesTruncateThousandthsAndNeverWrite60Minutes)
{
    struct Case { int latDeg; float latMin; int lonDeg; float lonMin; const char* text; };
    // Thousandths are cut off, not rounded: 30.9996 gives 30999. A degree of 0 has no sign, so the
    // hemisphere has to come from the minutes, as in 0 and -30.0, which gives S. 59.9999999f is
    // already 60 as a float and is carried into the degree, while 59.99999f stays below and gives
    // 59999.
    const Case cases[] = {
        {47, 30.9996f, 8, 0.0f, "4730999N00800000E"},
        {-33, -59.25f, -70, -0.001f, "3359250S07000001W"},
        {0, -30.0f, 0, 30.0f, "0030000S00030000E"},
        {10, 10.007f, 100, 10.007f, "1010007N10010007E"}, // the float lies just below the thousandth
        {47, 59.9999999f, 179, 60.0f, "4800000N18000000E"}, // rounds to 60: carried into the degree
        {-1, -59.99999f, 0, 0.0f, "0159999S00000000E"},
        {-1, -59.9999999f, 0, 0.0f, "0200000S00000000E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IGCLib::writeLatLon(static_cast<int16_t>(c.latDeg), c.latMin, static_cast<int16_t>(c.lonDeg),
                                      c.lonMin),
                  c.text);
}

TEST(IGCLib, HeaderOnlyFileReadsWithoutFixes)
{
    // One text has a blank after the colon and the others have none; both forms must give the same
    // clean value.
    IgcRead file(std::string(header) + "HFPLTPILOT: Jo Bloggs\r\nHFGIDGLIDERID:D-1234\r\nHFCIDCOMPETITIONID:X1\r\n");
    EXPECT_TRUE(file.ok) << file.errors;
    EXPECT_TRUE(file.igc.fixes.empty());
    EXPECT_FALSE(file.igc.hasTask);
    EXPECT_EQ(file.igc.pilot, "Jo Bloggs");
    EXPECT_EQ(file.igc.gliderId, "D-1234");
    EXPECT_EQ(file.igc.competitionId, "X1");
    EXPECT_EQ(file.igc.date.day, 17);
    EXPECT_EQ(file.igc.date.year, 26);
    // A header that the file does not hold leaves the field at its default.
    EXPECT_EQ(file.igc.gliderType, "Unknown");
}

TEST(IGCLib, HeaderTextsNeedTheirColon)
{
    struct Case { const char* line; const char* pilot; const char* gps; };
    // The text starts after the colon, whatever label stands before it. Without a colon the pilot
    // keeps its default, whereas the GPS header is also accepted without one.
    const Case cases[] = {
        {"HFPLTPILOTINCHARGE: Jo Bloggs", "Jo Bloggs", "Unknown"},
        {"HFPLTJo Bloggs", "Unknown", "Unknown"},   // no colon: unchanged
        {"HFPLTPILOT:   ", "Unknown", "Unknown"},   // nothing after it
        {"HFPLT:Jo", "Jo", "Unknown"},              // an empty label
        {"HFGPSuBLOX 7", "Unknown", "uBLOX 7"},     // the GPS takes the whole rest
        {"HFGPS:uBLOX 7", "Unknown", "uBLOX 7"},    // as this program writes it
        {"HFGPSRECEIVER:uBLOX,7", "Unknown", "uBLOX,7"},
    };
    for (const Case& c : cases) {
        // The A record is there so that the header line under test is the one thing that varies.
        IgcRead file(std::string("AXXX000\r\n") + c.line + "\r\n");
        EXPECT_TRUE(file.ok) << c.line;
        EXPECT_EQ(file.igc.pilot, c.pilot) << c.line;
        EXPECT_EQ(file.igc.gps, c.gps) << c.line;
    }
}

TEST(IGCLib, BadFilesFailWithTheirMessage)
{
    struct Case { std::string text; const char* message; };
    // Both an empty file and one without a usable record fail as a whole, unlike the files in the
    // next test, where fixes can still be read.
    const Case cases[] = {
        {"", "IGCLib: Missing A record"},
        {"no flight recorder wrote this\r\nat all\r\n", "IGCLib: Missing A record"},
    };
    for (const Case& c : cases) {
        IgcRead file(c.text);
        EXPECT_FALSE(file.ok) << c.text;
        EXPECT_NE(file.errors.find(c.message), std::string::npos) << c.text << "\n" << file.errors;
        // The prefix "IGCLib: " is 8 characters long. It belongs to the line on standard error and
        // not to readError().
        EXPECT_EQ(file.igc.readError(), std::string(c.message).substr(8)) << "the reason without the prefix";
    }
    IGCLib igc;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(igc.readFile("/nonexistent/x.igc"));
    // The whole output is compared, line end included, so a second message would make this fail.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "IGCLib: Couldn't open input file '/nonexistent/x.igc'\n");
    EXPECT_EQ(igc.readError(), "Couldn't open input file '/nonexistent/x.igc'");
}

// Files as instruments write them: an A record without serial, an empty date line, a
// header before the A record. Each record that cannot be read costs only itself, with its
// message; the rest of the file, fixes above all, is read.
TEST(IGCLib, UnreadableRecordsCostOnlyThemselves)
{
    // Two good fixes follow each of the damaged beginnings; that both are read shows that the
    // damage did not spread.
    const std::string fixes = "B1200004712345N00812345EA0100001010\r\nB1200044712400N00812400EA0101001011\r\n";
    struct Case
    {
        std::string head;
        const char* manufacturer;
        const char* loggerId;
        int day;
        const char* pilot;
        const char* message; // on standard error; empty: none
    };
    // A record that cannot be read leaves its fields at their defaults, as AXX leaves XXX and 000.
    // AXSR is accepted and gives an empty serial, which is different from the default 000. The
    // date line without digits gives day 0 in a new object.
    const Case cases[] = {
        {"AXSR\r\nHFDTE170626\r\nHFPLTPILOT:Jo\r\n", "XSR", "", 17, "Jo", ""},
        {"AXX\r\nHFDTE170626\r\nHFPLTPILOT:Jo\r\n", "XXX", "000", 17, "Jo", "IGCLib: parse error in A record"},
        {"AXXX000\r\nH\r\nHFDTE170626\r\nHFPLTPILOT:Jo\r\n", "XXX", "000", 17, "Jo", "IGCLib: parse error in H record"},
        {"ALXV12AB\r\nHFDTE\r\nHFPLTPILOT:Jo\r\n", "LXV", "12AB", 0, "Jo", ""},
        {"HFDTE170626\r\nHFPLTPILOT:Jo\r\n", "XXX", "000", 17, "Jo", "IGCLib: Missing A record"},
        {"HFPLTPILOT:Jo\r\nALXV123\r\nHFDTE170626\r\n", "LXV", "123", 17, "Jo", ""},
        {"\xEF\xBB\xBF" "AXXX000\r\nHFDTE170626\r\nHFPLTPILOT:Jo\r\n", "XXX", "000", 17, "Jo",
         "IGCLib: first line is no A or H record"},
        {"Recorder dump 2026\r\nALXV123\r\nHFDTE170626\r\nHFPLTPILOT:Jo\r\n", "LXV", "123", 17, "Jo",
         "IGCLib: first line is no A or H record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        // Has to exist before the file is read, or the log lines would be missed.
        LogCapture log;
        IgcRead file(c.head + fixes);
        EXPECT_TRUE(file.ok) << file.errors;
        // Messages about single records do not count as a failure of the file: it reads as good
        // and the reason stays empty.
        EXPECT_EQ(file.igc.readError(), "");
        EXPECT_EQ(file.igc.manufacturer, c.manufacturer);
        EXPECT_EQ(file.igc.loggerId, c.loggerId);
        EXPECT_EQ(file.igc.date.day, c.day);
        EXPECT_EQ(file.igc.pilot, c.pilot);
        EXPECT_EQ(file.igc.fixes.size(), 2u);
        if (*c.message) {
            EXPECT_NE(file.errors.find(c.message), std::string::npos) << file.errors;
            // The log line names the file in place of the prefix, whose 8 characters are skipped
            // here.
            EXPECT_TRUE(log.contains("IGC file " + file.dir.file("flight.igc") + ": " + (c.message + 8))) << log.text();
        } else {
            // Without an expected message just the parse errors are ruled out; other output may
            // occur.
            EXPECT_EQ(file.errors.find("IGCLib: parse error"), std::string::npos) << file.errors;
        }
    }
    // A record without serial is written back as it was read.
    IgcRead file("AXSR\r\n" + fixes);
    // The empty serial must stay empty and not turn into the default 000.
    EXPECT_EQ(file.igc.toText().substr(0, 6), "AXSR\r\n");
}

// Declarations as recorders write them when nobody declared a task: the flight is read
// whole, only the task is dropped, with a line in the log.
TEST(IGCLib, ADeclarationThatCannotBeATaskDropsTheTaskNotTheFlight)
{
    const std::string fixes = "B1200004712345N00812345EA0100001010\r\nB1200044712400N00812400EA0101001011\r\n";
    struct Case { const char* name; std::string declaration; const char* stderrText; };
    // In the first line of a declaration the number of turnpoints stands in the two characters
    // after 22 digits, followed by the name. That is how "-2" can be read as a count, which no
    // task can have. The other cases fail on a line that cannot be read or have no real point
    // among the placeholders.
    const Case cases[] = {
        {"free-text take-off line",
         "C040920101500040920000102\r\nCTAKEOFF Gliding club field, rwy 24\r\nC4700000N00800000EStart\r\n"
         "C4710000N00810000ETP1\r\nC4720000N00820000ETP2\r\nC4700000N00800000EFinish\r\nC0000000N00000000E\r\n",
         "IGCLib: parse error in C record\nline = CTAKEOFF"},
        {"short declaration line", "C1706261200\r\n", "IGCLib: parse error in C record (n = 6)"},
        {"count of -2 with zero points",
         "C0000000000000000000000-2\r\nC0000000N00000000E\r\nC0000000N00000000E\r\n"
         "C0000000N00000000E\r\nC0000000N00000000E\r\n", ""},
        {"count of -2 and no points", "C0000000000000000000000-2\r\n", ""},
        {"all points placeholders",
         "C170626120000170626000101\r\nC0000000N00000000E\r\nC0000000N00000000E\r\n"
         "C0000000N00000000E\r\nC0000000N00000000E\r\nC0000000N00000000E\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        IgcRead file(std::string(header) + c.declaration + fixes);
        EXPECT_TRUE(file.ok) << file.errors;
        EXPECT_FALSE(file.igc.hasTask);
        EXPECT_TRUE(file.igc.task.turnpoints.empty());
        // The count is cleared along with the list, so nothing of the dropped task is left to be
        // mistaken for a declaration.
        EXPECT_EQ(file.igc.task.turnpointCount, 0);
        EXPECT_EQ(file.igc.fixes.size(), 2u) << "every fix is read";
        // An empty expected text is found in whatever was written, so those cases rest on the log
        // line below.
        EXPECT_NE(file.errors.find(c.stderrText), std::string::npos) << file.errors;
        EXPECT_TRUE(log.contains("declared task dropped")) << log.text();
    }
    // A declared task whose take-off and landing are placeholders, as this program writes
    // them, stays.
    IgcRead real(std::string(header) +
                 "C170626120000170626000100\r\nC0000000N00000000E\r\nC4700000N00800000EStart\r\n"
                 "C4710000N00810000EFinish\r\nC0000000N00000000E\r\n" + fixes);
    // Start and finish are real points, and that is enough to keep a task with no turnpoints.
    EXPECT_TRUE(real.igc.hasTask);
    EXPECT_EQ(real.igc.task.finish.name, "Finish");
}

TEST(IGCLib, DateHeaderInBothForms)
{
    struct Case { const char* line; int day, month, year; };
    // The digits may follow HFDTE directly or come after DATE and a colon, with or without a
    // blank. The number after the comma is not part of the date.
    const Case cases[] = {
        {"HFDTE040920", 4, 9, 20},
        {"HFDTEDATE:040920,01", 4, 9, 20},
        {"HFDTEDATE: 311224,02", 31, 12, 24},
        {"HFDTEDATE:", 17, 6, 26}, // nothing there: the date of the file before stays
    };
    IGCLib igc;
    for (const Case& c : cases) {
        // One object reads all the files, so the date is set anew for each case; the last case
        // then shows whether it was left alone.
        igc.date = {17, 6, 26};
        TempDir dir;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(igc.readFile(dir.write("d.igc", std::string("AXXX000\r\n") + c.line + "\r\n"))) << c.line;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(igc.date.day, c.day) << c.line;
        EXPECT_EQ(igc.date.month, c.month) << c.line;
        EXPECT_EQ(igc.date.year, c.year) << c.line;
    }
}

TEST(IGCLib, HeaderTextsLoseTheirPadding)
{
    // Blanks and tabs are removed at both ends, but those inside a text stay, as in "uBLOX 7". A
    // value of nothing but blanks counts as absent.
    IgcRead file("AXXX000\r\nHFPLTPILOTINCHARGE: Jo Bloggs                      \r\n"
                 "HFGTYGLIDERTYPE:Hang glider \t \r\nHFGIDGLIDERID:   D-1234  \r\nHFCIDCOMPETITIONID:X1 \r\n"
                 "HFCCLCOMPETITIONCLASS:Club    \r\nHFGPSRECEIVER:uBLOX 7 \r\nHFFTYFRTYPE:Logger 2   \r\n"
                 "HFRFWFIRMWAREVERSION:  \r\n");
    ASSERT_TRUE(file.ok) << file.errors;
    EXPECT_EQ(file.igc.pilot, "Jo Bloggs");
    EXPECT_EQ(file.igc.gliderType, "Hang glider");
    EXPECT_EQ(file.igc.gliderId, "D-1234");
    EXPECT_EQ(file.igc.competitionId, "X1");
    EXPECT_EQ(file.igc.competitionClass, "Club");
    EXPECT_EQ(file.igc.gps, "uBLOX 7");
    EXPECT_EQ(file.igc.frType, "Logger 2");
    EXPECT_EQ(file.igc.firmwareVersion, "1.0") << "blanks only: nothing there";
}

// A fix a little earlier than the one before is out of order and dropped; only a large
// step back is midnight, and the fixes after it are kept.
TEST(IGCLib, FixesOutOfTimeOrderAreDropped)
{
    LogCapture log;
    // After 12:00:04 comes 11:59:46, 18 s back, which is dropped. From 23:59:58 to 00:00:02 the
    // step back is 86396 s, nearly a whole day, and is taken as midnight.
    IgcRead file(std::string(header) +
                 "B1200004712345N00812345EA0100001010\r\n"
                 "B1200044712345N00812345EA0100001010\r\n"
                 "B1159464712345N00812345EA0100001010\r\n" // 18 s before the fix before
                 "B1200084712345N00812345EA0100001010\r\n"
                 "B1200084712345N00812345EA0100001010\r\n" // the same second: not earlier
                 "B2359584712345N00812345EA0100001010\r\n"
                 "B0000024712345N00812345EA0100001010\r\n"); // past midnight
    ASSERT_TRUE(file.ok) << file.errors;
    std::vector<int> seconds;
    for (const IgcFix& fix : file.igc.fixes)
        seconds.push_back(fix.secondsOfDay());
    // The time of a fix stays the second of its own day: the one after midnight has 2, not 86402.
    // Code that works with durations has to allow for that.
    EXPECT_EQ(seconds, (std::vector<int>{43200, 43204, 43208, 43208, 86398, 2}));
    EXPECT_TRUE(log.contains("fix out of time order dropped: B115946")) << log.text();
}

TEST(IGCLib, FixesWithoutExtensionsAndBrokenFixes)
{
    // The second line lacks its altitudes and is dropped with a message, while the fixes around it
    // stay. The third has S, W and negative altitudes, to test the signs on reading.
    IgcRead file(std::string(header) +
                 "B1200004712345N00812345EA0100001010\r\n"
                 "B1200014712345N00812345EA\r\n" // ends after the validity letter
                 "B1200024712345S00812345WV-0012-0034\r\n");
    EXPECT_TRUE(file.ok);
    EXPECT_NE(file.errors.find("IGCLib: parse error in B record"), std::string::npos);
    ASSERT_EQ(file.igc.fixes.size(), 2u);
    const IgcFix& first = file.igc.fixes[0];
    EXPECT_EQ(first.fxa, 1);
    EXPECT_EQ(first.siu, 4);
    EXPECT_EQ(first.enl, 0);
    EXPECT_EQ(first.pressureAltitude, 1000);
    EXPECT_EQ(first.gnssAltitude, 1010);
    EXPECT_EQ(first.latDegrees, 47);
    EXPECT_FLOAT_EQ(first.latMinutes, 12.345f);
    const IgcFix& second = file.igc.fixes[1];
    EXPECT_EQ(second.secondsOfDay(), 12 * 3600 + 2);
    // Southern and western positions have the sign on degrees and minutes alike, so the two parts
    // can be added without looking at the hemisphere.
    EXPECT_EQ(second.latDegrees, -47);
    EXPECT_FLOAT_EQ(second.latMinutes, -12.345f);
    EXPECT_EQ(second.lonDegrees, -8);
    EXPECT_FLOAT_EQ(second.lonMinutes, -12.345f);
    EXPECT_EQ(second.validity, 'V');
    EXPECT_EQ(second.pressureAltitude, -12); // read as it is
    EXPECT_EQ(second.gnssAltitude, -34);
    IGCLib copy = file.igc;
    EXPECT_NE(copy.toText().find("V-0012-0034"), std::string::npos) << "negative altitudes keep their sign";
}

TEST(IGCLib, ExtensionsComeFromTheirColumnsAndAreAbsentPastTheLineEnd)
{
    IgcRead file(std::string(header) +
                 "I033638FXA3940SIU4143ENL\r\n"
                 "B1200004712345N00812345EA010000101002312345\r\n"
                 "B1200014712345N00812345EA01000010100231\r\n" // SIU half there, ENL beyond the end
                 "B1200024712345N00812345EA0100001010\r\n");
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.igc.fixes.size(), 3u);
    // Columns are kept as the file counts them, from 1.
    EXPECT_EQ(file.igc.fxaColumn, 36);
    EXPECT_EQ(file.igc.siuColumn, 39);
    EXPECT_EQ(file.igc.enlColumn, 41);
    EXPECT_EQ(file.igc.fixes[0].fxa, 23);
    EXPECT_EQ(file.igc.fixes[0].siu, 12);
    EXPECT_EQ(file.igc.fixes[0].enl, 345);
    EXPECT_EQ(file.igc.fixes[1].fxa, 23);
    // Just one of the two SIU characters is there. The lone digit 1 is not taken as a value; the
    // default 4 stays.
    EXPECT_EQ(file.igc.fixes[1].siu, 4);
    EXPECT_EQ(file.igc.fixes[1].enl, 0);
    EXPECT_EQ(file.igc.fixes[2].fxa, 1);
    EXPECT_EQ(file.igc.fixes[2].siu, 4);

    // Other extensions are reported; a second file's fixes use its own columns.
    file.read(std::string(header) + "I023638FXA3941TAS\r\nB1200004712345N00812345EA0100001010\r\n");
    EXPECT_NE(file.errors.find("Extension: TAS, start = 39"), std::string::npos) << file.errors;
    file.read(std::string(header) + "B1200004712345N00812345EA010000101002312345\r\n");
    ASSERT_EQ(file.igc.fixes.size(), 1u);
    EXPECT_EQ(file.igc.fixes[0].fxa, 1);
}

TEST(IGCLib, AnyNonZeroPressureAltitudeSwitchesTheWholeFile)
{
    struct Case { const char* fixes; double altitude0; double altitude1; };
    // With all pressure altitudes at 0 the GNSS values 1010 and 1020 are used. In the second case
    // one pressure altitude of 900 is enough to use pressure for every fix, so the first one gives
    // 0 and not 1010; the two sources are not mixed in one flight.
    const Case cases[] = {
        {"B1200004712345N00812345EA0000001010\r\nB1200014712345N00812345EA0000001020\r\n", 1010, 1020},
        {"B1200004712345N00812345EA0000001010\r\nB1200014712345N00812345EA0090001020\r\n", 0, 900},
    };
    for (const Case& c : cases) {
        IgcRead file(std::string(header) + c.fixes);
        EXPECT_EQ(file.igc.getAltitude(0), c.altitude0);
        EXPECT_EQ(file.igc.getAltitude(1), c.altitude1);
        // An index past the last fix gives 0.
        EXPECT_EQ(file.igc.getAltitude(2), 0.0);
    }
}

TEST(IGCLib, ShortTaskKeepsItsPointsAndWarns)
{
    // The declaration announces 3 turnpoints, but the B record ends the task after two of them.
    // The point that follows the fix comes too late to be added.
    IgcRead file(std::string(header) +
                 "C170626120000170626000103My task\r\n"
                 "C0000000N00000000E\r\nC4700000N00800000EStart\r\n"
                 "C4710000N00810000ETP1\r\nC4720000N00820000ETP2\r\n"
                 "B1200004712345N00812345EA0100001010\r\n"
                 "C4730000N00830000ELate\r\n");
    ASSERT_TRUE(file.ok) << file.errors;
    ASSERT_TRUE(file.igc.hasTask);
    // The count stays as declared while the list holds what was found, 3 against 2. Loops over the
    // turnpoints therefore have to go by the size of the list.
    EXPECT_EQ(file.igc.task.turnpointCount, 3);
    EXPECT_EQ(file.igc.task.name, "My task");
    ASSERT_EQ(file.igc.task.turnpoints.size(), 2u);
    EXPECT_EQ(file.igc.task.turnpoints[1].name, "TP2");
    EXPECT_EQ(file.igc.task.start.name, "Start");
    EXPECT_NE(file.errors.find("IGCLib: warning: Missing task point (TP 3)!"), std::string::npos) << file.errors;
    EXPECT_EQ(file.igc.fixes.size(), 1u) << "reading goes on after the task";
    EXPECT_NE(file.errors.find("Warning: extra C record: C4730000N00830000ELate"), std::string::npos);
}

TEST(IGCLib, RestOfALongLineIsNeverARecord)
{
    std::string fix = "B1200004712345N00812345EA0100001010";
    // 4 + 251 characters fill the line up to 255, so a reader that took it in pieces of that
    // length would find a complete B record at the start of the next piece.
    std::string longLine = "LXXX" + std::string(251, 'x') + fix; // the fix starts at character 256
    IgcRead file(std::string(header) + longLine + "\r\n" + "B1200014712345N00812345EA0200002010\r\n");
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.igc.fixes.size(), 1u);
    // The altitude tells the fixes apart: 2000 belongs to the real record, 1000 to the one inside
    // the long line.
    EXPECT_EQ(file.igc.fixes[0].pressureAltitude, 2000);
}

TEST(IGCLib, WritingReplacesTheFileThroughATemporaryOne)
{
    TempDir dir;
    std::string path = dir.write("lastflight.igc", "old contents");
    IGCLib igc;
    igc.fixes = {makeFix(100, 1, 2, 3)};
    ASSERT_TRUE(igc.writeFile(path));
    // Nothing of the old contents may remain, and the file has to match toText() exactly.
    EXPECT_EQ(TempDir::read(path), igc.toText());
    // Counts what is in the folder after writing; the flight file should be alone there.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no temporary file left behind";

    testing::internal::CaptureStderr();
    // The folder "missing" does not exist and writing does not create it, so the call fails with a
    // message.
    EXPECT_FALSE(igc.writeFile(dir.file("missing/folder.igc")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("IGCLib: Couldn't open output file '"), std::string::npos);
}

TEST(IGCLib, LineEndsInsideTextsCannotStartRecords)
{
    IGCLib igc;
    // The line end is followed by a complete, valid B record. The object has no fixes of its own,
    // so a fix found on reading back could only come from this text.
    igc.pilot = "Jo\r\nB1200004712345N00812345EA0100001010";
    TempDir dir;
    ASSERT_TRUE(igc.writeFile(dir.file("x.igc")));
    IGCLib back;
    ASSERT_TRUE(back.readFile(dir.file("x.igc")));
    EXPECT_TRUE(back.fixes.empty());
}
