/*
 * Splits a running count of seconds into a calendar date and a time of day. splitDayTime takes the
 * whole days off the count and has addDays move the date by them, carrying into months and years
 * by the lengths daysInMonth gives. Nothing is kept between calls.
 */
#include "base/BtkCalendar.h"

#include <cmath>
#include <ctime>

namespace {

constexpr double secondsPerDay = 86400.0;

bool isLeapYear(int year)
{
    // Year 0, the two-digit form of 2000, divides by 400 and so is a leap year as 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int month, int year)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

} // namespace

bool BtkDate::isValid() const
{
    return year >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(month, year);
}

BtkDate Btk::addDays(const BtkDate& date, int days)
{
    if (!date.isValid())
        return date;
    // Flights cross a midnight or two: a day at a time is plenty.
    BtkDate out = date;
    for (; days > 0; --days) {
        if (++out.day > daysInMonth(out.month, out.year)) {
            out.day = 1;
            if (++out.month > 12) {
                out.month = 1;
                out.year = out.year == 99 ? 0 : out.year + 1; // two digits wrap at the century
            }
        }
    }
    for (; days < 0; ++days) {
        if (--out.day < 1) {
            if (--out.month < 1) {
                out.month = 12;
                out.year = out.year == 0 ? 99 : out.year - 1;
            }
            // Set after the month has moved: one day before 1 March 2024 is 29 February.
            out.day = daysInMonth(out.month, out.year);
        }
    }
    return out;
}

BtkDayTime Btk::splitDayTime(const BtkDate& date, double seconds)
{
    BtkDayTime out;
    // NaN and infinity have no day count to convert to int; the date comes back with second 0.
    if (!std::isfinite(seconds)) {
        out.date = date;
        return out;
    }
    double dayShift = std::floor(seconds / secondsPerDay);
    // 90000 s gives a shift of 1 and 3600 s; -60 s gives -1 and 86340 s, as floor rounds down
    // below zero too.
    out.secondsOfDay = seconds - dayShift * secondsPerDay;
    if (out.secondsOfDay >= secondsPerDay) { // a reading a hair below a midnight rounds onto it
        out.secondsOfDay = 0.0;
        dayShift += 1.0;
    }
    out.date = addDays(date, static_cast<int>(dayShift));
    return out;
}

int Btk::localUtcOffset(long long utcSeconds)
{
    const time_t t = static_cast<time_t>(utcSeconds);
    struct tm local{};
    localtime_r(&t, &local);
    return static_cast<int>(local.tm_gmtoff);
}
