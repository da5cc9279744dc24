#include "aircraft/IGCLib.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLineReader.h"
#include "base/BtkLogger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

// Reads lines of at most maxLine characters without their line end, with one line of
// look-ahead; the rest of a longer line is dropped, never read as a record of its own.
class IGCLib::LineReader
{
public:
    explicit LineReader(const std::string& path) : in_(path, maxLine) {}

    bool isOpen() const { return in_.isOpen(); }

    // Hands out a peeked line first, so peeking neither loses a line nor changes the order. The
    // swap leaves the caller's old text in peeked_, which counts for nothing while hasPeeked_ is
    // false.
    bool next(std::string& line)
    {
        if (hasPeeked_) {
            hasPeeked_ = false;
            line.swap(peeked_);
            return true;
        }
        return readLine(line);
    }

    // The first character of the next line, or 0 at the end.
    char peek()
    {
        // Reads at most one line ahead: until next() is called, further peeks look at the same
        // line.
        if (!hasPeeked_)
            hasPeeked_ = readLine(peeked_);
        // A blank line gives '\n', so that it can't be taken for the end of the file, which gives
        // 0.
        return hasPeeked_ && !peeked_.empty() ? peeked_[0] : (hasPeeked_ ? '\n' : 0);
    }

    // A read error, or a file given up for running megabytes without a line end.
    bool failed() const { return in_.failed(); }

private:
    bool readLine(std::string& line)
    {
        if (!in_.getLine(line))
            return false;
        // Lines that end in CR LF would otherwise leave a carriage return in the last field of a
        // record; trimmed() removes only blanks and tabs.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

    BtkLineReader in_;
    std::string peeked_;
    // True while peeked_ holds a line not yet handed out. An empty peeked_ can't tell this, since
    // a blank line is empty too.
    bool hasPeeked_ = false;
};

namespace {

using Buffer = char[IGCLib::maxLine + 1];

// The text without the blanks recorders pad their fields with.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // The last non-blank exists because a first one was found. For "  ab " the first is at 2 and
    // the last at 3, which gives length 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The text after the first colon, trimmed; false when there is none.
bool textAfterColon(const char* rest, std::string& value)
{
    // Only the first colon separates, so the value may contain colons itself.
    const char* colon = strchr(rest, ':');
    if (!colon)
        return false;
    std::string text = trimmed(colon + 1);
    // A blank value counts like a missing one and leaves the target alone: "HFPLTPILOT:" keeps the
    // pilot name set before.
    if (text.empty())
        return false;
    value = text;
    return true;
}

// Degrees and minutes from the digits of a C or B record; south and west negate both.
void setPosition(int latDeg, int latMin, int latThousandths, char ns, int lonDeg, int lonMin, int lonThousandths,
                 char ew, int16_t& latDegrees, float& latMinutes, int16_t& lonDegrees, float& lonMinutes)
{
    latDegrees = static_cast<int16_t>(latDeg);
    // The thousandths become decimals: 12 and 345 give 12.345 minutes.
    latMinutes = static_cast<float>(latMin + latThousandths / 1000.0);
    lonDegrees = static_cast<int16_t>(lonDeg);
    lonMinutes = static_cast<float>(lonMin + lonThousandths / 1000.0);
    // Both parts need the sign, because zero degrees can't carry one: 0°30' south is stored as 0
    // and -30. Any letter other than S or W leaves the values positive.
    if (ns == 'S') {
        latDegrees = static_cast<int16_t>(-latDegrees);
        latMinutes = -latMinutes;
    }
    if (ew == 'W') {
        lonDegrees = static_cast<int16_t>(-lonDegrees);
        lonMinutes = -lonMinutes;
    }
}

// The decimal number in width characters from a 1-based column; false past the line end.
bool readColumn(const std::string& line, int column, int width, int& value)
{
    // An absent extension has column -1 and ends here, so the caller keeps its default. Column 36
    // with width 3 needs a line of at least 38 characters.
    if (column <= 0 || static_cast<size_t>(column - 1 + width) > line.size())
        return false;
    // Text that is no number gives 0 and still counts as read.
    value = atoi(line.substr(static_cast<size_t>(column - 1), static_cast<size_t>(width)).c_str());
    return true;
}

// One coordinate as degrees, whole minutes and thousandths with its hemisphere letter.
std::string writeCoordinate(int16_t degrees, float minutes, int degreeDigits, char positive, char negative)
{
    // Either part may carry the sign: 0 degrees with -30 minutes must still come out as south or
    // west.
    bool isNegative = degrees < 0 || minutes < 0;
    long whole = std::labs(degrees);
    // Minutes are stored as float: the few millionths above the truncation keep a read
    // value's thousandths; a value that rounds to 60 minutes carries into the degree.
    long thousandths = static_cast<long>(std::floor(std::fabs(static_cast<double>(minutes)) * 1000.0 + 0.005));
    // Carry example: 47 degrees and 59.999996 minutes give 60000 thousandths, which become 48
    // degrees and 0 minutes instead of an invalid 60 in the minutes column.
    whole += thousandths / 60000;
    thousandths %= 60000;
    char text[32];
    // With three degree digits, 8 degrees and 12.345 minutes east become "00812345E".
    snprintf(text, sizeof text, "%0*ld%02ld%03ld%c", degreeDigits, whole, thousandths / 1000, thousandths % 1000,
             isNegative ? negative : positive);
    return text;
}

// Header and task texts go out byte for byte, but a line end inside one would start a
// record of its own.
std::string oneLine(const std::string& text)
{
    std::string out = text;
    // Each line end character becomes one blank, so the text keeps its length.
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// Keeps a number inside its fixed column. The width in a format such as %02d is only a minimum:
// 123 would print three characters and shift all that follows in the record.
int limitedTo(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

} // namespace

// Returns false in every case, so that a caller can report and give up in one statement.
bool IGCLib::fail(const std::string& reason)
{
    std::cerr << "IGCLib: " << reason << std::endl;
    readError_ = reason;
    return false;
}

// Compares with the last fix kept, not the last one read. After 12:00:00, a fix at 11:59:50 is 10
// seconds back and is refused. After 23:59:58, one at 00:00:05 is 86393 seconds back and passes as
// midnight. Equal times pass.
bool IGCLib::inTimeOrder(const IgcFix& fix) const
{
    if (fixes.empty())
        return true;
    const int back = fixes.back().secondsOfDay() - fix.secondsOfDay();
    return back <= 0 || back >= outOfOrderLimit;
}

bool IGCLib::taskIsUsable() const
{
    // The two-character field can hold a sign, so "-1" parses as a negative count.
    if (task.turnpointCount < 0 || task.turnpointCount > 99)
        return false;
    // Recorders that declare nothing fill the records with points at 0°,0°.
    auto placeholder = [](const IgcPoint& p) { return p.latitude() == 0.0 && p.longitude() == 0.0; };
    // Take-off and landing are not looked at: a declaration in which only these two are set is
    // still dropped.
    if (!placeholder(task.start) || !placeholder(task.finish))
        return true;
    // With no turn points this is false, so placeholder start and finish points then decide alone.
    return std::any_of(task.turnpoints.begin(), task.turnpoints.end(),
                       [&](const IgcPoint& p) { return !placeholder(p); });
}

bool IGCLib::readFile(const std::string& path)
{
    readError_.clear();
    LineReader reader(path);
    if (!reader.isOpen())
        return fail("Couldn't open input file '" + path + "'");
    // Cleared only once the file is open, so a path that can't be opened leaves the fixes of an
    // earlier read in place.
    fixes.clear();
    // The columns describe this file's B records, not the last file's.
    fxaColumn = siuColumn = enlColumn = -1;
    std::string line;
    // The A record, then the H records; one that cannot be read costs only itself, and so
    // does a first line that is neither.
    bool aRecordSeen = false, anyRecord = false;
    const char firstLetter = reader.peek();
    if (firstLetter != 'A' && firstLetter != 'H' && firstLetter != 0) {
        // Uses the line up, whatever it is: a B record in first place gives no fix. An empty file
        // has first letter 0 and skips this block.
        reader.next(line);
        skipRecord(path, "first line is no A or H record", line);
    }
    // Takes H records and one A record in either order and stops at the first other line without
    // using it up. The main loop has no branch for H records, so one that comes after that point
    // is ignored.
    for (char next = reader.peek(); next == 'H' || (next == 'A' && !aRecordSeen); next = reader.peek()) {
        reader.next(line);
        anyRecord = true;
        if (next == 'A') {
            aRecordSeen = true;
            readManufacturer(path, line);
        } else {
            readHeader(path, line);
        }
    }
    bool ok = true;
    bool taskSeen = false;
    size_t outOfOrder = 0;
    while (ok && reader.next(line)) {
        char first = line.empty() ? 0 : line[0];
        // The letter alone counts here, even when the record then turns out to be malformed.
        anyRecord = anyRecord || first == 'I' || first == 'C' || first == 'B';
        if (first == 'I') {
            readExtensions(line);
        } else if (first == 'C' && !taskSeen) {
            // Set before parsing, so that after a failed declaration the remaining C lines are
            // only reported as extra and not tried as a new declaration.
            taskSeen = true;
            // A declaration other tools cannot use either costs the task, not the flight.
            const bool parsed = readTask(reader, line);
            hasTask = parsed && taskIsUsable();
            if (!hasTask) {
                logWarning() << "IGC file " << path << ": declared task dropped ("
                             << (parsed ? "no usable turn points" : "unreadable C record") << "): " << line;
                // readTask fills the task field by field, so a dropped declaration has to be wiped
                // as a whole, or its first fields would stay behind.
                task = IgcTask();
            }
        } else if (first == 'C') {
            std::cerr << "Warning: extra C record: " << line << std::endl;
        } else if (first == 'B') {
            IgcFix fix;
            if (!readFix(line, fix))
                continue;
            // A refused fix does not become the new reference: the next one is again compared with
            // the last fix kept.
            if (inTimeOrder(fix))
                fixes.push_back(fix);
            else if (outOfOrder++ == 0)
                logWarning() << "IGC file " << path << ": fix out of time order dropped: " << line;
        }
    }
    // The first dropped fix was logged with its line, so the total is worth a message only from
    // two on.
    if (outOfOrder > 1)
        logWarning() << "IGC file " << path << ": " << outOfOrder << " fixes out of time order dropped";
    // Fails for an empty file or one without a known record letter. When only the A record is
    // missing, the flight still counts and a log line is all it costs.
    if (!anyRecord)
        ok = fail("Missing A record"); // nothing of a flight recorder's file in it
    else if (!aRecordSeen)
        skipRecord(path, "Missing A record", "");
    // Checked last, so the fixes read before the error stay in memory although the result is
    // false. The test of ok keeps an earlier reason from being replaced.
    if (ok && reader.failed())
        ok = fail("read error in '" + path + "'");
    return ok;
}

void IGCLib::skipRecord(const std::string& path, const std::string& reason, const std::string& line)
{
    std::cerr << "IGCLib: " << reason << std::endl;
    // An empty line argument means that there is no record to show, so the "record skipped" part
    // is left out as well.
    logWarning() << "IGC file " << path << ": " << reason << (line.empty() ? "" : ", record skipped: ") << line;
}

void IGCLib::readManufacturer(const std::string& path, const std::string& line)
{
    // "A", the maker's three characters, then the serial and whatever the maker adds; some
    // instruments write no serial at all ("AXSR").
    if (line.size() < 4 || !std::all_of(line.begin() + 1, line.begin() + 4, [](char c) { return isalnum(c); })) {
        skipRecord(path, "parse error in A record", line);
        return;
    }
    // "AXXX000" gives "XXX" and "000". "AXSR" gives "XSR" and an empty serial, since a substring
    // may start right at the end of the text.
    manufacturer = line.substr(1, 3);
    loggerId = line.substr(4);
}

void IGCLib::readHeader(const std::string& path, const std::string& line)
{
    // The shortest usable record has the H, one more character and the three-letter code. The
    // substrings below rely on this length.
    if (line.size() < 5) {
        skipRecord(path, "parse error in H record", line);
        return;
    }
    // "HFPLTPILOT:Jo Bloggs" splits into the code "PLT" and the rest "PILOT:Jo Bloggs"; the second
    // character, here F, is not examined.
    const std::string code = line.substr(2, 3);
    const std::string restText = line.substr(5);
    const char* rest = restText.c_str();
    struct TextKey
    {
        const char* code;
        std::string* field;
    };
    // Each entry points at a member of this object, so another plain text header needs just one
    // more entry. Codes that match nothing are ignored without a message.
    const TextKey textKeys[] = {
        {"PLT", &pilot}, {"GTY", &gliderType}, {"GID", &gliderId}, {"RFW", &firmwareVersion},
        {"RHW", &hardwareVersion}, {"FTY", &frType}, {"CID", &competitionId}, {"CCL", &competitionClass},
    };
    if (code == "DTE") {
        // "HFDTE170626" and, since 2016, "HFDTEDATE:170626,01" (the flight of the day).
        const char* colon = strchr(rest, ':');
        const char* digits = colon ? colon + 1 : rest;
        while (*digits == ' ')
            ++digits;
        int day, month, year;
        // "170626,01" gives 17, 6 and 26; the comma and what follows are not read. The year is
        // stored as these two digits, without a century.
        if (sscanf(digits, "%02d%02d%02d", &day, &month, &year) == 3) {
            date.day = static_cast<uint8_t>(day);
            date.month = static_cast<uint8_t>(month);
            date.year = static_cast<int16_t>(year);
        } else {
            logWarning() << "IGC file " << path << ": no date in the H record, the date stays unknown: " << line;
        }
    } else if (code == "FXA") {
        // Without digits nothing is assigned and fxa keeps its value.
        sscanf(rest, "%03d", &fxa);
    } else if (code == "GPS") {
        // The text may also follow the code without a colon; then everything after the code is
        // taken.
        if (!textAfterColon(rest, gps))
            gps = trimmed(rest);
    } else {
        for (const TextKey& key : textKeys)
            if (code == key.code)
                textAfterColon(rest, *key.field);
    }
}

// Each group has seven characters: first column, last column and a three-letter code. In
// "I033638FXA3940SIU4143ENL" the count is 3 and the first group starts at index 3, which sets
// fxaColumn to 36. The last column is not used, as readFix has fixed widths.
void IGCLib::readExtensions(const std::string& line)
{
    int count = 0;
    if (!readColumn(line, 2, 2, count))
        return;
    for (int k = 0; k < count; ++k) {
        size_t at = 3 + 7 * static_cast<size_t>(k); // 0-based start of the group
        // A count larger than the groups present ends at the line's end; the groups before it stay
        // valid.
        if (at + 7 > line.size())
            return;
        int start = atoi(line.substr(at, 2).c_str());
        std::string code = line.substr(at + 4, 3);
        if (code == "FXA")
            fxaColumn = start;
        else if (code == "SIU")
            siuColumn = start;
        else if (code == "ENL")
            enlColumn = start;
        else
            std::cerr << "Extension: " << code << ", start = " << start << std::endl;
    }
}

bool IGCLib::readTask(LineReader& reader, const std::string& line)
{
    char letter;
    int v[11];
    Buffer name = "";
    // A complete record gives 12 conversions, the letter and eleven numbers, and a name makes 13.
    // In "C170626120000170626000100" the last six digits are task number 0001 and turn-point count
    // 00. The 255 in the format must match maxLine, which sizes the name buffer.
    int n = sscanf(line.c_str(), "%c%2d%2d%2d%2d%2d%2d%2d%2d%2d%4d%2d%255[^\n\r]", &letter, &v[0], &v[1], &v[2],
                   &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], name);
    if (n <= 11) {
        std::cerr << "IGCLib: parse error in C record (n = " << n << ")" << std::endl;
        std::cerr << "line: " << line << std::endl;
        return false;
    }
    task.day = static_cast<uint8_t>(v[0]);
    task.month = static_cast<uint8_t>(v[1]);
    task.year = static_cast<int16_t>(v[2]);
    task.hour = static_cast<uint8_t>(v[3]);
    task.minute = static_cast<uint8_t>(v[4]);
    task.second = static_cast<uint8_t>(v[5]);
    task.flightDay = static_cast<uint8_t>(v[6]);
    task.flightMonth = static_cast<uint8_t>(v[7]);
    task.flightYear = static_cast<int16_t>(v[8]);
    task.taskNumber = v[9];
    task.turnpointCount = v[10];
    task.name = n > 12 ? name : "";

    // Each point only while C records follow; a missing one ends the task as read so far.
    auto nextPoint = [&](IgcPoint& point, const std::string& what) {
        // Only peeks, so that a line of another kind, such as the first B record, stays for
        // readFile. The result is 1 for a point read, 0 for a missing one and -1 for an unreadable
        // one.
        if (reader.peek() != 'C') {
            std::cerr << "IGCLib: warning: Missing task point (" << what << ")!" << std::endl;
            return 0;
        }
        std::string pointLine;
        reader.next(pointLine);
        return readTaskPoint(pointLine, point) ? 1 : -1;
    };
    int found = nextPoint(task.takeoff, "takeoff");
    // found carries the first 0 or -1 through all later steps, so nothing more is read after it.
    // The order of the calls is the order of the records: take-off, start, turn points, finish,
    // landing.
    found = found > 0 ? nextPoint(task.start, "start") : found;
    task.turnpoints.clear();
    for (int i = 1; found > 0 && i <= task.turnpointCount; ++i) {
        IgcPoint point;
        found = nextPoint(point, "TP " + std::to_string(i));
        if (found > 0)
            task.turnpoints.push_back(point);
    }
    found = found > 0 ? nextPoint(task.finish, "finish") : found;
    found = found > 0 ? nextPoint(task.landing, "landing") : found;
    // Missing points are accepted, an unreadable one is not: -1 makes readFile drop the whole
    // declaration.
    return found >= 0;
}

bool IGCLib::readTaskPoint(const std::string& line, IgcPoint& point)
{
    char letter, ns = 'N', ew = 'E';
    int latDeg, latMin, latThousandths, lonDeg, lonMin, lonThousandths;
    Buffer name;
    // "C4712345N00812345EStart" gives 47, 12, 345, N, 8, 12, 345, E and "Start", ten conversions
    // with the letter. The name is optional, so nine are enough.
    int n = sscanf(line.c_str(), "%c%02d%02d%03d%c%03d%02d%03d%c%255[^\n\r]", &letter, &latDeg, &latMin,
                   &latThousandths, &ns, &lonDeg, &lonMin, &lonThousandths, &ew, name);
    if (n <= 8) {
        std::cerr << "IGCLib: parse error in C record" << std::endl;
        std::cerr << "line = " << line << std::endl;
        return false;
    }
    setPosition(latDeg, latMin, latThousandths, ns, lonDeg, lonMin, lonThousandths, ew, point.latDegrees,
                point.latMinutes, point.lonDegrees, point.lonMinutes);
    if (n > 9)
        point.name = name;
    return true;
}

bool IGCLib::readFix(const std::string& line, IgcFix& fix) const
{
    // Starts from the defaults, so extensions that the file doesn't declare have defined values
    // and nothing of the caller's old fix remains.
    fix = IgcFix();
    char letter, ns, ew, validity;
    int hour, minute, second, latDeg, latMin, latThousandths, lonDeg, lonMin, lonThousandths, pressure, gnss;
    // The widths cut up digits that have no separators: "0100001000" becomes the pressure altitude
    // 1000 and the GNSS altitude 1000. These are characters 26 to 35 of the line; extensions are
    // picked by column below.
    int n = sscanf(line.c_str(), "%c%2d%2d%2d%2d%2d%3d%c%3d%2d%3d%c%c%5d%5d", &letter, &hour, &minute, &second,
                   &latDeg, &latMin, &latThousandths, &ns, &lonDeg, &lonMin, &lonThousandths, &ew, &validity,
                   &pressure, &gnss);
    if (n != 15) {
        std::cerr << "IGCLib: parse error in B record" << std::endl;
        return false;
    }
    fix.hour = static_cast<uint8_t>(hour);
    fix.minute = static_cast<uint8_t>(minute);
    fix.second = static_cast<uint8_t>(second);
    setPosition(latDeg, latMin, latThousandths, ns, lonDeg, lonMin, lonThousandths, ew, fix.latDegrees,
                fix.latMinutes, fix.lonDegrees, fix.lonMinutes);
    fix.validity = validity;
    fix.pressureAltitude = static_cast<int16_t>(pressure);
    fix.gnssAltitude = static_cast<int16_t>(gnss);
    int value = 0;
    if (readColumn(line, fxaColumn, 3, value))
        fix.fxa = static_cast<int16_t>(value);
    if (readColumn(line, siuColumn, 2, value))
        fix.siu = static_cast<uint8_t>(value);
    if (readColumn(line, enlColumn, 3, value))
        fix.enl = static_cast<int16_t>(value);
    return true;
}

double IGCLib::getAltitude(size_t i)
{
    if (altitudeSource < 0) {
        // Call this only once the fixes are in: with an empty list the choice falls on GNSS and
        // stays there.
        altitudeSource = 0;
        for (const IgcFix& fix : fixes)
            if (fix.pressureAltitude != 0)
                altitudeSource = 1;
    }
    if (i >= fixes.size())
        return 0.0;
    return altitudeSource == 1 ? fixes[i].pressureAltitude : fixes[i].gnssAltitude;
}

std::string IGCLib::writeDate(const IgcDate& value)
{
    // Two digits: 2021 gives 21, and 2000 gives 00.
    int year = value.year;
    if (year >= 100)
        year %= 100;
    // The remainder is taken only from 100 up, so a negative year gets here unchanged and becomes
    // 0.
    year = limitedTo(year, 0, 99);
    char text[16];
    snprintf(text, sizeof text, "%02d%02d%02d", limitedTo(value.day, 0, 99), limitedTo(value.month, 0, 99), year);
    return text;
}

std::string IGCLib::writeLatLon(int16_t latDegrees, float latMinutes, int16_t lonDegrees, float lonMinutes)
{
    // -33 degrees and -51.5 minutes give "3351500S" for the latitude part.
    return writeCoordinate(latDegrees, latMinutes, 2, 'N', 'S') + writeCoordinate(lonDegrees, lonMinutes, 3, 'E', 'W');
}

std::string IGCLib::writeTask() const
{
    char text[64];
    snprintf(text, sizeof text, "%02d%02d%02d", limitedTo(task.hour, 0, 99), limitedTo(task.minute, 0, 99),
             limitedTo(task.second, 0, 99));
    // text holds the time at this point and is copied into out before the next snprintf reuses the
    // buffer.
    std::string out = "C" + writeDate({task.day, task.month, task.year}) + text +
                      writeDate({task.flightDay, task.flightMonth, task.flightYear});
    // The count goes out as stored, not as the size of the list. Whoever fills a task must keep
    // the two equal, since readTask uses the count to tell the last turn point from the finish.
    snprintf(text, sizeof text, "%04d%02d", limitedTo(task.taskNumber, 0, 9999), limitedTo(task.turnpointCount, 0, 99));
    out += text + oneLine(task.name) + "\r\n";
    auto point = [&out](const IgcPoint& p) {
        out += "C" + writeLatLon(p.latDegrees, p.latMinutes, p.lonDegrees, p.lonMinutes) + oneLine(p.name) + "\r\n";
    };
    // Must stay in the order in which readTask expects the points, because nothing in a point's
    // record says which one it is.
    point(task.takeoff);
    point(task.start);
    for (const IgcPoint& p : task.turnpoints)
        point(p);
    point(task.finish);
    point(task.landing);
    return out;
}

std::string IGCLib::toText() const
{
    std::string out;
    auto line = [&out](const std::string& text) { out += oneLine(text) + "\r\n"; };
    char number[64];
    line("A" + manufacturer + loggerId);
    line("HFDTE" + writeDate(date));
    snprintf(number, sizeof number, "HFFXA%03d", limitedTo(fxa, 0, 999));
    line(number);
    line("HFPLTPILOT:" + pilot);
    line("HFGTYGLIDERTYPE:" + gliderType);
    line("HFGIDGLIDERID:" + gliderId);
    line("HFDTM100GPSDATUM:WGS84");
    line("HFRFWFIRMWAREVERSION:" + firmwareVersion);
    line("HFRHWHARDWAREVERSION:" + hardwareVersion);
    line("HFFTYFRTYPE:" + frType);
    line("HFGPS:" + gps);
    // The two competition headers are left out when empty, while the headers above are written in
    // every case.
    if (!competitionId.empty())
        line("HFCIDCOMPETITIONID:" + competitionId);
    if (!competitionClass.empty())
        line("HFCCLCOMPETITIONCLASS:" + competitionClass);
    // Describes the columns of the B records written below: FXA in 36 to 38, SIU in 39 to 40, ENL
    // in 41 to 43. A changed width in their format needs a change here too. The column fields of
    // the last file read play no part.
    line("I033638FXA3940SIU4143ENL");
    if (hasTask)
        out += writeTask();
    // A B record has 43 characters plus CR LF, so one allocation is enough for a long flight.
    out.reserve(out.size() + fixes.size() * 45);
    for (const IgcFix& fix : fixes) {
        snprintf(number, sizeof number, "B%02d%02d%02d", limitedTo(fix.hour, 0, 99), limitedTo(fix.minute, 0, 99),
                 limitedTo(fix.second, 0, 99));
        out += number;
        // These 17 characters fill columns 8 to 24, between the time and the validity letter.
        out += writeLatLon(fix.latDegrees, fix.latMinutes, fix.lonDegrees, fix.lonMinutes);
        // Below sea level the five characters carry the sign: -12 m is "-0012".
        snprintf(number, sizeof number, "%c%05d%05d%03d%02d%03d\r\n", fix.validity == 'V' ? 'V' : 'A',
                 limitedTo(fix.pressureAltitude, -9999, 99999), limitedTo(fix.gnssAltitude, -9999, 99999),
                 limitedTo(fix.fxa, 0, 999), limitedTo(fix.siu, 0, 99), limitedTo(fix.enl, 0, 999));
        out += number;
    }
    return out;
}

bool IGCLib::writeFile(const std::string& path) const
{
    // The full text exists before the write starts, so building it can't leave a half-written
    // file.
    if (!Btk::writeFileAtomic(path, toText())) {
        std::cerr << "IGCLib: Couldn't open output file '" << path << "'" << std::endl;
        return false;
    }
    return true;
}
