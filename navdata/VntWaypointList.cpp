#include "navdata/VntWaypointList.h"

#include "base/BtkLogger.h"
#include "base/BtkText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

constexpr double feetToMetres = 0.3048;

// Reads the next line without its line end; refuses over-long lines with a log line.
bool nextLine(std::istream& in, const std::string& path, int& lineNumber, std::string& line, bool& tooLong)
{
    if (!std::getline(in, line))
        return false;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    tooLong = line.size() > VntWaypointList::maxLineLength;
    if (tooLong)
        logWarning() << "Waypoint file " << path << ":" << lineNumber << ": line longer than "
                     << VntWaypointList::maxLineLength << " characters skipped";
    return true;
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

int intOf(const std::string& text, size_t from, size_t count)
{
    return atoi(text.substr(from, count).c_str());
}

double cupElevation(const std::string& field)
{
    if (field.find("ft") != std::string::npos)
        return stringToDouble(field.c_str()) * feetToMetres;
    // A field without a number reads as 0 m.
    return stringToDouble(field.c_str());
}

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

bool parseCupLine(const std::string& line, VntWaypoint& waypoint)
{
    std::vector<std::string> fields;
    splitCupFields(line, fields);
    if (fields.size() < 7 || fields[0].empty() || fields[0][0] != '"')
        return false;
    const std::string& latField = fields[3];
    const std::string& lonField = fields[4];
    if (latField.size() < 9 || lonField.size() < 10)
        return false;
    waypoint = VntWaypoint();
    waypoint.name = toUtf8(withoutQuotes(fields[0]));
    waypoint.lat = intOf(latField, 0, 2) + stringToDouble(latField.substr(2, 6).c_str()) / 60.0;
    if (latField[8] == 'S')
        waypoint.lat = -waypoint.lat;
    waypoint.lon = intOf(lonField, 0, 3) + stringToDouble(lonField.substr(3, 6).c_str()) / 60.0;
    if (lonField[9] == 'W')
        waypoint.lon = -waypoint.lon;
    waypoint.elevation = cupElevation(fields[5]);
    waypoint.flags = cupFlags(atoi(fields[6].c_str()));
    if (fields.size() >= 11)
        waypoint.description = toUtf8(withoutQuotes(fields[10]));
    return true;
}

int VntWaypointList::readCup(const std::string& path)
{
    std::ifstream in(path);
    if (!in.is_open())
        return 0;
    std::string line;
    int lineNumber = 0;
    bool tooLong = false;
    while (nextLine(in, path, lineNumber, line, tooLong)) {
        VntWaypoint waypoint;
        if (!tooLong && parseCupLine(line, waypoint))
            waypoints_.push_back(std::move(waypoint));
    }
    return static_cast<int>(waypoints_.size());
}

bool parseDatCoordinate(const std::string& token, char negative, double& value)
{
    int degrees = 0, minutes = 0, seconds = 0;
    char hemisphere = 0;
    if (sscanf(token.c_str(), "%d:%d:%d%c", &degrees, &minutes, &seconds, &hemisphere) == 4) {
        value = degrees + minutes / 60.0 + seconds / 3600.0;
    } else {
        // Decimal minutes: the digits after the point are the fraction as written, so
        // that 30.05 stays 30.05 minutes.
        char fraction[32] = {0};
        if (sscanf(token.c_str(), "%d:%d.%31[0-9]%c", &degrees, &minutes, fraction, &hemisphere) != 4)
            return false;
        double decimalMinutes = minutes + stringToDouble((std::string("0.") + fraction).c_str());
        value = degrees + decimalMinutes / 60.0;
    }
    if (toupper(static_cast<unsigned char>(hemisphere)) == negative)
        value = -value;
    return true;
}

int VntWaypointList::readDat(const std::string& path)
{
    std::ifstream in(path);
    if (!in.is_open())
        return 0;
    std::string line;
    int lineNumber = 0;
    bool tooLong = false;
    while (nextLine(in, path, lineNumber, line, tooLong)) {
        if (tooLong || line.empty())
            continue;
        unsigned char first = static_cast<unsigned char>(line[0]);
        if (first == '*' || first < 0x21 || first > 0x7F)
            continue;
        std::vector<std::string> tokens;
        Btk::split(line, ",", tokens, true);
        if (tokens.size() < 6) {
            logError() << "Waypoint file " << path << ":" << lineNumber << ": fewer than six fields";
            return -1;
        }
        VntWaypoint waypoint;
        if (!parseDatCoordinate(tokens[1], 'S', waypoint.lat)) {
            std::cerr << "parse error (lat)\n";
            return -1;
        }
        if (!parseDatCoordinate(tokens[2], 'W', waypoint.lon)) {
            std::cerr << "parse error (lon)\n";
            return -1;
        }
        const std::string& elevation = tokens[3];
        bool feet = !elevation.empty() && (elevation.back() == 'F' || elevation.back() == 'f');
        waypoint.elevation = stringToDouble(elevation.c_str()) * (feet ? feetToMetres : 1.0);
        waypoint.name = toUtf8(tokens[5]);
        if (tokens.size() > 6)
            waypoint.description = tokens[6];
        waypoints_.push_back(std::move(waypoint));
    }
    return static_cast<int>(waypoints_.size());
}

int VntWaypointList::readScenery(const std::string& sceneryFolder)
{
    logDebug() << "Read turnpoint list";
    std::string cup = sceneryFolder + "/waypoints.cup";
    if (std::ifstream(cup).is_open())
        return readCup(cup);
    return readDat(sceneryFolder + "/waypoints.dat");
}

void VntWaypointList::sortByDistance(double latitude, double longitude)
{
    std::sort(waypoints_.begin(), waypoints_.end(), [latitude, longitude](const VntWaypoint& a, const VntWaypoint& b) {
        return a.distanceFrom(latitude, longitude) < b.distanceFrom(latitude, longitude);
    });
}

void VntWaypointList::sortByName()
{
    // std::string compares bytes as unsigned characters, shorter prefix first.
    std::sort(waypoints_.begin(), waypoints_.end(),
              [](const VntWaypoint& a, const VntWaypoint& b) { return a.name < b.name; });
}
