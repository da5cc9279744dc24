/*
 * Exercises reading, writing and lookup of a gridded map through small files in a temporary
 * directory. One byte string serves as the good file, and the broken ones are mostly cut or
 * altered copies of it. Lookups yield a cell's byte divided by 255, or 0.5 outside the grid or
 * without a map.
 */
#include "support/TempDir.h"
#include "weather/VntThermalMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The header takes 44 bytes: 4 of magic, four 8-byte corners and two 4-byte counts, all in the
// host's byte order. Counts are not checked against values, so a test can make them disagree.
std::string mapBytes(double south, double west, double north, double east, int32_t columns, int32_t rows,
                     const std::string& values)
{
    std::string bytes("THM1");
    for (double v : {south, west, north, east})
        bytes.append(reinterpret_cast<const char*>(&v), 8);
    bytes.append(reinterpret_cast<const char*>(&columns), 4);
    bytes.append(reinterpret_cast<const char*>(&rows), 4);
    return bytes + values;
}

// The explicit length 4 is needed because the first cell is a zero byte, which would otherwise end
// the string.
const std::string twoByTwo = mapBytes(0, 0, 1, 1, 2, 2, std::string("\x00\xff\x80\x40", 4));

TEST(ThermalMap, LooksUpCellsSouthRowFirst)
{
    TempDir dir;
    VntThermalMap map;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(map.read(dir.write("terrain.thm", twoByTwo)));
    testing::internal::GetCapturedStderr();
    // Latitude 0.25 of 2 rows gives row 0 and longitude 0.75 of 2 columns gives column 1, so index
    // 1, byte 255, 1.0. Longitude 1.0 gives column 2, already outside.
    struct Case
    {
        double latitude, longitude, expected;
    } cases[] = {
        {0.25, 0.75, 1.0}, {0.75, 0.25, 128.0 / 255.0}, {0.25, 0.25, 0.0}, {0.75, 0.75, 64.0 / 255.0},
        {2.0, 0.0, 0.5}, {0.5, 1.0, 0.5}, {-0.4, 0.25, 0.0}, // truncation towards zero reads the edge row
        {-1.5, 0.25, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(map.lookup(c.latitude, c.longitude), c.expected) << c.latitude << ", " << c.longitude;
}

TEST(ThermalMap, WithoutMapEveryPointIsHalf)
{
    VntThermalMap map;
    EXPECT_EQ(map.lookup(47.1, 10.2), 0.5);
}

TEST(ThermalMap, RefusesBrokenFilesAndKeepsOldMap)
{
    TempDir dir;
    VntThermalMap map;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(map.read(dir.write("good.thm", twoByTwo)));
    testing::internal::GetCapturedStderr();
    // The empty file expects the magic message, not the short header one. In huge.thm both counts
    // are positive, but their product, 2 to the 60th, does not fit 32 bits.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"short.thm", twoByTwo.substr(0, twoByTwo.size() - 1), "short file"},
        {"header.thm", twoByTwo.substr(0, 30), "short header"},
        {"magic.thm", "THM2" + twoByTwo.substr(4), "bad magic"},
        {"empty.thm", "", "bad magic"},
        {"negative.thm", mapBytes(0, 0, 1, 1, -2, 2, "abcd"), "bad size"},
        {"huge.thm", mapBytes(0, 0, 1, 1, 1 << 30, 1 << 30, "abcd"), "bad size"},
        {"flat.thm", mapBytes(0, 0, 0, 1, 2, 2, "abcd"), "bad size or corners"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(map.read(dir.write(c.name, c.bytes))) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.message), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find(c.name), std::string::npos) << c.name << ": " << log;
        // A refused read that had cleared the map would give 0.5 here.
        EXPECT_DOUBLE_EQ(map.lookup(0.25, 0.75), 1.0) << c.name;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map.read(dir.file("missing.thm")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("VntThermalMap: failed to open"), std::string::npos);
}

TEST(ThermalMap, WrittenMapReadsBack)
{
    TempDir dir;
    VntThermalMap map;
    map.swLatitude = 47.0;
    map.swLongitude = 10.0;
    map.neLatitude = 47.3;
    map.neLongitude = 10.4;
    map.columns = 3;
    map.rows = 2;
    map.data = {1, 2, 3, 4, 5, 255};
    ASSERT_TRUE(map.write(dir.file("terrain.thm")));
    VntThermalMap back;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(back.read(dir.file("terrain.thm")));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(back.data, map.data);
    EXPECT_EQ(back.columns, 3);
    // Row 1 and column 2 of 3 give index 5, the last cell, 255.
    EXPECT_DOUBLE_EQ(back.lookup(47.29, 10.39), 1.0);
}

} // namespace
