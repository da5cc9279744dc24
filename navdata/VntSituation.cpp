/*
 * Reads a situation file line by line into a VntSituation and works out the flight's start time
 * from it. Each line is tried as a top-level key, then as the opening of a block, whose reader
 * takes the file and the shared line buffer and consumes lines up to the block's end. Readers
 * write mostly straight into the members, so an absent key keeps its earlier value. They return
 * false when the lines run out inside a block, and nested readers pass that upward. The traffic
 * key has to stand before the flight blocks, which are filtered against it as they close.
 */
#include "navdata/VntSituation.h"

#include "base/BtkCfgFile.h"
#include "base/BtkText.h"
#include "base/BtkValueRanges.h"
#include "base/BtkLogger.h"
#include "navdata/VntPasswordProtector.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// The block readers pass this size to getLine for a buffer they only know as a pointer, so whoever
// calls them must hand over at least this many characters.
constexpr int lineSize = 4096;

// The words are matched exactly, and whatever is neither QNH nor MSL counts as above ground. A
// start gate, which defaults to MSL, therefore changes to AGL when its reference line carries some
// other word.
int altitudeReference(const std::string& word)
{
    return word == "QNH" || word == "MSL" ? VntSituation::MSL : VntSituation::AGL;
}

// Touches one bit and leaves the others: switching DAYLIGHT_EFFECTS (32) off in the default 255
// gives 223, and switching it on again gives 255.
void setFlag(int& flags, int bit, bool on)
{
    flags = on ? (flags | bit) : (flags & ~bit);
}

// The first three numbers of an array as red, green and blue with alpha 1; a shorter
// array leaves the colour as it was.
template <typename Component>
bool getColour(BtkCfgFile& file, char* line, const char* key, Component* colour)
{
    std::vector<double> values;
    if (!BtkCfgFile::matchKey(line, key))
        return false;
    // The key has already matched, so a bad array still counts as a consumed line; returning false
    // would send it on through the remaining keys and block names. Numbers after the third are
    // ignored.
    if (!file.getDoubleArray(line, key, values) || values.size() < 3) {
        std::cerr << "Situation: " << key << " needs three numbers, kept as it was (" << file.location() << ")\n";
        return true;
    }
    for (int i = 0; i < 3; ++i)
        colour[i] = static_cast<Component>(values[static_cast<size_t>(i)]);
    colour[3] = 1;
    return true;
}

bool getWord(const char* line, const char* key, std::string& value)
{
    return BtkCfgFile::getString(line, key, value);
}

// A name a pilot reads: situations shared between pilots may come from editors that save
// Latin-1.
bool getName(const char* line, const char* key, std::string& value)
{
    if (!getWord(line, key, value))
        return false;
    value = toUtf8(value);
    return true;
}

} // namespace

VntSituation::VntSituation() = default;
VntSituation::~VntSituation() = default;

// Sorts the word into one of three clock modes by what it contains, with "local" tested first.
// Only the last case writes hour, minute and second; the two clock modes leave them alone, because
// startTimeOf takes the time of day from the computer's clock then.
void parseSituationTime(const std::string& word, VntSituation& situation)
{
    if (word.find("local") != std::string::npos) {
        situation.timeMode = VntSituation::LOCAL_CLOCK;
        return;
    }
    if (word.find("utc") != std::string::npos || word.find("gmt") != std::string::npos ||
        word.find("GMT") != std::string::npos || word.find("UTC") != std::string::npos) {
        situation.timeMode = VntSituation::UTC_CLOCK;
        // The offset is in whole hours, counted from the sign: "UTC+2" gives 2 and "GMT-3" gives
        // -3. A word without a sign leaves the offset that was held before.
        size_t plus = word.find('+');
        size_t minus = word.find('-');
        if (plus != std::string::npos)
            situation.utcOffset = atoi(word.c_str() + plus + 1);
        else if (minus != std::string::npos)
            situation.utcOffset = -atoi(word.c_str() + minus + 1);
        // Once set, this stays set. After "UTC+2" a later "143000" switches back to a given time
        // but keeps the two hours, and startTimeOf then prefers them to the zone of the longitude.
        situation.utcOffsetGiven = situation.utcOffsetGiven || plus != std::string::npos || minus != std::string::npos;
        return;
    }
    situation.timeMode = VntSituation::GIVEN_TIME;
    // The width of two splits "143000" into 14, 30 and 0 although nothing separates the digits.
    // "14:30" fills only hour and minute, so the second keeps the value it had.
    const char* format = word.find(':') != std::string::npos ? "%02d:%02d:%02d" : "%02d%02d%02d";
    sscanf(word.c_str(), format, &situation.hour, &situation.minute, &situation.second);
}

// Zones are centred on multiples of 15 degrees, hence the shift by half a zone before rounding
// down. Longitude 8.5 gives 16 / 15 and so 1; -8 gives -0.5 / 15, which floor takes to -1 where a
// plain cast would give 0.
int utcOffsetFor(double longitude)
{
    return static_cast<int>(std::floor((longitude + 7.5) / 15));
}

// Depends only on its arguments: the caller supplies the current time and the computer's offset,
// so the same input gives the same start. Both clock modes share the calculation at the end and
// differ only in the offset they use.
VntStartTime startTimeOf(const VntSituation& situation, long long nowUtcSeconds, int localOffsetSeconds)
{
    VntStartTime start;
    const int situationOffset = situation.utcOffset * 3600;
    if (situation.timeMode == VntSituation::GIVEN_TIME) {
        start.hour = situation.hour;
        start.minute = situation.minute;
        start.second = situation.second;
        // A flag is needed because an offset of 0 is a valid answer: "UTC+0" must not be replaced
        // by the zone of the longitude.
        start.utcOffsetSeconds =
            situation.utcOffsetGiven ? situationOffset : utcOffsetFor(situation.longitude) * 3600;
        return start;
    }
    start.utcOffsetSeconds = situation.timeMode == VntSituation::LOCAL_CLOCK ? localOffsetSeconds : situationOffset;
    // The remainder is negative for a negative sum in C++, so a day is added and the remainder
    // taken again. At 01:00 UTC on the first day (3600) with an offset of -7200, the sum -3600
    // becomes 82800, which is 23:00. Only the time of day is returned; the change of date is not
    // reported.
    const long long local = ((nowUtcSeconds + start.utcOffsetSeconds) % 86400 + 86400) % 86400;
    start.hour = static_cast<int>(local / 3600);
    start.minute = static_cast<int>(local / 60 % 60);
    start.second = static_cast<int>(local % 60);
    return start;
}

// Without a colon the word is a plain number of seconds, which is also how -1 for an open start
// gets through. With colons, parts left out count as 0, so "10:30" and "10:30:00" both give 37800.
int parseGateOpenTime(const std::string& word)
{
    if (word.find(':') == std::string::npos)
        return atoi(word.c_str());
    int hours = 0, minutes = 0, seconds = 0;
    sscanf(word.c_str(), "%02d:%02d:%02d", &hours, &minutes, &seconds);
    return hours * 3600 + minutes * 60 + seconds;
}

// Values are stored as they are parsed, with no rollback. When a read error makes this return
// false, the object already holds what came before the error, so a caller that needs the old
// values has to keep its own copy.
bool VntSituation::read(const std::string& path)
{
    BtkCfgFile file(path);
    if (!file.is_open()) {
        logError() << "Couldn't load situation file \"" << path << "\": " << strerror(errno);
        return false;
    }
    char line[lineSize];
    while (file.getLine(line, lineSize)) {
        // Keys are tried before block names. The block readers' results can be ignored here: false
        // means the lines ran out, which ends this loop too, and readFailed() below tells a read
        // error from a plain end of file.
        if (readTopLevelKey(file, line))
            continue;
        if (file.isBlock(line, "airport"))
            readAirport(file, line);
        else if (file.isBlock(line, "flight"))
            readFlight(file, line);
        else if (file.isBlock(line, "weather"))
            readWeather(file, line);
        else if (file.isBlock(line, "task"))
            readTask(file, line, task, true);
        else if (file.isBlock(line, "research"))
            readResearch(file, line);
    }
    if (file.readFailed()) {
        logError() << "Couldn't read situation file \"" << path << "\"";
        return false;
    }
    // A file written by hand gives its layers without a simple wind; generating layers
    // from the simple wind it lacks would calm the air it describes.
    if (!genLayersGiven && !windLayers.empty())
        gen_layers = false;
    return true;
}

// Returns true when the line belonged to a key, even if its value was unusable, so that read()
// does not go on to try it as a block. The getters are chained with ||, which stops at the first
// match; that getter has by then stored its value in the member.
bool VntSituation::readTopLevelKey(BtkCfgFile& file, char* line)
{
    std::string word;
    bool flag = false;
    if (getWord(line, "aircraftId", aircraftId) || getWord(line, "terrainId", terrainId) ||
        getWord(line, "towplaneId", towplaneId) || getWord(line, "towScript", towScript) ||
        getName(line, "pilot_name", pilot_name) || BtkCfgFile::getDouble(line, "latitude", latitude) ||
        BtkCfgFile::getDouble(line, "longitude", longitude) || BtkCfgFile::getDouble(line, "altitude", altitude))
        return true;
    if (getWord(line, "altitudeRef", word)) {
        altitudeRef = altitudeReference(word);
        return true;
    }
    if (BtkCfgFile::getDouble(line, "speed", speed) || BtkCfgFile::getDouble(line, "roll", roll) ||
        BtkCfgFile::getDouble(line, "pitch", pitch) || BtkCfgFile::getDouble(line, "yaw", yaw) ||
        BtkCfgFile::getBool(line, "aerotow", aerotow) || BtkCfgFile::getBool(line, "winchlaunch", winchlaunch) ||
        BtkCfgFile::getBool(line, "selflaunch", selflaunch) ||
        BtkCfgFile::getDouble(line, "winch_cable_length", winch_cable_length))
        return true;
    // Both date keys fill the same three members, differing only in the order of the digits:
    // "01072005" here and "20050701" under date_str both mean 1 July 2005. When a file has both,
    // the later line wins.
    if (getWord(line, "date", word)) {
        sscanf(word.c_str(), "%02d%02d%04d", &day, &month, &year);
        return true;
    }
    if (getWord(line, "date_str", word)) {
        sscanf(word.c_str(), "%04d%02d%02d", &year, &month, &day);
        return true;
    }
    if (getWord(line, "time", word)) {
        parseSituationTime(word, *this);
        return true;
    }
    // "random_traffic" is a second name for the same member, so of the two the later line counts.
    if (BtkCfgFile::getInt(line, "traffic", traffic) || BtkCfgFile::getInt(line, "random_traffic", traffic) ||
        BtkCfgFile::getInt(line, "wingmen", wingmen) || BtkCfgFile::getInt(line, "task_followers", task_followers) ||
        BtkCfgFile::getDouble(line, "ai_skill_level", ai_skill_level) ||
        file.getStringArray(line, "ai_glider_types", ai_glider_types) ||
        BtkCfgFile::getBool(line, "competition_mode", competition_mode) ||
        BtkCfgFile::getBool(line, "regatta_start", regatta_start) ||
        BtkCfgFile::getDouble(line, "start_gate_altitude", start_gate_altitude))
        return true;
    if (getWord(line, "start_gate_altitude_ref", word)) {
        start_gate_altitude_ref = altitudeReference(word);
        return true;
    }
    if (getWord(line, "start_gate_open_time", word)) {
        start_gate_open_time = parseGateOpenTime(word);
        return true;
    }
    if (BtkCfgFile::getInt(line, "task_id", task_id) || getWord(line, "vpos_user", vpos_user))
        return true;
    if (getWord(line, "vpos_pass", word)) {
        VntPasswordProtector protector;
        // A plain password from an older file passes through unchanged. A protected one opens only
        // with the key it was made with, so a file brought over from another user ends in the
        // warning, which names the file and not the value. The line counts as read either way.
        if (!protector.unprotect(word, vpos_pass))
            logWarning() << "Situation " << file.currentFile() << ": the tracking password is not usable here";
        return true;
    }
    if (getWord(line, "vpos_server", vpos_server) || BtkCfgFile::getInt(line, "vpos_port", vpos_port) ||
        getWord(line, "vpos_date", vpos_date) || getWord(line, "vpos_comp", vpos_comp) ||
        getWord(line, "vpos_mode", vpos_mode) || BtkCfgFile::getBool(line, "multiplayer", multiplayer) ||
        getWord(line, "mp_server", mp_server) || BtkCfgFile::getInt(line, "mp_port", mp_port) ||
        getName(line, "mp_nick", mp_nick) || BtkCfgFile::getInt(line, "mp_player_id", mp_player_id) ||
        getWord(line, "mp_server_name", mp_server_name) || getWord(line, "mp_server_address", mp_server_address) ||
        BtkCfgFile::getInt(line, "mp_server_port", mp_server_port) ||
        getWord(line, "mp_server_admin", mp_server_admin) ||
        getWord(line, "mp_server_message_file", mp_server_message_file) ||
        BtkCfgFile::getInt(line, "mp_max_players", mp_max_players) ||
        BtkCfgFile::getInt(line, "mp_server_flags", mp_server_flags))
        return true;
    // These three switches edit single bits of mp_server_flags, while a "mp_server_flags" line
    // replaces the whole number. Order in the file therefore matters: a switch placed before that
    // line is overwritten by it.
    if (BtkCfgFile::getBool(line, "mp_allow_thermal_cheat", flag)) {
        setFlag(mp_server_flags, THERMAL_CHEAT, flag);
        return true;
    }
    if (BtkCfgFile::getBool(line, "mp_allow_visual_tracks", flag)) {
        setFlag(mp_server_flags, VISUAL_TRACKS, flag);
        return true;
    }
    if (BtkCfgFile::getBool(line, "mp_daylight_effects", flag)) {
        setFlag(mp_server_flags, DAYLIGHT_EFFECTS, flag);
        return true;
    }
    return BtkCfgFile::getDouble(line, "mp_comm_frq", mp_comm_frq) ||
           BtkCfgFile::getInt(line, "mp_voice_codec", mp_voice_codec) || getWord(line, "flight_desc", flight_desc) ||
           BtkCfgFile::getBool(line, "uav", uav) || BtkCfgFile::getDouble(line, "uav_cruise_alt", uav_cruise_alt) ||
           BtkCfgFile::getDouble(line, "uav_cruise_speed", uav_cruise_speed);
}

// Writes into the one airport member as lines arrive, so a second airport block overlays the
// first, and a block cut off by the end of the file leaves what it had already set.
bool VntSituation::readAirport(BtkCfgFile& file, char* line)
{
    bool hasLat = false, hasLon = false, hasElev = false;
    while (file.getLine(line, lineSize)) {
        if (getName(line, "name", airport.name) || getWord(line, "runway", airport.runway))
            continue;
        if (BtkCfgFile::getDouble(line, "lat", airport.lat)) {
            hasLat = true;
        } else if (BtkCfgFile::getDouble(line, "lon", airport.lon)) {
            hasLon = true;
        } else if (BtkCfgFile::getDouble(line, "elev", airport.elev)) {
            hasElev = true;
        } else if (BtkCfgFile::isBlockEnd(line)) {
            // The three flags record what this block gave; the values alone could not tell, since
            // they may stem from an earlier block or file. The message is only a notice and the
            // block is still accepted.
            if (!hasLat || !hasLon || !hasElev)
                std::cerr << "Situation: airport block without " << (!hasLat ? "lat " : "") << (!hasLon ? "lon " : "")
                          << (!hasElev ? "elev " : "") << "keeps the previous values (" << file.location() << ")\n";
            return true;
        }
    }
    return false;
}

// Handles one line of a flight block and writes only to the entry passed in, never to the
// situation's own members, although names such as latitude and pilot_name exist in both. False
// leaves the line to readFlight, which tests it for a nested task or the block's end.
bool VntSituation::readFlightKey(BtkCfgFile& file, char* line, VntFlightEntry& entry)
{
    std::string word;
    // An unknown word leaves the type as it was, yet the line counts as read.
    if (getWord(line, "type", word)) {
        if (word == "AI")
            entry.type = VntFlightEntry::AI;
        else if (word == "IGC")
            entry.type = VntFlightEntry::IGC;
        else if (word == "VPOS")
            entry.type = VntFlightEntry::VPOS;
        return true;
    }
    // Naming a recording implies the kind of flight, as tracker_id does below, so a separate type
    // line is not needed. The last of these lines decides: "type = AI" after igc_file makes the
    // entry an AI glider.
    if (getWord(line, "igc_file", entry.igc_file)) {
        entry.type = VntFlightEntry::IGC;
        return true;
    }
    if (getWord(line, "tracker_id", entry.tracker_id)) {
        entry.type = VntFlightEntry::VPOS;
        return true;
    }
    if (getWord(line, "mode", word)) {
        if (word == "FOLLOW")
            entry.mode = VntFlightEntry::FOLLOW;
        else if (word == "FOLLOW_TASK")
            entry.mode = VntFlightEntry::FOLLOW_TASK;
        return true;
    }
    return getWord(line, "aircraft_id", entry.aircraft_id) || getName(line, "pilot_name", entry.pilot_name) ||
           getName(line, "glider_type", entry.glider_type) || getName(line, "registration", entry.registration) ||
           getName(line, "comp_id", entry.comp_id) || BtkCfgFile::getDouble(line, "start_time", entry.start_time) ||
           BtkCfgFile::getDouble(line, "delay", entry.delay) || getColour(file, line, "reg_color", entry.reg_color) ||
           getColour(file, line, "comp_color", entry.comp_color) ||
           getColour(file, line, "track_color", entry.track_color) ||
           getColour(file, line, "label_color", entry.label_color) ||
           BtkCfgFile::getDouble(line, "latitude", entry.latitude) ||
           BtkCfgFile::getDouble(line, "longitude", entry.longitude) ||
           BtkCfgFile::getDouble(line, "altitude", entry.altitude) ||
           BtkCfgFile::getDouble(line, "heading", entry.heading) ||
           BtkCfgFile::getDouble(line, "airspeed", entry.airspeed) ||
           BtkCfgFile::getInt(line, "traffic_level", entry.traffic_level) ||
           BtkCfgFile::getInt(line, "track_thickness", entry.track_thickness) ||
           BtkCfgFile::getInt(line, "utc_offset", entry.utc_offset) ||
           BtkCfgFile::getInt(line, "task_id", entry.task_id);
}

// Builds the entry locally and adds it to the list only at the closing line, so an unfinished
// flight is never seen by users of the list.
bool VntSituation::readFlight(BtkCfgFile& file, char* line)
{
    VntFlightEntry entry;
    while (file.getLine(line, lineSize)) {
        if (readFlightKey(file, line, entry))
            continue;
        if (file.isBlock(line, "task")) {
            logDebug() << "Situation: task block found";
            if (!readTask(file, line, entry.task, false))
                return false;
        } else if (BtkCfgFile::isBlockEnd(line)) {
            // With traffic 2 an entry of level 1 is kept; with the default traffic of 0 it is
            // dropped, while an entry of the default level 0 stays. The comparison uses the
            // traffic value known at this moment, so a traffic line further down no longer affects
            // this flight.
            if (traffic >= entry.traffic_level)
                flights.push_back(std::move(entry));
            return true;
        }
    }
    return false; // the file ended inside the block: the entry is dropped
}

namespace {
// A turn point's coordinate may be left out (the record's -999); any other value is a
// position on the globe.
bool isGeoPositionOrUnset(double latitudeDeg, double longitudeDeg)
{
    const double unset = -999;
    // Each comparison asks that being in range and being set agree. Latitude 47.5 is both and -999
    // is neither, so both pass; 95 is set but out of range and fails. The coordinates are judged
    // separately, so one may be missing while the other is given.
    return Btk::isWithin(latitudeDeg, -90, 90) == (latitudeDeg != unset) &&
           Btk::isWithin(longitudeDeg, -180, 180) == (longitudeDeg != unset);
}
} // namespace

// Serves both the player's task and the tasks inside flight blocks; the caller chooses the list to
// fill and whether turn points may hold scan blocks. Points are appended in file order.
bool VntSituation::readTask(BtkCfgFile& file, char* line, std::vector<VntTaskPoint>& points, bool withScans)
{
    bool badPoint = false;
    while (file.getLine(line, lineSize)) {
        if (file.isBlock(line, "turnpoint")) {
            VntTaskPoint point;
            if (!readTurnpoint(file, line, point, withScans))
                return false;
            if (!isGeoPositionOrUnset(point.lat, point.lon)) {
                logWarning() << "Situation: turn point " << point.name << " at " << point.lat << ", " << point.lon
                             << " is off the globe (" << file.location() << ")";
                // Reading goes on after a bad point, so that the rest of the block is consumed and
                // the caller resumes behind it. The verdict falls at the closing line.
                badPoint = true;
            }
            points.push_back(point);
        } else if (BtkCfgFile::isBlockEnd(line)) {
            if (badPoint) {
                logWarning() << "Situation: task with a point off the globe dropped";
                // One bad point costs the whole task, since flying it with a turn point missing
                // would be a different task. The list is emptied completely, including points it
                // held before this block.
                points.clear();
            }
            return true;
        }
    }
    return false;
}

// Fills the caller's point, whose own defaults stand for the keys left out. The position is not
// judged here but in readTask, once the block is complete and both coordinates have had their
// chance to arrive.
bool VntSituation::readTurnpoint(BtkCfgFile& file, char* line, VntTaskPoint& point, bool withScans)
{
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getDouble(line, "lat", point.lat) || BtkCfgFile::getDouble(line, "lon", point.lon) ||
            BtkCfgFile::getInt(line, "oz", point.oz) || BtkCfgFile::getDouble(line, "elev", point.elevation) ||
            BtkCfgFile::getDouble(line, "radius", point.radius) || BtkCfgFile::getDouble(line, "angle1", point.angle1) ||
            BtkCfgFile::getDouble(line, "angle2", point.angle2) || getName(line, "name", point.name))
            continue;
        if (withScans && file.isBlock(line, "scan")) {
            if (!readScan(file, line, point))
                return false;
        } else if (BtkCfgFile::isBlockEnd(line)) {
            return true;
        }
    }
    return false;
}

bool VntSituation::readScan(BtkCfgFile& file, char* line, VntTaskPoint& point)
{
    logDebug() << "Situation: task turnpoint ScanArea action block found";
    // These stand in for keys the block leaves out. A block with only "scan_lines = 4" gives 4
    // lines with width 50, length 1000, direction 0, altitude 200 and a speed of about 27.8 m/s,
    // which is 100 km/h.
    double width = 50, length = 1000, direction = 0, altitudeM = 200, speedMs = 100.0 / 3.6;
    int lines = 10;
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getDouble(line, "scan_width", width) || BtkCfgFile::getDouble(line, "scan_length", length) ||
            BtkCfgFile::getDouble(line, "scan_direction", direction) ||
            BtkCfgFile::getDouble(line, "scan_altitude", altitudeM) ||
            BtkCfgFile::getDouble(line, "scan_speed", speedMs) || BtkCfgFile::getInt(line, "scan_lines", lines))
            continue;
        if (BtkCfgFile::isBlockEnd(line)) {
            logDebug() << "Situation: inserting task action into turnpoint list";
            // The action is created only at the closing line, so a scan cut off by the end of the
            // file adds nothing to the point. Several scan blocks in one turn point add their
            // actions in file order.
            point.actions.push_back(new VntWaypointActionScanArea(width, length, direction, altitudeM, speedMs, lines));
            return true;
        }
    }
    return false;
}

// Takes the plain weather values itself and hands layers and the simple wind to their own readers.
// When one of those runs out of lines it returns at once, as there is no closing line left to
// find.
bool VntSituation::readWeather(BtkCfgFile& file, char* line)
{
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getDouble(line, "thermal_strength", thermal_strength) ||
            BtkCfgFile::getDouble(line, "thermal_radius", thermal_radius) ||
            BtkCfgFile::getDouble(line, "thermal_ceiling", thermal_ceiling) ||
            BtkCfgFile::getDouble(line, "thermal_area", thermal_area) ||
            BtkCfgFile::getDouble(line, "thermal_dist", thermal_dist) ||
            BtkCfgFile::getInt(line, "max_num_thermals", max_num_thermals) ||
            BtkCfgFile::getDouble(line, "cumulus_prob", cumulus_prob) ||
            BtkCfgFile::getDouble(line, "cumulus_base", cumulus_base) ||
            BtkCfgFile::getDouble(line, "visibility", visibility) ||
            BtkCfgFile::getDouble(line, "turbulence_strength", turbulence_strength) ||
            BtkCfgFile::getInt(line, "max_num_sink", max_num_sink) ||
            BtkCfgFile::getDouble(line, "max_sink_radius", max_sink_radius) ||
            BtkCfgFile::getDouble(line, "min_sink_radius", min_sink_radius) ||
            BtkCfgFile::getDouble(line, "sink_strength", sink_strength))
            continue;
        if (file.isBlock(line, "wind_layer")) {
            if (!readWindLayer(file, line))
                return false;
        } else if (file.isBlock(line, "simple")) {
            if (!readSimpleWind(file, line))
                return false;
        } else if (BtkCfgFile::isBlockEnd(line)) {
            return true;
        }
    }
    return false;
}

// Collects one layer and appends it at the closing line. Layers keep the order of the file; they
// are not sorted by altitude, and an equal altitude does not replace an earlier layer.
bool VntSituation::readWindLayer(BtkCfgFile& file, char* line)
{
    std::cerr << "wind layer " << windLayers.size() << ": \n";
    VntSituationWindLayer layer;
    bool hasAltitude = false, hasDirection = false, hasStrength = false;
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getDouble(line, "altitude", layer.altitude)) {
            hasAltitude = true;
        } else if (BtkCfgFile::getDouble(line, "direction", layer.direction)) {
            hasDirection = true;
        } else if (BtkCfgFile::getDouble(line, "strength", layer.strength)) {
            hasStrength = true;
        } else if (BtkCfgFile::isBlockEnd(line)) {
            // An incomplete layer is reported but still added, with the record's 0 for what is
            // missing. It also counts as a layer when read() decides whether to turn gen_layers
            // off.
            if (!hasAltitude || !hasDirection || !hasStrength)
                std::cerr << "Situation: wind layer without " << (!hasAltitude ? "altitude " : "")
                          << (!hasDirection ? "direction " : "") << (!hasStrength ? "strength " : "")
                          << "takes 0 for it (" << file.location() << ")\n";
            windLayers.push_back(layer);
            return true;
        }
    }
    return false;
}

bool VntSituation::readSimpleWind(BtkCfgFile& file, char* line)
{
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getInt(line, "wind_str", wind_str) || BtkCfgFile::getInt(line, "wind_dir", wind_dir))
            continue;
        if (BtkCfgFile::getBool(line, "gen_layers", gen_layers)) {
            // Set for "false" as well as "true": it records that the file made the choice, which
            // keeps read() from switching gen_layers off when wind layers are present too.
            genLayersGiven = true;
            continue;
        }
        if (BtkCfgFile::isBlockEnd(line))
            return true;
    }
    return false;
}

bool VntSituation::readResearch(BtkCfgFile& file, char* line)
{
    // Set on entering the block, so even an empty research block switches the flight to research.
    research = true;
    VntSituationResearch& r = researchSettings;
    while (file.getLine(line, lineSize)) {
        if (BtkCfgFile::getDouble(line, "fixed_altitude", r.fixed_altitude)) {
            // The separate flag is needed because 0 is both the default and an altitude a file may
            // give.
            fixedAltitude = true;
            continue;
        }
        // Some of these names, such as thermal_radius, also occur in the weather block. Here they
        // go to the research settings and leave the weather values untouched.
        if (BtkCfgFile::getBool(line, "use_fixed_thermal", r.use_fixed_thermal) ||
            BtkCfgFile::getDouble(line, "thermal_radius", r.thermal_radius) ||
            BtkCfgFile::getDouble(line, "thermal_height", r.thermal_height) ||
            BtkCfgFile::getDouble(line, "thermal_latitude", r.thermal_latitude) ||
            BtkCfgFile::getDouble(line, "thermal_longitude", r.thermal_longitude) ||
            BtkCfgFile::getDouble(line, "thermal_max_lift", r.thermal_max_lift) ||
            BtkCfgFile::getDouble(line, "thermal_max_sink", r.thermal_max_sink) ||
            getWord(line, "thermal_profile", r.thermal_profile) || getWord(line, "noise_profile", r.noise_profile) ||
            getWord(line, "thermal_data", r.thermal_data))
            continue;
        if (BtkCfgFile::isBlockEnd(line))
            return true;
    }
    return false;
}
