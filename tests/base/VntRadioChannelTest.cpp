/*
 * Pins the mapping between a channel index, counted in 25 kHz steps up from 118 MHz, and its text,
 * MHz and kHz forms. The first test takes each index there and back, the second feeds texts that
 * fall between steps, outside the band or are not numbers, and the third fixes the printed form.
 */
#include "base/VntRadioChannel.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(VntRadioChannel, EveryChannelReadsBackFromItsText)
{
    for (int c = 0; c < VntRadioChannel::COUNT; ++c) {
        const uint16_t channel = static_cast<uint16_t>(c);
        const std::string text = VntRadioChannel::toText(channel);
        EXPECT_EQ(VntRadioChannel::fromText(text.c_str()), channel) << text;
        EXPECT_EQ(VntRadioChannel::fromMHz(VntRadioChannel::toMHz(channel)), channel);
        // The way a situation file gives it: a decimal text read as a double.
        char printed[32];
        // Channel 1 prints as 118.025, channel 2 as 118.050, so trailing zeros that toText()
        // leaves out are read too.
        snprintf(printed, sizeof printed, "%.3f", 118 + c / 40.0);
        EXPECT_EQ(VntRadioChannel::fromText(printed), channel) << printed;
    }
}

TEST(VntRadioChannel, TextSelectsTheStepAtOrBelowWithinTheBand)
{
    struct Case { const char* text; int channel; };
    // 122.512 lies 180.48 steps above 118 and selects 180. As a double, 118.05 - 118 is slightly
    // under 0.05, so plain truncation would give 1 instead of 2.
    const Case cases[] = {{"118.05", 2},   {"123.45", 218}, {"122.512", 180}, {"118.0249", 0}, {"118.025", 1},
                          {"137", 759},    {"500", 759},    {"136.99", 759},  {"-5", 0},       {"0", 0},
                          {"", 0},         {"abc", 0},      {"123,45", 200},  {"  128.2", 408}, {"nan", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VntRadioChannel::fromText(c.text), c.channel) << '"' << c.text << '"';
    EXPECT_EQ(VntRadioChannel::fromMHz(122.5), 180);
}

TEST(VntRadioChannel, TextShowsThreeDecimalsOnlyWhereNeeded)
{
    struct Case { int channel; const char* text; };
    const Case cases[] = {{0, "118.00"}, {1, "118.025"}, {2, "118.05"}, {218, "123.45"}, {408, "128.20"}, {759, "136.975"}};
    for (const Case& c : cases)
        EXPECT_EQ(VntRadioChannel::toText(static_cast<uint16_t>(c.channel)), c.text);
    EXPECT_EQ(VntRadioChannel::toKHz(218), 123450);
}
