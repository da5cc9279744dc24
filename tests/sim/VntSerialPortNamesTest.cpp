/*
 * Checks how a Windows-style COM name is turned into a number and then into the device at that
 * place in a naturally sorted port list.
 */
#include "sim/VntSerialPortNames.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace VntSerialPortNames;

TEST(SerialPortNames, ComNumberTakesOnlyComAndDigits)
{
    struct Case
    {
        const char* name;
        int number;
    };
    // 0 stands for "not a COM name" and is also the result for COM0 and for a number too large for
    // an int.
    const Case cases[] = {{"COM1", 1},  {"com3", 3},     {"CoM12", 12}, {"COM0", 0},   {"COM", 0},
                          {"COM1a", 0}, {"COM-1", 0},    {"XCOM1", 0},  {"ttyS0", 0},  {"COM99999999999", 0},
                          {"", 0},      {"/dev/ttyUSB0", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(comNumber(c.name), c.number) << c.name;
}

TEST(SerialPortNames, ComIsTheNthPortInNaturalOrder)
{
    std::vector<std::string> ports = {"ttyUSB0", "ttyS10", "ttyS2", "ttyS1", "ttyACM0"};
    std::sort(ports.begin(), ports.end(), naturalLess);
    // Digits compare as numbers, so ttyS2 comes before ttyS10. The cases below count from 1 in
    // this order: COM4 is ttyS10.
    EXPECT_EQ(ports, (std::vector<std::string>{"ttyACM0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB0"}));
    struct Case
    {
        const char* name;
        const char* device;
    };
    const Case cases[] = {
        {"COM1", "ttyACM0"}, {"COM4", "ttyS10"}, {"com5", "ttyUSB0"},
        {"COM6", "COM6"}, // beyond the list: opened as named, and fails there
        {"ttyS2", "ttyS2"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deviceName(c.name, ports), c.device) << c.name;
    EXPECT_EQ(deviceName("COM1", {}), "COM1");
}
