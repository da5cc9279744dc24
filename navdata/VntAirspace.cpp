#include "navdata/VntAirspace.h"

#include "base/BtkFileUtils.h"
#include "base/BtkGeodesy.h"
#include "base/BtkLineReader.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "navdata/VntAirspaceCircle.h"
#include "navdata/VntAirspacePolygon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

constexpr double metresPerNauticalMile = 1852.0;
constexpr float unlimitedAltitude = 99999.0f;

const VntAirspaceClass defaultClasses[VntAirspace::classCount] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0}, 2, false, true},       // other
    {{0, 0.5f, 0, 1}, {0, 0, 0, 0}, 2, false, true},    // A
    {{0, 0.5f, 0, 1}, {0, 0, 0, 0}, 2, false, true},    // B
    {{0, 0.5f, 0, 1}, {0, 0, 0, 0}, 2, false, true},    // C
    {{0, 0.5f, 0, 1}, {0, 0, 0, 0}, 1, false, true},    // D
    {{0, 0.5f, 0, 1}, {0, 0, 0, 0}, 1, false, true},    // E
    {{0, 0.5f, 0, 1}, {0, 0, 0, 0}, 1, false, false},   // G
    {{0, 0, 1, 1}, {0, 0, 0, 0}, 2, false, true},       // P
    {{0, 0, 1, 1}, {0, 0, 0, 0}, 2, false, true},       // Q
    {{0, 0, 1, 1}, {0, 0, 0, 0}, 2, false, true},       // R
    {{1, 0, 0, 1}, {0, 0, 0, 0}, 2, false, true},       // W
    {{1, 0, 0, 1}, {1, 0, 0, 0.5f}, 1, true, true},     // CTR
    {{1, 0, 0, 1}, {1, 0, 0, 0.5f}, 1, true, true},     // TIA
    {{1, 0, 0, 1}, {1, 0, 0, 0.5f}, 1, true, true},     // TIZ
    {{0, 0.5f, 0, 1}, {0, 0, 0, 0}, 1, false, true},    // F
    {{0.4f, 0.4f, 0.4f, 1}, {0, 0, 0, 0}, 2, false, true}, // TMZ
    {{0.6f, 0.2f, 0.8f, 1}, {0, 0, 0, 0}, 2, false, true}, // RMZ
    {{1, 0.5f, 0, 1}, {0, 0, 0, 0}, 2, false, true},       // unknown word
};

std::vector<std::string> splitAtBlanks(const std::string& line)
{
    std::vector<std::string> tokens;
    tokens.reserve(8);
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// The text after the record word, leading white space removed.
std::string restAfterRecord(const std::string& line, const std::string& record)
{
    size_t start = line.find(record);
    start = start == std::string::npos ? line.size() : start + record.size();
    while (start < line.size() && isspace(static_cast<unsigned char>(line[start])))
        ++start;
    return line.substr(start);
}

bool leadingNumber(const std::string& text, double& value)
{
    size_t i = 0;
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size())
        return false;
    size_t j = i;
    if (text[j] == '+' || text[j] == '-')
        ++j;
    if (j < text.size() && text[j] == '.')
        ++j;
    if (j >= text.size() || !isdigit(static_cast<unsigned char>(text[j])))
        return false;
    value = stringToDouble(text.c_str() + i);
    return true;
}

constexpr double metresToFeet = 1.0 / 0.3048;
constexpr double metresPerDegree = 111195.0; // the sphere of the circles' containment test
constexpr double degToRad = M_PI / 180.0;
constexpr double maxChordError = 50.0;   // m, between an arc and its polygon
constexpr double maxArcStep = 10.0;      // degrees, so small arcs still look round

bool isGroundWord(const std::string& word)
{
    return word == "GND" || word == "SFC" || word == "GROUND" || word == "SURFACE";
}

bool isUnlimitedWord(const std::string& word)
{
    return word == "UNL" || word == "UNLTD" || word == "UNLIM" || word == "UNLIMITED";
}

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Removes `prefix` from the front of `text` when it is there.
bool takePrefix(std::string& text, const char* prefix)
{
    size_t n = strlen(prefix);
    if (text.compare(0, n, prefix) != 0)
        return false;
    text.erase(0, n);
    return true;
}

// The degrees of the digits "DD:MM", "DD:MM:SS" or "DD:MM.mm" in [begin, end).
bool parseDegrees(const char* begin, const char* end, double& degrees)
{
    // Degrees, minutes and optional seconds; only the last part may carry decimals.
    double values[3] = {0, 0, 0};
    size_t parts = 0;
    const char* at = begin;
    for (;;) {
        const char* partEnd = std::find(at, end, ':');
        bool last = partEnd == end;
        if (parts == 3 || partEnd == at)
            return false;
        double value = 0, scale = 0;
        for (const char* p = at; p < partEnd; ++p) {
            char c = *p;
            if (c == '.' && last && scale == 0 && partEnd - at > 1) {
                scale = 1;
            } else if (c >= '0' && c <= '9') {
                if (scale > 0)
                    value += (c - '0') * (scale *= 0.1);
                else
                    value = value * 10 + (c - '0');
            } else {
                return false;
            }
        }
        values[parts++] = value;
        if (last)
            break;
        at = partEnd + 1;
    }
    if (parts < 2)
        return false;
    // A written 60 rolls over into the next minute or degree.
    if (values[1] > 60 || values[2] > 60)
        return false;
    degrees = values[0] + values[1] / 60.0 + values[2] / 3600.0;
    return true;
}

bool isHemisphere(char c)
{
    return c != '\0' && strchr("NESWnesw", c) != nullptr;
}

bool negatesCoordinate(char hemisphere)
{
    return hemisphere == 'S' || hemisphere == 'W' || hemisphere == 's' || hemisphere == 'w';
}

bool isCoordinateChar(char c)
{
    return (c >= '0' && c <= '9') || c == ':' || c == '.';
}

// Reads a position from text[at...]: a latitude and a longitude, each with its hemisphere
// letter after it in either case, apart or written into the number ("47:30:00N",
// "50:24:32 N03:36:50 E"). `at` moves past what was read.
bool readPosition(const std::string& text, size_t& at, double& lat, double& lon)
{
    double values[2];
    for (double& value : values) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        const size_t start = at;
        while (at < text.size() && isCoordinateChar(text[at]))
            ++at;
        if (!parseDegrees(text.data() + start, text.data() + at, value))
            return false;
        size_t letter = at;
        while (letter < text.size() && text[letter] == ' ')
            ++letter;
        // A letter, not the start of a word: then it is the hemisphere.
        if (letter < text.size() && isHemisphere(text[letter]) &&
            (letter + 1 == text.size() || !isalpha(static_cast<unsigned char>(text[letter + 1])))) {
            if (negatesCoordinate(text[letter]))
                value = -value;
            at = letter + 1;
        }
    }
    lat = values[0];
    lon = values[1];
    return std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}

// Bearing (degrees clockwise from north) and distance (m) from the centre to a point,
// on the sphere of 111195 m per degree.
void polarFrom(double centerLat, double centerLon, double lat, double lon, double& bearing, double& distance)
{
    double phi1 = centerLat * degToRad, phi2 = lat * degToRad, dLambda = (lon - centerLon) * degToRad;
    bearing = std::atan2(std::sin(dLambda) * std::cos(phi2),
                         std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda)) /
              degToRad;
    distance = surfaceDistance(centerLat, centerLon, lat, lon);
}

// Points at a bearing and distance from one centre; the centre's terms are worked out once.
struct ArcFrame
{
    ArcFrame(double lat, double lon) : centerLon(lon), sinLat(std::sin(lat * degToRad)), cosLat(std::cos(lat * degToRad)) {}

    void pointAt(double bearing, double distance, double& lat, double& lon) const
    {
        double delta = distance / metresPerDegree * degToRad, theta = bearing * degToRad;
        double sinDelta = std::sin(delta), cosDelta = std::cos(delta);
        double sinLat2 = sinLat * cosDelta + cosLat * sinDelta * std::cos(theta);
        double lambda = std::atan2(std::sin(theta) * sinDelta * cosLat, cosDelta - sinLat * sinLat2);
        lat = std::asin(sinLat2) / degToRad;
        lon = centerLon + lambda / degToRad;
        if (lon > 180)
            lon -= 360;
        else if (lon < -180)
            lon += 360;
    }

    double centerLon, sinLat, cosLat;
};

} // namespace

struct VntAirspace::ReadState
{
    BtkRefPtr<VntAirspaceItem> item;
    BtkRefPtr<VntAirspacePolygon> polygon;
    BtkRefPtr<VntAirspaceCircle> circle;
    std::string path;
    int lineNumber = 0;
    bool classOpen = false; // the "AC" word left the class to an "AY" record
    bool hasCenter = false; // a "V X=" read in this file: later airspaces may use its centre
    bool clockwise = true;  // "V D=+" (the default) or "V D=-", back to + with each airspace
};

VntAirspace::VntAirspace()
{
    std::copy(std::begin(defaultClasses), std::end(defaultClasses), classes_);
}

VntAirspace::~VntAirspace() = default;

bool parseOpenAirCoordinate(const std::string& token, double& degrees)
{
    const char* end = token.data() + token.size();
    bool negative = false;
    if (!token.empty() && isHemisphere(token.back())) {
        negative = negatesCoordinate(token.back());
        --end;
    }
    if (!parseDegrees(token.data(), end, degrees))
        return false;
    if (negative)
        degrees = -degrees;
    return true;
}

bool parseOpenAirAltitude(const std::string& text, float& value, int& reference)
{
    std::string upper = upperCase(trimmed(text));
    double number = 0;
    value = 0;
    reference = VntAirspaceItem::MSL;
    if (takePrefix(upper, "FL")) {
        if (!leadingNumber(upper, number)) {
            reference = VntAirspaceItem::NONE;
            return false;
        }
        value = static_cast<float>(number * 100.0);
        return true;
    }
    std::string firstWord = upper.substr(0, upper.find_first_of(" \t"));
    if (isGroundWord(firstWord)) {
        reference = VntAirspaceItem::AGL;
        return true;
    }
    if (isUnlimitedWord(firstWord)) {
        value = unlimitedAltitude;
        return true;
    }
    if (!leadingNumber(upper, number)) {
        reference = VntAirspaceItem::NONE; // "NOTAM", "BY NOTAM", "Ask on 122.8": the text says it
        return false;
    }
    // What follows the number: a unit, then a reference, written together or apart.
    size_t end = upper.find_first_not_of("+-.0123456789 \t");
    std::string rest;
    for (size_t i = end == std::string::npos ? upper.size() : end; i < upper.size(); ++i)
        if (upper[i] != ' ' && upper[i] != '\t')
            rest += upper[i];
    if (rest.compare(0, 3, "MSL") != 0 && (takePrefix(rest, "METERS") || takePrefix(rest, "METRES") ||
                                           takePrefix(rest, "METER") || takePrefix(rest, "M")))
        number *= metresToFeet;
    else if (!takePrefix(rest, "FEET") && !takePrefix(rest, "FT"))
        takePrefix(rest, "F");
    if (takePrefix(rest, "AGL") || takePrefix(rest, "GND") || takePrefix(rest, "SFC") ||
        takePrefix(rest, "ASFC") || takePrefix(rest, "AGND"))
        reference = VntAirspaceItem::AGL;
    value = static_cast<float>(number);
    return true;
}

namespace {

// Class and type words read by the whole word, in "AC" and "AY" records alike, so one word
// gives one class. Areas of information only (FIR, FIS) and sporting areas are "other":
// they must never answer for the controlled or restricted airspace inside them.
constexpr int classGivenApart = -1; // a type whose class the "AC" record carries (TMA, CTA)

const std::unordered_map<std::string, int>& classWords()
{
    using A = VntAirspace;
    const int apart = classGivenApart;
    static const std::unordered_map<std::string, int> words = {
        {"A", A::A}, {"B", A::B}, {"C", A::C}, {"D", A::D}, {"E", A::E}, {"F", A::F}, {"G", A::G},
        {"P", A::P}, {"PROHIBITED", A::P}, {"NO_FLY_ZONE", A::P},
        {"GP", A::P}, // glider prohibited: a glider pilot's prohibited area
        {"Q", A::Q}, {"DANGER", A::Q}, {"WARNING", A::Q}, {"ALERT", A::Q},
        {"R", A::R}, {"RESTRICTED", A::R}, {"TRA", A::R}, {"TSA", A::R},
        // Wave windows, gliding sectors and the areas a gliding or free-flight federation
        // has agreed with the authorities: where gliders may go by an arrangement.
        {"W", A::W}, {"GLIDING_SECTOR", A::W}, {"GSEC", A::W}, {"GAW", A::W}, {"FFVP", A::W}, {"FFVL", A::W},
        {"CTR", A::CTR}, {"TIA", A::TIA}, {"TIZ", A::TIZ}, {"TMZ", A::TMZ}, {"RMZ", A::RMZ},
        {"FIR", A::OTHER}, {"UIR", A::OTHER}, {"FIS", A::OTHER}, {"FIS_SECTOR", A::OTHER},
        {"ACC_SECTOR", A::OTHER}, {"ASRA", A::OTHER}, {"AERIAL_SPORTING_RECREATIONAL", A::OTHER},
        {"UNCLASSIFIED", A::OTHER}, {"UNC", A::OTHER}, {"VFR_SECTOR", A::OTHER}, {"NATIONAL_PARK", A::OTHER},
        {"OVERFLIGHT_RESTRICTION", A::OTHER}, {"LOW_OVERFLIGHT_RESTRICTION", A::OTHER},
        {"CTA", apart}, {"TMA", apart}, {"ATZ", apart}, {"MATZ", apart}, {"AWY", apart}, {"LTA", apart},
        {"UTA", apart}, {"MTR", apart}, {"MTA", apart}, {"HTZ", apart},
    };
    return words;
}

// The class of a whole word; false (and `unknown`) for a word not in the table.
bool wordClass(const std::string& word, int typeWithoutClass, int unknown, int& classIndex)
{
    const auto found = classWords().find(word);
    if (found == classWords().end()) {
        classIndex = unknown;
        return false;
    }
    classIndex = found->second == classGivenApart ? typeWithoutClass : found->second;
    return classIndex != unknown;
}

} // namespace

bool VntAirspace::classOf(const std::string& word, int& classIndex)
{
    struct Prefix
    {
        const char* text;
        int classIndex;
    };
    // Words taken by their start ("CTR1", "TMZ-W").
    static const Prefix prefixes[] = {{"CTR", CTR},       {"TIA", TIA},        {"TIZ", TIZ},
                                      {"TMZ", TMZ},       {"RMZ", RMZ},        {"DANGER", Q},
                                      {"RESTRICTED", R},  {"PROHIBITED", P}};
    for (const Prefix& prefix : prefixes) {
        if (word.compare(0, strlen(prefix.text), prefix.text) == 0) {
            classIndex = prefix.classIndex;
            return true;
        }
    }
    // Any other word by the whole word: "GP" is no class G, "FFVP" no class F. A type
    // such as TMA names no class here, so nothing says the area is harmless.
    return wordClass(word, UNKNOWN, UNKNOWN, classIndex);
}

bool VntAirspace::typeClassOf(const std::string& word, int& classIndex)
{
    return wordClass(word, OTHER, UNKNOWN, classIndex);
}

bool VntAirspace::readOpenAir(const std::string& path)
{
    BtkLineReader in(path, maxLineLength);
    if (!in.isOpen()) {
        logError() << "Couldn't open the airspace file " << path;
        return false;
    }
    ReadState state;
    state.path = path;
    std::string line;
    // A long line is skipped, not the end of the file; a file without line ends is given up.
    while (in.getLine(line)) {
        ++state.lineNumber;
        if (in.lineCut()) {
            logWarning() << "Airspace file " << path << ":" << state.lineNumber << ": line longer than "
                         << maxLineLength << " characters skipped";
            continue;
        }
        if (state.lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        readLine(line, state);
    }
    return true;
}

bool VntAirspace::loadScenery(const std::string& sceneryFolder)
{
    std::string folder = sceneryFolder + "/airspace/";
    std::vector<std::string> names;
    if (Btk::listDirectory(folder, ".txt", names) <= 0)
        return false;
    bool any = false;
    for (const std::string& name : names)
        any = readOpenAir(folder + name) || any;
    return any;
}

VntAirspaceItem* VntAirspace::itemFor(ReadState& state)
{
    // Records before the first "AC" go into an item that is never listed.
    if (!state.item)
        state.item = new VntAirspaceItem;
    return state.item.get();
}

void VntAirspace::applyPendingStyle(VntAirspaceGeometry& geometry) const
{
    if (pendingColor_[0] >= 0) {
        geometry.setLineColor(pendingColor_);
        geometry.setFillColor(pendingColor_);
    }
    if (pendingWidth_ >= 0)
        geometry.lineWidth = pendingWidth_;
}

void VntAirspace::readLine(const std::string& rawLine, ReadState& state)
{
    size_t start = rawLine.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string::npos)
        return;
    std::string line = rawLine.substr(start);
    line = line.substr(0, line.find_first_of("\r\n"));
    if (line.empty() || line[0] == '*')
        return;
    std::vector<std::string> tokens = splitAtBlanks(line);
    if (tokens.empty())
        return;
    const std::string& record = tokens[0];
    if (record == "AC") {
        if (tokens.size() < 2) {
            logError() << "Parse error for AC item: " << line;
            return;
        }
        int classIndex = OTHER;
        // "UNC" (unclassified) and an unknown word leave the class to a following "AY".
        state.classOpen = !classOf(tokens[1], classIndex) || tokens[1] == "UNC";
        if (classIndex == UNKNOWN)
            logError() << "Unknown category for airspace: " << tokens[1];
        state.item = new VntAirspaceItem;
        state.item->classIndex = classIndex;
        items_.push_back(state.item);
        state.polygon.reset();
        state.circle.reset();
        state.clockwise = true;
        pendingColor_[0] = pendingColor_[1] = pendingColor_[2] = -1;
        pendingColor_[3] = 1;
        pendingWidth_ = -1;
    } else if (record == "AY") {
        VntAirspaceItem* item = itemFor(state);
        if (tokens.size() >= 2 && state.classOpen) {
            if (!typeClassOf(upperCase(tokens[1]), item->classIndex))
                logError() << "Unknown category for airspace: " << tokens[1];
        }
    } else if (record == "AN") {
        std::string rest = trimmed(restAfterRecord(line, record));
        if (rest.empty())
            logError() << "Parse error for AN item: " << line;
        else
            itemFor(state)->name = toUtf8(rest); // files of the 8-bit era write Latin-1
    } else if (record == "AL" || record == "AH") {
        if (tokens.size() < 2) {
            logError() << "Parse error for " << record << " item: " << line;
            return;
        }
        VntAirspaceItem* item = itemFor(state);
        bool lower = record == "AL";
        std::string rest = trimmed(restAfterRecord(line, record));
        (lower ? item->lowerText : item->upperText) = toUtf8(rest);
        parseOpenAirAltitude(rest, lower ? item->lowerAltitude : item->upperAltitude,
                             lower ? item->lowerReference : item->upperReference);
    } else if (record == "SP" || record == "SB") {
        readStyle(record, restAfterRecord(line, record), state);
    } else if (record == "DP") {
        readPoint(tokens, line, state);
    } else if (record == "DC") {
        readCircle(tokens, line, state);
    } else if (record == "DA" || record == "DB") {
        readArc(record, line, state);
    } else if (record == "V") {
        readVariable(line, state);
    }
    // "AT" (label position), "AF" and "AG" (frequency, station), "AA" (activation times),
    // "AX" (transponder code) and anything else add nothing.
}

void VntAirspace::readStyle(const std::string& record, const std::string& rest, ReadState& state)
{
    if (rest.empty())
        return;
    std::vector<std::string> parts;
    Btk::split(rest, ",", parts, false);
    std::vector<int> numbers;
    for (const std::string& part : parts)
        numbers.push_back(atoi(part.c_str()));
    if (record == "SP") {
        if (numbers.size() < 5) {
            logError() << "Parse error for SP item: " << rest;
            return;
        }
        pendingColor_[0] = numbers[2] / 255.0f;
        pendingColor_[1] = numbers[3] / 255.0f;
        pendingColor_[2] = numbers[4] / 255.0f;
        pendingColor_[3] = 1;
        pendingWidth_ = numbers[1];
        return;
    }
    if (numbers.size() < 3) {
        logError() << "Parse error for SB: " << rest;
        return;
    }
    if (numbers[0] >= 0) {
        pendingColor_[0] = numbers[0] / 255.0f;
        pendingColor_[1] = numbers[1] / 255.0f;
        pendingColor_[2] = numbers[2] / 255.0f;
        pendingColor_[3] = 1;
        return;
    }
    // No fill: the pending style becomes the style of the whole class.
    int classIndex = state.item ? state.item->classIndex : OTHER;
    if (classIndex < A || classIndex >= classCount)
        return;
    VntAirspaceClass& style = classes_[classIndex];
    if (pendingColor_[0] >= 0) {
        std::copy(pendingColor_, pendingColor_ + 4, style.lineColor);
        std::copy(pendingColor_, pendingColor_ + 4, style.fillColor);
    }
    if (pendingWidth_ > 0)
        style.lineWidth = pendingWidth_;
}

VntAirspacePolygon& VntAirspace::polygonFor(ReadState& state)
{
    VntAirspaceItem* item = itemFor(state);
    if (!state.polygon) {
        state.polygon = new VntAirspacePolygon;
        applyPendingStyle(*state.polygon);
        item->addGeometry(state.polygon.get());
    }
    return *state.polygon;
}

void VntAirspace::readPoint(const std::vector<std::string>& tokens, const std::string& line, ReadState& state)
{
    double lat = 0, lon = 0;
    size_t at = tokens[0].size(); // the line starts with its record word
    if (!readPosition(line, at, lat, lon)) {
        if (tokens.size() < 3)
            logError() << "Parse error for DP item: " << line;
        else
            logError() << "Parse error for DP coordinates in " << state.path << ":" << state.lineNumber << ": "
                       << line;
        return;
    }
    polygonFor(state).addPoint(0, lat, lon);
}

void VntAirspace::readCircle(const std::vector<std::string>& tokens, const std::string& line, ReadState& state)
{
    double radiusNm = 0;
    if (tokens.size() < 2 || !leadingNumber(tokens[1], radiusNm)) {
        logError() << "Parse error for DC item: " << line;
        return;
    }
    if (!state.hasCenter) {
        logError() << "DC without a centre (V X=) before it in " << state.path << ":" << state.lineNumber << ": "
                   << line;
        return;
    }
    VntAirspaceItem* item = itemFor(state);
    if (!state.circle) {
        state.circle = new VntAirspaceCircle;
        applyPendingStyle(*state.circle);
        item->addGeometry(state.circle.get());
    }
    state.circle->radius = radiusNm * metresPerNauticalMile;
    state.circle->centerLat = centerLat_;
    state.circle->centerLon = centerLon_;
}

void VntAirspace::readArc(const std::string& record, const std::string& line, ReadState& state)
{
    std::string rest = restAfterRecord(line, record);
    std::replace(rest.begin(), rest.end(), ',', ' ');
    double startBearing = 0, endBearing = 0, startRadius = 0, endRadius = 0;
    double startLat = 0, startLon = 0, endLat = 0, endLon = 0;
    bool valid = state.hasCenter;
    if (valid && record == "DA") {
        std::vector<std::string> tokens = splitAtBlanks(rest);
        double values[3];
        for (size_t i = 0; i < 3 && valid; ++i)
            valid = i < tokens.size() && leadingNumber(tokens[i], values[i]);
        startRadius = endRadius = values[0] * metresPerNauticalMile;
        startBearing = values[1];
        endBearing = values[2];
        valid = valid && startRadius > 0;
    } else if (valid) {
        size_t at = 0;
        valid = readPosition(rest, at, startLat, startLon) && readPosition(rest, at, endLat, endLon);
        polarFrom(centerLat_, centerLon_, startLat, startLon, startBearing, startRadius);
        polarFrom(centerLat_, centerLon_, endLat, endLon, endBearing, endRadius);
        valid = valid && startRadius > 0 && endRadius > 0;
    }
    if (!valid) {
        logError() << "Parse error for " << record << " item in " << state.path << ":" << state.lineNumber << ": "
                   << line << (state.hasCenter ? "" : " (no centre, V X=, before it)");
        return;
    }
    // Sweep in the arc's direction from the start to the end bearing, a full turn for equal ones.
    double sweep = state.clockwise ? endBearing - startBearing : startBearing - endBearing;
    sweep = std::fmod(sweep, 360.0);
    if (sweep <= 0)
        sweep += 360.0;
    double radius = std::max(startRadius, endRadius);
    double step = radius > maxChordError ? 2 * std::acos(1 - maxChordError / radius) / degToRad : maxArcStep;
    int steps = static_cast<int>(std::ceil(sweep / std::min(step, maxArcStep)));
    VntAirspacePolygon& polygon = polygonFor(state);
    ArcFrame frame(centerLat_, centerLon_);
    for (int i = 0; i <= steps; ++i) {
        double lat = 0, lon = 0;
        if (record == "DB" && (i == 0 || i == steps)) {
            lat = i == 0 ? startLat : endLat;
            lon = i == 0 ? startLon : endLon;
        } else {
            double t = static_cast<double>(i) / steps;
            double bearing = startBearing + (state.clockwise ? sweep : -sweep) * t;
            frame.pointAt(bearing, startRadius + (endRadius - startRadius) * t, lat, lon);
        }
        polygon.addPoint(0, lat, lon);
    }
}

void VntAirspace::readVariable(const std::string& line, ReadState& state)
{
    std::string rest = restAfterRecord(line, "V");
    if (rest.empty()) {
        logError() << "Parse error for V item: " << line;
        return;
    }
    size_t equals = rest.find('=');
    if (equals == std::string::npos) {
        logError() << "Parse error for V item variable: " << rest;
        return;
    }
    std::string name = trimmed(rest.substr(0, equals));
    std::string value = trimmed(rest.substr(equals + 1));
    if (name == "D") {
        // "+" or "-", and in some files a number whose sign says the same ("D=-5").
        double number = 0;
        if (value == "+" || value == "-")
            state.clockwise = value == "+";
        else if (leadingNumber(value, number))
            state.clockwise = number >= 0;
        else
            logError() << "Parse error for V item direction in " << state.path << ":" << state.lineNumber << ": "
                       << line;
        return;
    }
    if (name.empty() || name[0] != 'X')
        return; // airway width, time
    double lat = 0, lon = 0;
    size_t at = 0;
    if (!readPosition(value, at, lat, lon)) {
        logError() << "Parse error for V item centre in " << state.path << ":" << state.lineNumber << ": " << line;
        return;
    }
    centerLat_ = lat;
    centerLon_ = lon;
    state.hasCenter = true;
}

int VntAirspace::lookupRank(int classIndex)
{
    // The classes of the extended format (F, TMZ, RMZ) lie over or around the airspace a
    // pilot must know about first: they rank just above "other", below every class of the
    // original table, which keep their order. An area whose class word nobody knows may
    // be anything: it answers before the classes A to G, after the special-use areas.
    switch (classIndex) {
    case F:
        return 1;
    case TMZ:
        return 2;
    case RMZ:
        return 3;
    case UNKNOWN:
        return G + 4;
    default:
        if (classIndex >= A && classIndex <= G)
            return classIndex + 3;
        return classIndex > G && classIndex <= TIZ ? classIndex + 4 : 0;
    }
}

bool VntAirspace::findAt(double latitude, double longitude, BtkRefPtr<VntAirspaceItem>& item) const
{
    int best = -1;
    for (const auto& candidate : items_) {
        const int rank = lookupRank(candidate->classIndex);
        if (rank > best && candidate->contains(latitude, longitude)) {
            best = rank;
            item = candidate;
        }
    }
    return best >= 0;
}

bool VntAirspace::contains(double latitude, double longitude) const
{
    BtkRefPtr<VntAirspaceItem> item;
    return findAt(latitude, longitude, item);
}

void VntAirspace::draw(VntAirspacePainter& painter)
{
    for (const auto& item : items_)
        if (item->classIndex >= 0 && item->classIndex < classCount && classes_[item->classIndex].visible)
            item->draw(*this, painter);
}
