// Calendar arithmetic for the dates and clocks the programs write for other tools (IGC
// headers and fixes, NMEA sentences): the flight's clock counts seconds from the midnight
// that began its date and runs on past 86400 after midnight; these turn such a reading
// into the date and the time of day it falls on.
#pragma once

struct BtkDate
{
    int day = 0, month = 0, year = 0; // year as written: four digits, or two for 2000-2099

    // A day of its month (day 0: the date is not known).
    bool isValid() const;
};

struct BtkDayTime
{
    BtkDate date;
    double secondsOfDay = 0; // s, 0 <= s < 86400
};

namespace Btk {

// The date `days` after `date` (before it when negative) in the Gregorian calendar; a date
// that is not valid comes back unchanged.
BtkDate addDays(const BtkDate& date, int days);

// `seconds` counted from the midnight that began `date` (below 0 before it, 86400 and more
// after the next midnight) as the date and the time of day it falls on.
BtkDayTime splitDayTime(const BtkDate& date, double seconds);

// Seconds the computer's local clock runs ahead of UTC at `utcSeconds` (s since 1970).
int localUtcOffset(long long utcSeconds);

} // namespace Btk
