#include "navdata/VntAirspace.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "navdata/VntAirspaceCircle.h"
#include "navdata/VntAirspacePolygon.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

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
};

std::vector<std::string> splitAtBlanks(const std::string& line)
{
    std::vector<std::string> tokens;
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

void eraseAll(std::string& text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

bool isGroundWord(const std::string& word)
{
    return word == "gnd" || word == "sfc" || word == "ground" || word == "surface";
}

bool isUnlimitedWord(const std::string& word)
{
    return word == "unl" || word == "unlim" || word == "unlimited";
}

} // namespace

struct VntAirspace::ReadState
{
    BtkRefPtr<VntAirspaceItem> item;
    BtkRefPtr<VntAirspacePolygon> polygon;
    BtkRefPtr<VntAirspaceCircle> circle;
    std::string path;
    int lineNumber = 0;
};

VntAirspace::VntAirspace()
{
    std::copy(std::begin(defaultClasses), std::end(defaultClasses), classes_);
}

VntAirspace::~VntAirspace() = default;

bool parseOpenAirCoordinate(const std::string& token, double& degrees)
{
    std::string text = token;
    bool negative = false;
    if (!text.empty() && strchr("NESW", text.back())) {
        negative = text.back() == 'S' || text.back() == 'W';
        text.pop_back();
    }
    std::vector<std::string> parts;
    Btk::split(text, ":", parts, false);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    double values[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = i + 1 == parts.size();
        // Only the last part may carry decimals; all are plain unsigned numbers.
        if (part.empty() || part.find_first_not_of(last ? "0123456789." : "0123456789") != std::string::npos ||
            std::count(part.begin(), part.end(), '.') > 1 || part == ".")
            return false;
        values[i] = stringToDouble(part.c_str());
    }
    if (values[1] >= 60 || values[2] >= 60)
        return false;
    degrees = values[0] + values[1] / 60.0 + values[2] / 3600.0;
    if (negative)
        degrees = -degrees;
    return true;
}

void parseOpenAirAltitude(const std::string& token, float& value, int& reference)
{
    double number = 0;
    if (token.find("FL") != std::string::npos) {
        leadingNumber(token.substr(std::min<size_t>(2, token.size())), number);
        value = static_cast<float>(number * 100.0);
        reference = VntAirspaceItem::MSL;
        return;
    }
    std::string text = token;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    eraseAll(text, "ft");
    eraseAll(text, "feet");
    reference = text.find("agl") != std::string::npos ? VntAirspaceItem::AGL : VntAirspaceItem::MSL;
    if (leadingNumber(text, number)) {
        value = static_cast<float>(number);
    } else if (isGroundWord(text)) {
        value = 0;
        reference = VntAirspaceItem::AGL;
    } else if (isUnlimitedWord(text)) {
        value = unlimitedAltitude;
    } else {
        value = 0;
    }
}

bool VntAirspace::classOf(const std::string& word, int& classIndex)
{
    if (word.compare(0, 3, "CTR") == 0) {
        classIndex = CTR;
        return true;
    }
    if (word.compare(0, 3, "TIA") == 0) {
        classIndex = TIA;
        return true;
    }
    if (word.compare(0, 3, "TIZ") == 0) {
        classIndex = TIZ;
        return true;
    }
    static const char letters[] = "ABCDEGPQRW";
    const char* hit = word.empty() ? nullptr : strchr(letters, word[0]);
    if (!hit) {
        classIndex = OTHER;
        return false;
    }
    classIndex = static_cast<int>(hit - letters) + 1;
    return true;
}

bool VntAirspace::readOpenAir(const std::string& path)
{
    std::ifstream in(path);
    if (!in.is_open()) {
        logError() << "Couldn't open the airspace file " << path;
        return false;
    }
    ReadState state;
    state.path = path;
    std::string line;
    // Lines of any length are read whole, so a long one cannot end the file early.
    while (std::getline(in, line)) {
        ++state.lineNumber;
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
        if (!classOf(tokens[1], classIndex))
            logError() << "Unknown category for airspace: " << tokens[1];
        state.item = new VntAirspaceItem;
        state.item->classIndex = classIndex;
        items_.push_back(state.item);
        state.polygon.reset();
        state.circle.reset();
        pendingColor_[0] = pendingColor_[1] = pendingColor_[2] = -1;
        pendingColor_[3] = 1;
        pendingWidth_ = -1;
    } else if (record == "AN") {
        std::string rest = restAfterRecord(line, record);
        if (rest.empty())
            logError() << "Parse error for AN item: " << line;
        else
            itemFor(state)->name = rest;
    } else if (record == "AL" || record == "AH") {
        if (tokens.size() < 2) {
            logError() << "Parse error for " << record << " item: " << line;
            return;
        }
        VntAirspaceItem* item = itemFor(state);
        bool lower = record == "AL";
        (lower ? item->lowerText : item->upperText) = restAfterRecord(line, record);
        parseOpenAirAltitude(tokens[1], lower ? item->lowerAltitude : item->upperAltitude,
                             lower ? item->lowerReference : item->upperReference);
    } else if (record == "SP" || record == "SB") {
        readStyle(record, restAfterRecord(line, record), state);
    } else if (record == "DP") {
        readPoint(tokens, line, state);
    } else if (record == "DC") {
        readCircle(tokens, line, state);
    } else if (record == "V") {
        readVariable(tokens, line);
    }
    // "AT" (label position), "DA" and "DB" (arcs) and anything else add nothing.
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

void VntAirspace::readPoint(const std::vector<std::string>& tokens, const std::string& line, ReadState& state)
{
    if (tokens.size() < 3) {
        logError() << "Parse error for DP item: " << line;
        return;
    }
    double lat = 0, lon = 0;
    bool separateLetters = tokens.size() >= 5;
    const std::string& lonToken = separateLetters ? tokens[3] : tokens[2];
    if (!parseOpenAirCoordinate(tokens[1], lat) || !parseOpenAirCoordinate(lonToken, lon)) {
        logError() << "Parse error for DP coordinates in " << state.path << ":" << state.lineNumber << ": " << line;
        return;
    }
    if (separateLetters) {
        if (tokens[2] == "S")
            lat = -lat;
        if (tokens[4] == "W")
            lon = -lon;
    }
    VntAirspaceItem* item = itemFor(state);
    if (!state.polygon) {
        state.polygon = new VntAirspacePolygon;
        applyPendingStyle(*state.polygon);
        item->addGeometry(state.polygon.get());
    }
    state.polygon->addPoint(0, lat, lon);
}

void VntAirspace::readCircle(const std::vector<std::string>& tokens, const std::string& line, ReadState& state)
{
    double radiusNm = 0;
    if (tokens.size() < 2 || !leadingNumber(tokens[1], radiusNm)) {
        logError() << "Parse error for DC item: " << line;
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

void VntAirspace::readVariable(const std::vector<std::string>& tokens, const std::string& line)
{
    if (tokens.size() < 2) {
        logError() << "Parse error for V item: " << line;
        return;
    }
    std::vector<std::string> parts;
    Btk::split(tokens[1], "=", parts, false);
    if (parts.size() < 2) {
        logError() << "Parse error for V item variable: " << tokens[1];
        return;
    }
    if (parts[0].empty() || parts[0][0] != 'X')
        return; // arc direction, airway width
    bool separateLetters = tokens.size() >= 5;
    double lat = 0, lon = 0;
    if (tokens.size() < 3 || !parseOpenAirCoordinate(parts[1], lat) ||
        !parseOpenAirCoordinate(separateLetters ? tokens[3] : tokens[2], lon)) {
        logError() << "Parse error for V item centre: " << line;
        return;
    }
    if (separateLetters) {
        if (tokens[2] == "S")
            lat = -lat;
        if (tokens[4] == "W")
            lon = -lon;
    }
    centerLat_ = lat;
    centerLon_ = lon;
}

bool VntAirspace::findAt(double latitude, double longitude, BtkRefPtr<VntAirspaceItem>& item) const
{
    int best = -1;
    for (const auto& candidate : items_) {
        if (candidate->classIndex > best && candidate->contains(latitude, longitude)) {
            best = candidate->classIndex;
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
