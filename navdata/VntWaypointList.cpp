/*
 * Fills a waypoint list from a scenery's text file and sorts it. Both readers draw lines from one
 * helper, parse each into a fresh waypoint and append it only when complete, so a refused line
 * leaves no partial entry. The ".cup" reader settles its column layout on the first line, hands it
 * to the parse of the later ones and skips bad lines, while the ".dat" reader gives up at the
 * first malformed line. Their counts cover the whole list, so a caller who wants just the new
 * entries must note the size beforehand.
 */
#include "navdata/VntWaypointList.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLineReader.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

constexpr double feetToMetres = 0.3048;

// Reads the next line without its line end; refuses over-long lines with a log line.
bool nextLine(BtkLineReader& in, const std::string& path, int& lineNumber, std::string& line, bool& tooLong)
{
    if (!in.getLine(line))
        return false;
    // Refused lines are counted too, so the numbers in the log match the file.
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // A UTF-8 byte order mark would stick to the first field: a header's "name" would not match, a
    // quoted name would not start with its quote, and readDat would pass over the line for its
    // first byte.
    if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    // A cut line still returns true, because false ends the reading; callers must test tooLong
    // before they use the line.
    tooLong = in.lineCut();
    if (tooLong)
        logWarning() << "Waypoint file " << path << ":" << lineNumber << ": line longer than "
                     << VntWaypointList::maxLineLength << " characters skipped";
    return true;
}

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string withoutTrailingBlanks(const std::string& text)
{
    size_t last = text.find_last_not_of(" \t");
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string lowerCase(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
    // above 0x7F have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string withoutQuotes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"')
            out += c;
    return out;
}

// DDMM.mmmH (latitude, two degree digits) or DDDMM.mmmH (longitude, three); the minutes
// need a decimal point and may have fewer or more decimals. Only the upper-case negative
// letter negates.
bool parseCupCoordinate(const std::string& field, size_t degreeDigits, const char* letters, double& value)
{
    // The size test comes first, so back() is not called on an empty field.
    if (field.size() < degreeDigits + 3 || !strchr(letters, field.back()))
        return false;
    std::string body = field.substr(0, field.size() - 1);
    size_t point = body.find('.');
    // The position of the point fixes the digit count: in "4730.500N" it must be at index 4, two
    // degree digits plus two minute digits.
    if (point != degreeDigits + 2 || point + 1 == body.size() ||
        body.find_first_not_of("0123456789.") != std::string::npos || body.find('.', point + 1) != std::string::npos)
        return false;
    int degrees = atoi(body.substr(0, degreeDigits).c_str());
    double minutes = stringToDouble(body.c_str() + degreeDigits);
    // "4730.500N" gives 47 + 30.5 / 60 = 47.50833. The range is checked after the store, so a
    // refused field can still change value; 9000.000 passes as a latitude, 9000.001 does not.
    value = degrees + minutes / 60.0;
    if (minutes >= 60 || value > (degreeDigits == 2 ? 90 : 180))
        return false;
    if (field.back() == letters[1])
        value = -value;
    return true;
}

double cupElevation(const std::string& field)
{
    // A number of 1500 marked "ft" becomes 457.2 m; with another unit or none it is taken as
    // metres.
    if (field.find("ft") != std::string::npos)
        return stringToDouble(field.c_str()) * feetToMetres;
    // A field without a number reads as 0 m.
    return stringToDouble(field.c_str());
}

// Several styles share one flag. Styles not listed give 0, as does a blank field, which atoi reads
// as 0.
int cupFlags(int style)
{
    switch (style) {
    case 2:
    case 4:
    case 5: return VntWaypoint::AIRFIELD;
    case 3: return VntWaypoint::OUTLANDING;
    case 6:
    case 7: return VntWaypoint::MOUNTAIN;
    case 14: return VntWaypoint::BRIDGE;
    default: return 0;
    }
}

} // namespace

// A quote flips the state, so a doubled quote inside quoted text flips it twice and changes
// nothing. An unclosed quote makes the rest of the line one field. The last field is pushed after
// the loop, so an empty line gives one empty field and a trailing comma an empty last one.
void splitCupFields(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    std::string field;
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
}

VntCupColumns VntCupColumns::fromHeader(const std::vector<std::string>& fields)
{
    VntCupColumns columns;
    // Columns that the header does not name must read as absent, not keep their index from the
    // fixed order.
    columns.name = columns.lat = columns.lon = columns.elevation = columns.style = columns.description = -1;
    struct Named
    {
        const char* word;
        int VntCupColumns::*column;
    };
    static const Named names[] = {{"name", &VntCupColumns::name},       {"lat", &VntCupColumns::lat},
                                  {"lon", &VntCupColumns::lon},         {"elev", &VntCupColumns::elevation},
                                  {"style", &VntCupColumns::style},     {"desc", &VntCupColumns::description}};
    // Unknown names are passed over, and a name that occurs twice keeps its last position.
    for (size_t i = 0; i < fields.size(); ++i)
        for (const Named& named : names)
            if (lowerCase(trimmed(fields[i])) == named.word)
                columns.*named.column = static_cast<int>(i);
    // The default result has fromFile false, which tells readCup to parse the line as data
    // instead.
    if (columns.name < 0 || columns.lat < 0 || columns.lon < 0)
        return VntCupColumns();
    columns.fromFile = true;
    return columns;
}

VntCupLine parseCupLine(const std::string& line, const VntCupColumns& columns, VntWaypoint& waypoint)
{
    std::vector<std::string> fields;
    splitCupFields(line, fields);
    for (std::string& field : fields)
        field = trimmed(field);
    // One more than the highest index read below without a range check. The fixed order needs 7
    // fields, because style is at 6; a header with name 0, lat 3 and lon 4 needs 5.
    int needed = std::max({columns.name, columns.lat, columns.lon, columns.fromFile ? 0 : columns.style}) + 1;
    if (static_cast<int>(fields.size()) < needed || fields[columns.name].empty())
        return VntCupLine::SKIPPED;
    // Without a header only quoted names mark waypoint lines.
    if (!columns.fromFile && fields[columns.name][0] != '"')
        return VntCupLine::SKIPPED;
    // Clears what the caller passed in, so members the line does not supply hold their defaults. A
    // SKIPPED line leaves the waypoint untouched, but after BAD_POSITION it is reset and perhaps
    // half filled, and must not be used.
    waypoint = VntWaypoint();
    if (!parseCupCoordinate(fields[columns.lat], 2, "NSns", waypoint.lat) ||
        !parseCupCoordinate(fields[columns.lon], 3, "EWew", waypoint.lon))
        return VntCupLine::BAD_POSITION;
    // Optional columns go through this: an index of -1 or one past the end of a short line gives
    // an empty string.
    auto field = [&fields](int column) { return column >= 0 && column < static_cast<int>(fields.size()) ? fields[column] : std::string(); };
    waypoint.name = toUtf8(withoutQuotes(fields[columns.name]));
    waypoint.elevation = cupElevation(field(columns.elevation));
    waypoint.flags = cupFlags(atoi(field(columns.style).c_str()));
    waypoint.description = toUtf8(withoutQuotes(field(columns.description)));
    return VntCupLine::WAYPOINT;
}

bool parseCupLine(const std::string& line, VntWaypoint& waypoint)
{
    return parseCupLine(line, VntCupColumns(), waypoint) == VntCupLine::WAYPOINT;
}

int VntWaypointList::readCup(const std::string& path)
{
    BtkLineReader in(path, maxLineLength);
    if (!in.isOpen())
        return 0;
    std::string line;
    int lineNumber = 0;
    bool tooLong = false;
    VntCupColumns columns;
    while (nextLine(in, path, lineNumber, line, tooLong)) {
        if (tooLong)
            continue;
        if (lowerCase(line).find("-----related tasks-----") != std::string::npos)
            break; // task definitions follow, not waypoints
        // Only an unquoted first line can be a header. If fromHeader does not accept it, the
        // columns stay in the fixed order and the same line goes on to the parse below.
        if (lineNumber == 1 && !line.empty() && line[0] != '"') {
            std::vector<std::string> fields;
            splitCupFields(line, fields);
            columns = VntCupColumns::fromHeader(fields);
            if (columns.fromFile)
                continue;
        }
        VntWaypoint waypoint;
        // SKIPPED lines pass without a message, since blank lines are among them; a bad position
        // is logged.
        VntCupLine read = parseCupLine(line, columns, waypoint);
        if (read == VntCupLine::WAYPOINT)
            waypoints_.push_back(std::move(waypoint));
        else if (read == VntCupLine::BAD_POSITION)
            logWarning() << "Waypoint file " << path << ":" << lineNumber
                         << ": not a valid latitude or longitude, line skipped";
    }
    return static_cast<int>(waypoints_.size());
}

bool parseDatCoordinate(const std::string& token, char negative, double& value)
{
    int degrees = 0, minutes = 0, seconds = 0;
    char hemisphere = 0;
    // All four conversions must succeed, so "47:30.05N" stops after the minutes and goes to the
    // other form. "47:30:15N" gives 47 + 0.5 + 0.004167 = 47.504167.
    if (sscanf(token.c_str(), "%d:%d:%d%c", &degrees, &minutes, &seconds, &hemisphere) == 4) {
        value = degrees + minutes / 60.0 + seconds / 3600.0;
    } else {
        // Decimal minutes: the digits after the point are the fraction as written, so
        // that 30.05 stays 30.05 minutes.
        char fraction[32] = {0};
        // The width of 31 leaves room in the buffer for the terminating zero.
        if (sscanf(token.c_str(), "%d:%d.%31[0-9]%c", &degrees, &minutes, fraction, &hemisphere) != 4)
            return false;
        // Keeping the digits as text saves the leading zero: "05" becomes 0.05, so "47:30.05N"
        // gives 47 + 30.05 / 60 = 47.500833. Read as an integer it would be 5.
        double decimalMinutes = minutes + stringToDouble((std::string("0.") + fraction).c_str());
        value = degrees + decimalMinutes / 60.0;
    }
    // The token's letter is upper-cased but `negative` is not, so callers must pass a capital.
    if (toupper(static_cast<unsigned char>(hemisphere)) == negative)
        value = -value;
    return true;
}

int VntWaypointList::readDat(const std::string& path)
{
    BtkLineReader in(path, maxLineLength);
    if (!in.isOpen())
        return 0;
    std::string line;
    int lineNumber = 0;
    bool tooLong = false;
    while (nextLine(in, path, lineNumber, line, tooLong)) {
        if (tooLong || line.empty())
            continue;
        unsigned char first = static_cast<unsigned char>(line[0]);
        // Lines that start with an asterisk, a blank or a byte above 0x7F are passed over before
        // the field check, which would otherwise end the whole read. The unsigned type keeps high
        // bytes from comparing as negative.
        if (first == '*' || first < 0x21 || first > 0x7F)
            continue;
        std::vector<std::string> tokens;
        Btk::split(line, ",", tokens, false);
        // Fields are taken by position and the name at index 5 is the last required one; the
        // description at index 6 is optional.
        if (tokens.size() < 6) {
            logError() << "Waypoint file " << path << ":" << lineNumber << ": fewer than six fields";
            return -1;
        }
        VntWaypoint waypoint;
        const char* field = nullptr;
        if (!parseDatCoordinate(tokens[1], 'S', waypoint.lat))
            field = "lat";
        else if (!parseDatCoordinate(tokens[2], 'W', waypoint.lon))
            field = "lon";
        if (field) {
            std::cerr << "parse error (" << field << ")\n";
            logError() << "Waypoint file " << path << ":" << lineNumber << ": no valid " << field << " in " << line;
            return -1;
        }
        const std::string& elevation = tokens[3];
        // A trailing F marks feet, so "1500F" is stored as 457.2 m; all other elevations count as
        // metres.
        bool feet = !elevation.empty() && (elevation.back() == 'F' || elevation.back() == 'f');
        waypoint.elevation = stringToDouble(elevation.c_str()) * (feet ? feetToMetres : 1.0);
        waypoint.name = toUtf8(withoutTrailingBlanks(tokens[5]));
        if (tokens.size() > 6)
            waypoint.description = toUtf8(withoutTrailingBlanks(tokens[6]));
        waypoints_.push_back(std::move(waypoint));
    }
    return static_cast<int>(waypoints_.size());
}

// The choice rests on the file's existence alone: a ".cup" file that yields no waypoints does not
// lead to the ".dat" file. A result of -1 can come only from the latter.
int VntWaypointList::readScenery(const std::string& sceneryFolder)
{
    logDebug() << "Read turnpoint list";
    std::string cup = sceneryFolder + "/waypoints.cup";
    if (Btk::fileExists(cup)) // readCup refuses what is not a regular file
        return readCup(cup);
    return readDat(sceneryFolder + "/waypoints.dat");
}

// Reorders the list itself, so positions, references and iterators held from before then denote
// other waypoints; the index member moves along unchanged. Points at equal distance end up in no
// particular order.
void VntWaypointList::sortByDistance(double latitude, double longitude)
{
    std::sort(waypoints_.begin(), waypoints_.end(), [latitude, longitude](const VntWaypoint& a, const VntWaypoint& b) {
        return a.distanceFrom(latitude, longitude) < b.distanceFrom(latitude, longitude);
    });
}

// By bytes, capitals come before small letters, and accented letters in UTF-8 after "z".
void VntWaypointList::sortByName()
{
    // std::string compares bytes as unsigned characters, shorter prefix first.
    std::sort(waypoints_.begin(), waypoints_.end(),
              [](const VntWaypoint& a, const VntWaypoint& b) { return a.name < b.name; });
}
