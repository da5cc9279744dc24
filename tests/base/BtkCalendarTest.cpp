/*
 * Checks the carrying of a time of day over midnight into the date, and the local offset from UTC.
 * The first test is a plain table run through Btk::splitDayTime. The second changes the TZ
 * variable of the whole process for each case, so it has to put the old value back before it ends.
 */
#include "base/BtkCalendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

TEST(Calendar, AClockPastMidnightFallsOnTheNextDay)
{
    struct Case
    {
        BtkDate date;
        double seconds;
        BtkDate expected;
        double secondsOfDay;
    };
    // Whole days move from the seconds into the date: 90000 s on 30 June is 86400 + 3600, so 1
    // July at 3600 s, and -3600 s on 1 January is 31 December at 82800 s. The February rows cover
    // the century rule: 2000 has a 29th, 2100 has not. For -1e-12 the sum 86400 - 1e-12 rounds to
    // 86400 in a double, so the result has to be 0 s of the same day to stay below a full day.
    const Case cases[] = {
        {{21, 6, 2025}, 86399.5, {21, 6, 2025}, 86399.5},
        {{21, 6, 2025}, 86400.0, {22, 6, 2025}, 0.0},
        {{30, 6, 2025}, 90000.0, {1, 7, 2025}, 3600.0},
        {{31, 12, 2025}, 86400.0, {1, 1, 2026}, 0.0},
        {{1, 1, 2026}, -3600.0, {31, 12, 2025}, 82800.0},
        {{28, 2, 2024}, 86400.0, {29, 2, 2024}, 0.0},
        {{28, 2, 2025}, 86400.0, {1, 3, 2025}, 0.0},
        {{28, 2, 2000}, 86400.0, {29, 2, 2000}, 0.0},
        {{28, 2, 2100}, 86400.0, {1, 3, 2100}, 0.0},
        {{1, 3, 2024}, -1.0, {29, 2, 2024}, 86399.0},
        {{21, 6, 2025}, 2 * 86400.0 + 60, {23, 6, 2025}, 60.0},
        {{21, 6, 2025}, -1e-12, {21, 6, 2025}, 0.0}, // rounds onto the midnight itself
        {{31, 12, 99}, 86400.0, {1, 1, 0}, 0.0},      // two-digit years wrap at the century
        {{1, 1, 0}, -60.0, {31, 12, 99}, 86340.0},
        {{0, 0, 0}, 90000.0, {0, 0, 0}, 3600.0},      // date not known: the time still wraps
        {{31, 2, 2025}, 86400.0, {31, 2, 2025}, 0.0}, // no such date: left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.date.day) + "/" + std::to_string(c.date.month) + "/" +
                     std::to_string(c.date.year) + " " + std::to_string(c.seconds));
        const BtkDayTime t = Btk::splitDayTime(c.date, c.seconds);
        EXPECT_EQ(t.date.day, c.expected.day);
        EXPECT_EQ(t.date.month, c.expected.month);
        EXPECT_EQ(t.date.year, c.expected.year);
        EXPECT_DOUBLE_EQ(t.secondsOfDay, c.secondsOfDay);
    }
}

// The computer's offset from UTC follows its time zone and the summer time of the moment.
TEST(Calendar, LocalOffsetFollowsTheZoneAndItsSummerTime)
{
    const char* saved = getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards saved serves only
    // to tell whether TZ was set.
    const std::string before = saved ? saved : "";
    struct Case { const char* zone; long long utcSeconds; int offset; };
    // These zone strings carry their own rules, so no zone database is needed. Their sign counts
    // west of Greenwich as positive: CET-1 is UTC+1, and EST5EDT in June is UTC-4.
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1750507200, 7200}, // 2025-06-21 12:00 UTC
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1735732800, 3600}, // 2025-01-01 12:00 UTC
        {"UTC0", 1750507200, 0},
        {"EST5EDT,M3.2.0,M11.1.0", 1750507200, -4 * 3600},
        {"IST-5:30", 1750507200, 5 * 3600 + 1800},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(Btk::localUtcOffset(c.utcSeconds), c.offset) << c.zone;
    }
    // An unset TZ is not the same as an empty one, so it has to be removed again rather than set
    // to the empty string.
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
