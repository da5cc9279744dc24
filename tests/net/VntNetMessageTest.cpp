/*
 * Checks the byte layout and failure behaviour of VntNetMessage, a buffer whose fields are written
 * and read in order. Writes leave the shared cursor at the end, so round-trip tests rewind before
 * reading, while messages built from received bytes are read at once. A failed number read leaves
 * cursor and target alone; a failed string read keeps what it consumed. The task tests send whole
 * lists of turn points through writeTask and readTask.
 */
#include "navdata/VntTask.h"
#include "net/protocol/VntNetMessage.h"

#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

TEST(VntNetMessage, FieldsAreLittleEndianAndSignedOnesReinterpretTheirBits)
{
    VntNetMessage m;
    m.writeUInt8(0xAB);
    m.writeUInt16(static_cast<uint16_t>(int16_t{-2}));
    m.writeUInt32(0x12345678);
    m.writeUInt32(static_cast<uint32_t>(int32_t{-1}));
    m.writeFloat(1.0f);
    // The 16-bit -2 is 0xFFFE and goes out as FE FF; 1.0f is 0x3F800000 and goes out as 00 00 80
    // 3F.
    EXPECT_EQ(hexText(m.bytes()), "AB FE FF 78 56 34 12 FF FF FF FF 00 00 80 3F");
    EXPECT_EQ(m.cursor(), m.size());

    m.rewind();
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0, s32 = 0;
    float f = 0;
    ASSERT_TRUE(m.readUInt8(u8) && m.readUInt16(u16) && m.readUInt32(u32) && m.readUInt32(s32) && m.readFloat(f));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(static_cast<int16_t>(u16), -2);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(static_cast<int32_t>(s32), -1);
    EXPECT_EQ(f, 1.0f);
    EXPECT_FALSE(m.readUInt8(u8));
}

TEST(VntNetMessage, ShortReadKeepsCursorAndValue)
{
    struct Case { const char* name; size_t bytes; std::function<bool(VntNetMessage&)> read; };
    // Each callback returns true if the read succeeded or if it changed v, so one EXPECT_FALSE
    // covers both rules. The byte counts are one short of the field, such as 3 of 4 for u32.
    const Case cases[] = {
        {"u8", 0, [](VntNetMessage& m) { uint8_t v = 7; return m.readUInt8(v) || v != 7; }},
        {"u16", 1, [](VntNetMessage& m) { uint16_t v = 7; return m.readUInt16(v) || v != 7; }},
        {"u32", 3, [](VntNetMessage& m) { uint32_t v = 7; return m.readUInt32(v) || v != 7; }},
        {"float", 3, [](VntNetMessage& m) { float v = 7; return m.readFloat(v) || v != 7; }},
    };
    for (const Case& c : cases) {
        // One byte already read, then fewer than the field needs.
        std::vector<uint8_t> bytes(1 + c.bytes, 0x11);
        VntNetMessage m = received(bytes);
        uint8_t first = 0;
        ASSERT_TRUE(m.readUInt8(first));
        EXPECT_FALSE(c.read(m)) << c.name;
        EXPECT_EQ(m.cursor(), 1u) << c.name;
    }
}

TEST(VntNetMessage, NonFiniteFloatIsRefusedWithoutMovingTheCursor)
{
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        VntNetMessage m;
        // Writing takes NaN and infinities as they are; it is the read that refuses them, although
        // all four bytes are present.
        m.writeFloat(bad);
        m.rewind();
        float out = 3;
        EXPECT_FALSE(m.readFloat(out));
        EXPECT_EQ(out, 3);
        EXPECT_EQ(m.cursor(), 0u);
    }
}

TEST(VntNetMessage, StringsEndWithOneZeroByte)
{
    VntNetMessage m;
    m.writeString("");
    m.writeString("Zürich");
    // The explicit length keeps the inner zero byte and "off" in the string. writeString must stop
    // at that zero, or "off" would be read as the start of the next field.
    m.writeString(std::string("cut\0off", 7));
    EXPECT_EQ(hexText(m.bytes()), "00 5A C3 BC 72 69 63 68 00 63 75 74 00");
    m.rewind();
    std::string empty = "x", city, cut;
    ASSERT_TRUE(m.readString(empty) && m.readString(city) && m.readString(cut));
    EXPECT_EQ(empty, "x"); // appended nothing
    EXPECT_EQ(city, "Zürich");
    EXPECT_EQ(cut, "cut");
}

TEST(VntNetMessage, StringWithoutZeroByteFailsKeepingWhatItRead)
{
    VntNetMessage m = received(hexBytes("41 42"));
    std::string out = ">";
    EXPECT_FALSE(m.readString(out));
    // Unlike the number reads, this one appends as it goes, so after a failure the target has
    // already changed.
    EXPECT_EQ(out, ">AB");
    EXPECT_EQ(m.cursor(), 2u);
}

TEST(VntNetMessage, RestTakesEverythingAfterTheCursor)
{
    VntNetMessage m = received(hexBytes("01 02 03"));
    uint8_t first = 0;
    m.readUInt8(first);
    std::vector<uint8_t> rest;
    m.readRest(rest);
    EXPECT_EQ(rest, (std::vector<uint8_t>{2, 3}));
    EXPECT_EQ(m.remaining(), 0u);
}

namespace {

VntTaskPoint point(int zone, double radius, double angle1, double angle2)
{
    VntTaskPoint p;
    // Latitude and longitude are exact in a 4-byte float, so the tests can compare them with
    // EXPECT_EQ after the trip.
    p.lat = 46.5;
    p.lon = -7.25;
    p.elevation = -3.9;
    p.oz = zone;
    p.radius = radius;
    p.angle1 = angle1;
    p.angle2 = angle2;
    p.maxAltitude = 2000;
    p.autoOrient = 0;
    p.name = "TP";
    return p;
}

} // namespace

TEST(VntNetMessage, TaskWithoutPointsIsOneZeroByte)
{
    VntNetMessage m;
    m.writeTask(VntTask());
    EXPECT_EQ(hexText(m.bytes()), "00");
    m.rewind();
    // A successful read replaces the list, so these two entries must be gone.
    std::vector<VntTaskPoint> points(2);
    ASSERT_TRUE(m.readTask(points));
    EXPECT_TRUE(points.empty());
}

TEST(VntNetMessage, ZoneTypeDecidesWhichAnglesTravel)
{
    struct Case { int zone; size_t angleBytes; double angle1; double angle2; };
    // Read back: a cylinder has neither angle, a line only angle 1 (angle 2 is 180).
    const Case cases[] = {{VntTaskPoint::CYLINDER, 0, 0, 180}, {VntTaskPoint::SECTOR, 4, 135, 45},
                          {VntTaskPoint::LINE, 2, 135, 180}};
    for (const Case& c : cases) {
        VntTask task;
        task.addTurnPoint(point(c.zone, 505, 135.8, 45.2));
        VntNetMessage m;
        m.writeTask(task);
        // Count byte, latitude, longitude, five bytes for elevation, zone type and radius, the
        // angles at two bytes each, then "TP" with its zero byte: 17 bytes for a cylinder, 19 for
        // a line, 21 for a sector.
        EXPECT_EQ(m.size(), 1 + 4 + 4 + 2 + 1 + 2 + c.angleBytes + 3) << c.zone;
        m.rewind();
        std::vector<VntTaskPoint> points;
        ASSERT_TRUE(m.readTask(points)) << c.zone;
        ASSERT_EQ(points.size(), 1u);
        const VntTaskPoint& p = points[0];
        EXPECT_EQ(p.oz, c.zone);
        EXPECT_EQ(p.angle1, c.angle1) << c.zone;
        EXPECT_EQ(p.angle2, c.angle2) << c.zone;
        EXPECT_EQ(p.radius, 500) << "505 m travels as 50";
        EXPECT_EQ(p.elevation, -3) << "truncated towards zero";
        EXPECT_EQ(p.lat, 46.5);
        EXPECT_EQ(p.lon, -7.25);
        EXPECT_EQ(p.maxAltitude, 99999);
        EXPECT_EQ(p.autoOrient, VntTaskPoint().autoOrient) << "members that do not travel keep their default";
        EXPECT_EQ(p.name, "TP");
    }
}

TEST(VntNetMessage, TaskReadFailsOnAnyCutAndLeavesThePointsAlone)
{
    VntTask task;
    task.addTurnPoint(point(VntTaskPoint::SECTOR, 1000, 10, 20));
    task.addTurnPoint(point(VntTaskPoint::CYLINDER, 500, 0, 0));
    VntNetMessage whole;
    whole.writeTask(task);
    // This includes the cut right after the complete first point: points already parsed must not
    // reach the caller's list when a later one fails.
    for (size_t length = 0; length < whole.size(); ++length) {
        VntNetMessage m(whole.data(), length);
        std::vector<VntTaskPoint> points(1);
        points[0].name = "kept";
        EXPECT_FALSE(m.readTask(points)) << length;
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].name, "kept");
    }
}

TEST(VntNetMessage, TaskLongerThanItsCountByteIsCutToMatch)
{
    std::vector<VntTaskPoint> points(300, point(VntTaskPoint::CYLINDER, 500, 0, 0));
    VntNetMessage m;
    // 300 does not fit in one byte. A plain cast would store 44, and the reader would then take
    // the 45th point's bytes for the next field.
    m.writeTask(points);
    m.writeUInt8(0x5A); // the next field of the message
    m.rewind();
    std::vector<VntTaskPoint> read;
    ASSERT_TRUE(m.readTask(read));
    EXPECT_EQ(read.size(), VntNetMessage::maxTaskPoints);
    uint8_t next = 0;
    ASSERT_TRUE(m.readUInt8(next));
    EXPECT_EQ(next, 0x5A);
}
