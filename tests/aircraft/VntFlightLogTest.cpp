/*
 * Exercises the flight log from its binary records up to its IGC export. Helpers build records
 * with known values, and the tests write them through a log in a temporary directory. They then
 * check the raw bytes of the file, the records read back, or the IGC file after a second IGCLib
 * has parsed it. Failures are checked by return value and by the message logged or printed. The
 * byte offsets, record counts and file sizes expected here rest on a record of 52 bytes, so a
 * change of the layout touches many of them.
 */
#include "aircraft/VntFlightLog.h"

#include "aircraft/IGCLib.h"
#include "flight/VntAircraftControls.h"
#include "support/BtkLogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

// Gives two lowercase digits per byte, high half first, so 0x7f becomes "7f". As text, a mismatch
// shows up readably in the test output.
std::string hexOf(const uint8_t* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Packed little-endian by an outside tool from the same values.
const char* const goldenRecord = "80f030470000000000c04740000000000080204000000000004a934000002041000020c00000874"
                                 "37fc10cff7f19800068003930";

// Sets fields of different widths and signs, so that a swapped, shifted or wrongly ordered field
// changes the encoded bytes. The golden string belongs to exactly these values: change one and the
// string has to be made anew.
VntFlightLogRecord knownRecord()
{
    VntAircraftControls controls;
    controls.elevator = 0.8;
    controls.trim = 0.5; // the sum is limited to 1: 127
    controls.aileron = -0.5;
    controls.rudder = 0.1;
    controls.flaps = 1.0;
    controls.throttle = 0.5;
    controls.airbrakes = 0.1;
    controls.engineExtended = true;
    controls.waterValve = 1;
    VntFlightLogRecord record;
    record.time = 45296.5f;
    record.latitude = 47.5;
    record.longitude = 8.25;
    record.altitude = 1234.5;
    record.roll = 10.0f;
    record.pitch = -2.5f;
    record.heading = 270.0f;
    record.setControls(&controls);
    record.setWater(50.2, 100.0);
    return record;
}

VntFlightLogRecord recordAt(float time, double altitude = 500.0, uint16_t flags = 0)
{
    VntFlightLogRecord record;
    record.time = time;
    // The latitude moves with the time, 1e-5 degrees per second: a record at 100 s lies at 47.001.
    // Tests that need a certain position overwrite it after the call.
    record.latitude = 47.0 + time * 1e-5;
    record.longitude = 8.0;
    record.altitude = altitude;
    record.flags = flags;
    return record;
}

// A failed ASSERT in here leaves only this helper, and the calling test goes on. A count of 0
// writes nothing, which gives the empty log of the export test.
void writeRecords(VntFlightLog& log, int count, float start, float step)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(log.writeRecord(recordAt(start + step * static_cast<float>(i))));
}

// Compares what encode() writes rather than the structs in memory, so padding between the fields
// has no influence.
bool sameRecord(const VntFlightLogRecord& a, const VntFlightLogRecord& b)
{
    uint8_t x[VntFlightLogRecord::size], y[VntFlightLogRecord::size];
    a.encode(x);
    b.encode(y);
    return hexOf(x, sizeof x) == hexOf(y, sizeof y);
}

} // namespace

TEST(VntFlightLog, RecordOfKnownValuesIsTheGolden52Bytes)
{
    VntFlightLogRecord record = knownRecord();
    uint8_t bytes[VntFlightLogRecord::size];
    record.encode(bytes);
    EXPECT_EQ(hexOf(bytes, sizeof bytes), goldenRecord);

    TempDir dir;
    VntFlightLog log;
    ASSERT_TRUE(log.open(dir.file("flight.log"), false));
    ASSERT_TRUE(log.writeRecord(record));
    // The log is still open here, so the bytes are found only if writeRecord() has already passed
    // them on to the file.
    std::string file = TempDir::read(dir.file("flight.log"));
    ASSERT_EQ(file.size(), 52u) << "flushed with every record";
    EXPECT_EQ(hexOf(reinterpret_cast<const uint8_t*>(file.data()), file.size()), goldenRecord);
    VntFlightLogRecord back;
    ASSERT_TRUE(log.readRecordAt(0, back));
    EXPECT_TRUE(sameRecord(back, record));
    EXPECT_EQ(back.time, 45296.5f);
    EXPECT_EQ(back.elevator, 127);
    EXPECT_EQ(back.flaps, 255);
    // Nothing in knownRecord() sets the gear, so its flag comes from the default controls. The
    // other two follow from engineExtended and waterValve.
    EXPECT_EQ(back.flags, VntFlightLogRecord::GEAR_DOWN | VntFlightLogRecord::ENGINE_EXTENDED |
                              VntFlightLogRecord::WATER_VALVE_OPEN);
}

TEST(VntFlightLog, ControlBytesTruncateTowardZero)
{
    using C = VntAircraftControls;
    struct Case
    {
        std::function<void(C&)> set;
        int elevator, aileron, rudder, flaps, throttle, airbrakes;
    };
    const Case cases[] = {
        {[](C& c) { c.elevator = 0.8; c.trim = 0.5; c.flaps = 1.0; }, 127, 0, 0, 255, 0, 0},
        {[](C& c) { c.elevator = -0.9; c.trim = -0.5; c.aileron = 0.999; }, -127, 126, 0, 0, 0, 0},
        {[](C& c) { c.elevator = 0.3; c.trim = -0.1; c.rudder = -0.5; c.throttle = 0.999; }, 25, 0, -63, 0, 254, 0},
        // Out of the lever's range the byte stays at the nearer end instead of wrapping.
        {[](C& c) { c.flaps = 1.7; c.airbrakes = 0.5; }, 0, 0, 0, 255, 0, 127},
        {[](C& c) { c.flaps = -0.3; }, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        // Fresh controls and a fresh record per case: the zeros expected for the untouched
        // controls depend on the defaults, not on the case before.
        C controls;
        k.set(controls);
        VntFlightLogRecord r;
        r.setControls(&controls);
        EXPECT_EQ(r.elevator, k.elevator);
        EXPECT_EQ(r.aileron, k.aileron);
        EXPECT_EQ(r.rudder, k.rudder);
        EXPECT_EQ(r.flaps, k.flaps);
        EXPECT_EQ(r.throttle, k.throttle);
        EXPECT_EQ(r.airbrakes, k.airbrakes);
    }
    // Without controls: zero bytes and no control flags; the other flags stay.
    VntFlightLogRecord r = knownRecord();
    r.flags |= VntFlightLogRecord::TOW_ATTACHED;
    r.setControls(nullptr);
    // The bitwise or is zero only if all six bytes are, negative ones included.
    EXPECT_EQ(r.elevator | r.aileron | r.rudder | r.flaps | r.throttle | r.airbrakes, 0);
    EXPECT_EQ(r.flags, VntFlightLogRecord::TOW_ATTACHED);
    // With a second argument of 0 there is nothing to take a share of, and the byte has to come
    // out as 0.
    r.setWater(10, 0);
    EXPECT_EQ(r.water, 0);
}

TEST(VntFlightLog, RecordWithAnotherCheckValueIsRefused)
{
    VntFlightLogRecord record = knownRecord();
    // encode() writes this field as it stands and does not work it out from the contents, which is
    // how the wrong value gets into the file.
    record.checksum = 12344;
    uint8_t bytes[VntFlightLogRecord::size];
    record.encode(bytes);
    TempDir dir;
    std::string path = dir.write("flight.log", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    VntFlightLog log;
    // Opened for appending because opening without it would empty the file just written.
    ASSERT_TRUE(log.open(path, true));
    VntFlightLogRecord read;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.readRecordAt(0, read));
    // The whole text is compared, so one more message on stderr during the read would fail this
    // too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: flight log record has illegal checksum: 12344\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.readRecordAt(5, read)) << "beyond the end";
    testing::internal::GetCapturedStderr();
}

// The torn tails are none, part of a record, and 51 bytes, one short of a whole record and so the
// longest possible. Resuming has to ignore the tail when counting and write over it: after 1000
// records the next one starts at byte 52000, and the file ends at 52052 whatever the tail was.
TEST(VntFlightLog, AppendingContinuesAfterTheLastWholeRecord)
{
    struct Case { size_t tornBytes; };
    for (Case c : {Case{0}, Case{20}, Case{51}}) {
        TempDir dir;
        std::string path = dir.file("flight.log");
        {
            // The inner scope closes the log before the junk bytes are added through a separate
            // FILE.
            VntFlightLog log;
            ASSERT_TRUE(log.open(path, false));
            writeRecords(log, 1000, 100.0f, 0.5f);
        }
        if (c.tornBytes) {
            FILE* f = fopen(path.c_str(), "ab");
            std::string junk(c.tornBytes, '\x7f');
            fwrite(junk.data(), 1, junk.size(), f);
            fclose(f);
        }
        VntFlightLog log;
        BtkLogCapture logged;
        ASSERT_TRUE(log.open(path, true));
        EXPECT_EQ(log.getRecordCount(), 1000);
        EXPECT_TRUE(logged.contains("append log file: 1000 records"));
        VntFlightLogRecord next = recordAt(900.0f);
        ASSERT_TRUE(log.writeRecord(next));
        EXPECT_EQ(log.getRecordCount(), 1001);
        std::string bytes = TempDir::read(path);
        ASSERT_EQ(bytes.size(), 1001u * 52u) << c.tornBytes << " torn bytes";
        uint8_t expected[VntFlightLogRecord::size];
        next.encode(expected);
        EXPECT_EQ(bytes.substr(52000), std::string(reinterpret_cast<char*>(expected), 52));
        // Reading an earlier record puts the position back for the next one.
        VntFlightLogRecord read;
        ASSERT_TRUE(log.readRecordAt(999, read));
        // 100 + 0.5 * 999 = 599.5, which a float holds exactly, so comparing for equality is
        // sound.
        EXPECT_EQ(read.time, 100.0f + 0.5f * 999);
        ASSERT_TRUE(log.writeRecord(recordAt(901.0f)));
        // Index 1000 is the record at 900 s, written after the resume, so the one at 901 s has
        // index 1001.
        ASSERT_TRUE(log.readRecordAt(1001, read));
        EXPECT_EQ(read.time, 901.0f);
        // Rewound and read in order, then written: the new record still goes last.
        log.rewind();
        for (int i = 0; i < 1002; ++i)
            ASSERT_TRUE(log.readRecord(read));
        ASSERT_TRUE(log.writeRecord(recordAt(902.0f)));
        EXPECT_EQ(TempDir::read(path).size(), 1003u * 52u);
    }
}

TEST(VntFlightLog, OpeningWithoutAppendTruncatesAndAMissingLogCannotBeResumed)
{
    TempDir dir;
    // 520 bytes are the length of ten records. Had they been kept, the count below would be 10 and
    // not 0.
    std::string path = dir.write("flight.log", std::string(520, 'x'));
    VntFlightLog log;
    EXPECT_FALSE(log.writeRecord(recordAt(1))) << "no file yet";
    // -1 means that no file is open, as distinct from 0 for an open but empty log.
    EXPECT_EQ(log.getRecordCount(), -1);
    {
        BtkLogCapture logged;
        ASSERT_TRUE(log.open(path, false));
        EXPECT_TRUE(logged.contains("Open flight log " + path + "(append = false)"));
    }
    EXPECT_EQ(log.getRecordCount(), 0);
    EXPECT_EQ(TempDir::read(path).size(), 0u);
    BtkLogCapture logged;
    // The log still has flight.log open at this point. The failed open gives that up as well, so
    // isOpen() is false afterwards and no empty file is left under the new name.
    EXPECT_FALSE(log.open(dir.file("absent.log"), true));
    EXPECT_TRUE(logged.contains("error: couldn't open flight log " + dir.file("absent.log")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent.log")));
    EXPECT_FALSE(log.isOpen());
}

// Fixes fall 4 s apart in the time of the records, not at a fixed number of records. 120 records
// from 36000 s reach 36059.5 s and give 15 fixes, the last at 36056 s. 20 records from 2 s reach
// 11.5 s and give fixes at 4 s and 8 s only.
TEST(VntFlightLog, IgcExportTakesOneFixPer4Seconds)
{
    struct Case { float start; int count; int fixes; int firstSecond; };
    const Case cases[] = {
        {36000.0f, 120, 15, 36000}, // records 0.5 s apart: every eighth
        {2.0f, 20, 2, 4},           // the first record lies within 4 s of midnight
        {0.0f, 0, 0, 0},            // an empty log: header alone
    };
    for (const Case& c : cases) {
        TempDir dir;
        VntFlightLog log;
        ASSERT_TRUE(log.open(dir.file("flight.log"), false));
        writeRecords(log, c.count, c.start, 0.5f);
        IGCLib igc;
        igc.pilot = "Jo Bloggs";
        igc.frType = "Ventora";
        ASSERT_TRUE(log.writeIgc(dir.file("lastflight.igc"), igc));
        IGCLib back;
        ASSERT_TRUE(back.readFile(dir.file("lastflight.igc")));
        EXPECT_EQ(back.pilot, "Jo Bloggs");
        EXPECT_EQ(back.frType, "Ventora");
        ASSERT_EQ(static_cast<int>(back.fixes.size()), c.fixes) << c.start;
        for (size_t i = 0; i < back.fixes.size(); ++i)
            EXPECT_EQ(back.fixes[i].secondsOfDay(), c.firstSecond + 4 * static_cast<int>(i));
        // The export leaves the log ready for more records.
        ASSERT_TRUE(log.writeRecord(recordAt(50000.0f)));
        // One record more than before the export shows that the new one went to the end and did
        // not overwrite a record at the place where the export stopped reading.
        EXPECT_EQ(TempDir::read(dir.file("flight.log")).size(), 52u * (c.count + 1));
    }
}

// The log's clock runs ahead of UTC by the flight's offset: the fixes carry UTC, wrapped
// into the day, and the header and the declaration the UTC date of the first fix.
TEST(VntFlightLog, IgcExportWritesUtcAndTheDateOfTheFirstFix)
{
    struct Case
    {
        float start;   // s of the local day
        int offset;    // s ahead of UTC
        IgcDate date;  // the flight's (local) date
        int firstUtc;  // s of the UTC day
        IgcDate utcDate;
    };
    // The UTC second is start minus offset, brought into 0 to 86399, and the date follows the
    // wrap. 3600 - 7200 = -3600 becomes 82800, 23:00 of the day before, so 1 July turns into 30
    // June. 86390 + 3600 = 89990 becomes 3590 of the next day, which carries 31 December into the
    // new year.
    const Case cases[] = {
        {14 * 3600.0f, 7200, {21, 6, 2025}, 12 * 3600, {21, 6, 2025}},
        {3600.0f, 7200, {1, 7, 2025}, 23 * 3600, {30, 6, 2025}},          // the day before in UTC
        {86390.0f, -3600, {31, 12, 2025}, 3590, {1, 1, 2026}},            // the day after
        {86396.0f, 0, {21, 6, 2025}, 86396, {21, 6, 2025}},               // the start's date past midnight
        {3600.0f, 7200, {0, 0, 0}, 23 * 3600, {0, 0, 0}},                 // a date not known stays so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TempDir dir;
        VntFlightLog log;
        ASSERT_TRUE(log.open(dir.file("flight.log"), false));
        writeRecords(log, 24, c.start, 0.5f);
        IGCLib igc;
        igc.date = c.date;
        igc.hasTask = true;
        // Both dates of the declaration start as the local date, so each has to be moved to UTC
        // along with the header's.
        igc.task.day = igc.task.flightDay = c.date.day;
        igc.task.month = igc.task.flightMonth = c.date.month;
        igc.task.year = igc.task.flightYear = c.date.year;
        igc.task.start = IgcPoint(47.0, 8.0, "A");
        igc.task.finish = IgcPoint(47.1, 8.0, "B");
        ASSERT_TRUE(log.writeIgc(dir.file("out.igc"), igc, c.offset));
        IGCLib back;
        ASSERT_TRUE(back.readFile(dir.file("out.igc")));
        // 24 records cover 11.5 s, which gives fixes at 0, 4 and 8 s after the start. From 86396 s
        // they read 86396, 0 and 4, hence the remainder below, while the date stays that of the
        // first.
        ASSERT_EQ(back.fixes.size(), 3u);
        for (size_t i = 0; i < back.fixes.size(); ++i)
            EXPECT_EQ(back.fixes[i].secondsOfDay(), (c.firstUtc + 4 * static_cast<int>(i)) % 86400) << i;
        EXPECT_EQ(back.date.day, c.utcDate.day);
        EXPECT_EQ(back.date.month, c.utcDate.month);
        // The file carries two digits of the year, so 2025 reads back as 25.
        EXPECT_EQ(back.date.year, c.utcDate.year % 100);
        EXPECT_EQ(back.task.day, c.utcDate.day);
        EXPECT_EQ(back.task.flightDay, c.utcDate.day);
        EXPECT_EQ(back.task.flightMonth, c.utcDate.month);
    }
}

// Checks the text of the B lines directly, without IGCLib's reader, so that an error shared by
// writer and reader cannot cancel out. Positions are degrees and thousandths of minutes: -33.25 is
// 33 degrees 15.000 minutes south, "3315000S". Altitudes lose their fraction, 1234.9 to 1234. The
// last three digits are 500 with the engine, tow, winch or thermal flag set, and 0 for gear and
// water valve.
TEST(VntFlightLog, IgcFixesCarryPositionAltitudeAndEngineNoise)
{
    TempDir dir;
    VntFlightLog log;
    ASSERT_TRUE(log.open(dir.file("flight.log"), false));
    struct Case { double lat, lon, altitude; uint16_t flags; const char* position; int storedAltitude; int enl; };
    const Case cases[] = {
        {47.5, 8.25, 1234.9, 0, "4730000N00815000E", 1234, 0},
        {-33.25, -70.5, -12.0, VntFlightLogRecord::ENGINE_RUNNING, "3315000S07030000W", -12, 500},
        {10.0, 20.0, 900.0, VntFlightLogRecord::TOW_ATTACHED, "1000000N02000000E", 900, 500},
        {10.0, 20.0, 900.0, VntFlightLogRecord::WINCH_ATTACHED, "1000000N02000000E", 900, 500},
        {10.0, 20.0, 900.0, VntFlightLogRecord::THERMAL_VISUALS, "1000000N02000000E", 900, 500},
        {10.0, 20.0, 900.0, VntFlightLogRecord::GEAR_DOWN | VntFlightLogRecord::WATER_VALVE_OPEN,
         "1000000N02000000E", 900, 0},
    };
    // 46862 s is 13:01:02, the "130102" checked at the end. The records are spaced 4 s apart so
    // that each becomes a fix of its own; closer together, some would be dropped and the lines
    // would no longer match the cases.
    float time = 3600.0f * 13 + 62.0f;
    for (const Case& c : cases) {
        VntFlightLogRecord r = recordAt(time, c.altitude, c.flags);
        r.latitude = c.lat;
        r.longitude = c.lon;
        ASSERT_TRUE(log.writeRecord(r));
        time += 4.0f;
    }
    IGCLib igc;
    ASSERT_TRUE(log.writeIgc(dir.file("out.igc"), igc));
    std::string text = TempDir::read(dir.file("out.igc"));
    size_t at = text.find("\r\nB");
    for (const Case& c : cases) {
        // Has to come before the substr: adding 2 to npos would wrap round to a small offset and
        // read from the start of the text.
        ASSERT_NE(at, std::string::npos);
        // Skips the line break and takes the whole line: 7 characters of "B" and time, 17 of
        // position and 19 for the rest make 43.
        std::string line = text.substr(at + 2, 43);
        EXPECT_EQ(line.substr(7, 17), c.position) << line;
        char tail[32];
        // The same altitude is expected in both altitude fields. "%05d" counts the minus sign, so
        // -12 becomes "-0012" and the line keeps its length.
        snprintf(tail, sizeof tail, "A%05d%05d00105%03d", c.storedAltitude, c.storedAltitude, c.enl);
        EXPECT_EQ(line.substr(24), tail) << line;
        at = text.find("\r\nB", at + 2);
    }
    EXPECT_EQ(text.substr(text.find("\r\nB") + 2, 7), "B130102");
}

// Three good records at 100, 104 and 108 s give the one with the wrong check value index 3, the
// number in the message. Here the export fails as a whole, whereas a record with values out of
// range only ends it early.
TEST(VntFlightLog, BadRecordStopsTheExportWithoutAnIgcFile)
{
    TempDir dir;
    std::string path = dir.file("flight.log");
    {
        VntFlightLog log;
        ASSERT_TRUE(log.open(path, false));
        writeRecords(log, 3, 100.0f, 4.0f);
        VntFlightLogRecord bad = recordAt(112.0f);
        bad.checksum = 1;
        ASSERT_TRUE(log.writeRecord(bad));
        writeRecords(log, 2, 116.0f, 4.0f);
    }
    VntFlightLog log;
    ASSERT_TRUE(log.open(path, true));
    IGCLib igc;
    BtkLogCapture logged;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.writeIgc(dir.file("flight_X.igc"), igc));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("illegal checksum: 1"), std::string::npos);
    EXPECT_TRUE(logged.contains("error: couldn't read flight log record 3"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("flight_X.igc")));
    // The count includes the refused record and the two after it, since all six were written in
    // full.
    EXPECT_EQ(log.getRecordCount(), 6);
}

// A damaged log (read back on resume, or written by a crashed run) must not reach the
// integer casts of the export: the read ends at the first record out of range, and the
// IGC file holds the good fixes before it.
TEST(VntFlightLog, RecordsOutOfRangeEndTheExportAfterTheGoodFixes)
{
    const double nan = std::nan("");
    struct Case { const char* name; float time; double lat, lon; };
    const Case cases[] = {
        {"NaN latitude", 120.0f, nan, 8.0},
        {"infinite longitude", 120.0f, 47.0, HUGE_VAL},
        {"latitude beyond the pole", 120.0f, 90.5, 8.0},
        {"longitude beyond 180", 120.0f, 47.0, -180.25},
        {"NaN time", std::nanf(""), 47.0, 8.0},
        {"time beyond a day and a half", 5.0e9f, 47.0, 8.0},
        {"negative time", -10.0f, 47.0, 8.0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        VntFlightLog log;
        ASSERT_TRUE(log.open(dir.file("flight.log"), false));
        writeRecords(log, 3, 100.0f, 4.0f);
        VntFlightLogRecord bad = recordAt(c.time);
        // Set in all cases, because recordAt() derives the latitude from the time: a NaN or huge
        // time would otherwise spoil the latitude too, and the check of the time would not be
        // tested alone.
        bad.latitude = c.lat;
        bad.longitude = c.lon;
        // Writing does not check the ranges, so the bad record does reach the file. It is the
        // reading side that refuses it.
        ASSERT_TRUE(log.writeRecord(bad));
        writeRecords(log, 2, 124.0f, 4.0f);
        IGCLib igc;
        BtkLogCapture logged;
        ASSERT_TRUE(log.writeIgc(dir.file("lastflight.igc"), igc)) << c.name;
        EXPECT_TRUE(logged.contains("record out of range")) << c.name;
        IGCLib back;
        ASSERT_TRUE(back.readFile(dir.file("lastflight.igc"))) << c.name;
        ASSERT_EQ(back.fixes.size(), 3u) << c.name;
        EXPECT_EQ(back.fixes.back().secondsOfDay(), 108) << c.name;
        EXPECT_NEAR(back.fixes.front().latitude(), 47.001, 1e-3) << c.name;
        // A resume reads no further either.
        VntFlightLogRecord record;
        EXPECT_TRUE(log.readRecordAt(2, record));
        EXPECT_FALSE(log.readRecordAt(3, record)) << c.name;
    }
}

// The tolerances follow from the 0.1 m of distance error divided by the time: over 0.5 s it makes
// 0.2 m/s, over 100 s only 0.001. A negative time difference is taken as a passage of midnight:
// 0.5 - 86399.5 + 86400 = 1 s.
TEST(VntFlightLog, SpeedBetweenTheLastTwoRecords)
{
    const double metre = 1.0 / 111195.0; // degrees of latitude
    // The cosine formula is good to about 0.1 m, so the constant is pinned over 10 km.
    struct Case { float timeA, timeB; double northM; double speed; double tolerance; };
    const Case cases[] = {
        {36000.0f, 36000.5f, 10.0, 20.0, 0.25},
        {36000.0f, 36100.0f, 10000.0, 100.0, 0.002},
        {86399.5f, 0.5f, 30.0, 30.0, 0.15},    // across midnight: 1 s
        {36000.0f, 36000.0f, 10.0, 0.0, 0.0},  // no time between them
        {36000.0f, 36001.0f, 0.0, 0.0, 0.15},
    };
    for (const Case& c : cases) {
        VntFlightLogRecord a = recordAt(c.timeA), b = recordAt(c.timeB);
        // Replaces the latitudes that recordAt() derived from the times, which would add a
        // distance of their own.
        a.latitude = 47.0;
        b.latitude = 47.0 + c.northM * metre;
        a.longitude = b.longitude = 8.0;
        BtkLogCapture logged;
        EXPECT_NEAR(VntFlightLog::speedBetween(a, b), c.speed, c.tolerance) << c.timeA << " " << c.timeB;
        // The message has to appear when the times are equal and stay away otherwise.
        EXPECT_EQ(logged.contains("same time"), c.timeA == c.timeB);
    }
    // East at the equator uses the same 111195 m per degree.
    VntFlightLogRecord a = recordAt(100.0f), b = recordAt(300.0f);
    a.latitude = b.latitude = 0.0;
    a.longitude = 10.0;
    b.longitude = 10.0 + 10000.0 * metre;
    EXPECT_NEAR(VntFlightLog::speedBetween(a, b), 50.0, 0.001);
}
