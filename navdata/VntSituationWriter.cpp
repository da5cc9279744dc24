/*
 * Builds situation files as lines of "key = value" text with nested brace blocks, wholly in
 * memory, and puts them on disk in one last step. The file writers first refuse a situation that
 * lacks a required id, then set up the number format, then append the blocks in file order. The
 * same block writers serve the flight file, the server file and callers that bring their own
 * stream. No state is kept between calls: everything comes from the arguments and ends up in the
 * stream.
 */
#include "navdata/VntSituationWriter.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "navdata/VntPasswordProtector.h"

#include <locale>
#include <sstream>

namespace {

// Spells the words out because a stream prints a bool as 1 or 0 unless its boolalpha flag is set.
const char* boolWord(bool value)
{
    return value ? "true" : "false";
}


// Reads three values from colour, so the array must hold at least three. The leading blanks fit a
// key directly inside a flight block; 1, 0.5 and 0 give "[ 1 0.5 0 ]".
void writeColour(std::ostream& out, const char* key, const double* colour)
{
    out << "   " << key << " = [ " << colour[0] << " " << colour[1] << " " << colour[2] << " ]\n";
}

// The mode line is a fixed "true" and does not depend on the situation, so a caller that wants no
// competition keys must skip the call, as writeServerFile does without a task.
void writeCompetition(std::ostream& out, const VntSituation& s)
{
    out << "competition_mode    = true\n";
    out << "regatta_start       = " << boolWord(s.regatta_start) << "\n";
    out << "start_gate_altitude = " << s.start_gate_altitude << "\n";
    out << "start_gate_open_time = " << s.start_gate_open_time << "\n";
    out << "\n";
}

// Tracking keys; the password goes out protected, or not at all.
void writeTracking(std::ostream& out, const VntSituation& s)
{
    // With neither user nor password the whole section is left out, server, port and mode
    // included. Either one alone is enough to write it.
    if (s.vpos_user.empty() && s.vpos_pass.empty())
        return;
    out << "vpos_user   = " << s.vpos_user << "\n";
    if (!s.vpos_pass.empty()) {
        // Only the protected form reaches the stream. When protection fails, the key is missing
        // from the file and a warning is logged, but the rest is still written and the save can
        // still succeed.
        std::string stored;
        if (VntPasswordProtector().protect(s.vpos_pass, stored))
            out << "vpos_pass   = " << stored << "\n";
        else
            logWarning() << "Situation: the tracking password cannot be protected and is not saved";
    }
    if (!s.vpos_server.empty())
        out << "vpos_server = " << s.vpos_server << "\n";
    out << "vpos_port   = " << s.vpos_port << "\n";
    if (!s.vpos_date.empty())
        out << "vpos_date   = " << s.vpos_date << "\n";
    if (!s.vpos_comp.empty())
        out << "vpos_comp   = " << s.vpos_comp << "\n";
    out << "vpos_mode   = " << s.vpos_mode << "\n";
    out << "\n";
}

// Either sign of a task is enough: id 7 without points counts, and so does id 0 with two points.
// Only id 0 with an empty list means no task.
bool hasTask(int taskId, const std::vector<VntTaskPoint>& points)
{
    return taskId != 0 || !points.empty();
}

// The file writers call this last, once the text is complete, so a refused situation returns
// before the path is touched.
bool save(const std::string& path, const std::ostringstream& out)
{
    if (!Btk::writeFileAtomic(path, out.str())) {
        logError() << "Couldn't open output file " << path;
        return false;
    }
    return true;
}

} // namespace

// The indent is repeated on every line and fields get three more blanks: an indent of six puts the
// fields at nine. An empty list writes nothing, which leaves the caller's task block empty.
void VntSituationWriter::writeTurnpoints(std::ostream& out, const std::vector<VntTaskPoint>& points, const char* indent,
                                         std::string (*nameText)(const std::string&))
{
    for (const VntTaskPoint& p : points) {
        out << "\n";
        out << indent << "turnpoint {\n";
        out << indent << "   name = " << nameText(p.name) << "\n";
        out << indent << "   lat  = " << p.lat << "\n";
        out << indent << "   lon  = " << p.lon << "\n";
        out << indent << "   elev = " << p.elevation << "\n";
        out << indent << "   oz   = " << p.oz << "\n";
        out << indent << "   radius = " << p.radius << "\n";
        out << indent << "   angle1 = " << p.angle1 << "\n";
        out << indent << "   angle2 = " << p.angle2 << "\n";
        out << indent << "}\n";
    }
}

std::string VntSituationWriter::cleanText(const std::string& text)
{
    // Characters are replaced one for one, so the length stays the same: "A}B#1" becomes "A B 1".
    std::string clean = text;
    for (char& c : clean) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters. As
        // unsigned, the first byte of a two-byte letter, say 0xC3, is 195 and is kept.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '}' || c == '#')
            c = ' ';
    }
    return clean;
}

// Must run before the first number is written. The block writers do not call it, so whoever passes
// them a stream of its own has to prepare it first.
void VntSituationWriter::prepareStream(std::ostream& out)
{
    // A locale with a decimal comma would otherwise turn 47.5 into "47,5" or group thousands. The
    // default six digits would shorten a latitude of 47.123456 to 47.1235, several metres off; ten
    // keep it whole.
    out.imbue(std::locale::classic());
    out.precision(10);
}

void VntSituationWriter::writeFlightBlock(std::ostream& out, const VntFlightEntry& e)
{
    // Decided once, because it governs both the mode line of an AI aircraft and the task block at
    // the end.
    bool withTask = hasTask(e.task_id, e.task);
    out << "flight {\n";
    out << "   aircraft_id = " << e.aircraft_id << "\n";
    // Any type other than IGC is written as AI. The cast of the start time makes it print as a
    // whole number whatever its declared type.
    if (e.type == VntFlightEntry::IGC) {
        out << "   type        = IGC\n";
        out << "   igc_file    = " << e.igc_file << "\n";
        out << "   start_time  = " << static_cast<long long>(e.start_time) << "\n";
    } else {
        out << "   type        = AI\n";
        // An AI aircraft without a task gets the FOLLOW mode; with one, the task block below takes
        // its place.
        if (!withTask)
            out << "   mode        = FOLLOW\n";
    }
    if (!e.pilot_name.empty())
        out << "   pilot_name  = " << VntSituationWriter::cleanText(e.pilot_name) << "\n";
    if (!e.glider_type.empty())
        out << "   glider_type = " << VntSituationWriter::cleanText(e.glider_type) << "\n";
    if (!e.comp_id.empty())
        out << "   comp_id     = " << VntSituationWriter::cleanText(e.comp_id) << "\n";
    if (!e.registration.empty())
        out << "   registration = " << VntSituationWriter::cleanText(e.registration) << "\n";
    out << "   utc_offset  = " << e.utc_offset << "\n";
    writeColour(out, "reg_color", e.reg_color);
    writeColour(out, "comp_color", e.comp_color);
    // The same lines as writeTaskBlock, here nested in the flight block, before its closing brace.
    if (withTask) {
        out << "   task_id = " << e.task_id << "\n";
        out << "   task {\n";
        writeTurnpoints(out, e.task, "      ");
        out << "   }\n\n";
    }
    out << "}\n\n";
}

void VntSituationWriter::writeAirportBlock(std::ostream& out, const VntAirport& airport)
{
    // The name decides whether there is an airport at all: without one no block is written, even
    // if coordinates are set, so callers need no test of their own.
    if (airport.name.empty())
        return;
    out << "airport {\n";
    out << "   name\t = " << VntSituationWriter::cleanText(airport.name) << "\n";
    out << "   lat\t = " << airport.lat << "\n";
    out << "   lon\t = " << airport.lon << "\n";
    out << "   elev\t = " << airport.elev << "\n";
    if (!airport.runway.empty())
        out << "   runway\t = " << airport.runway << "\n";
    out << "}\n\n";
}

void VntSituationWriter::writeWeatherBlock(std::ostream& out, const VntSituation& s)
{
    out << "weather {\n";
    out << "   simple {\n";
    out << "      wind_str = " << s.wind_str << "\n";
    out << "      wind_dir = " << s.wind_dir << "\n";
    out << "      gen_layers = " << boolWord(s.gen_layers) << "\n";
    out << "   }\n";
    out << "   max_num_thermals = " << s.max_num_thermals << "\n";
    out << "   max_num_sink     = " << s.max_num_sink << "\n";
    out << "   thermal_strength = " << s.thermal_strength << "\n";
    out << "   thermal_radius   = " << s.thermal_radius << "\n";
    out << "   thermal_ceiling  = " << s.thermal_ceiling << "\n";
    out << "   cumulus_prob     = " << s.cumulus_prob << "\n";
    out << "   cumulus_base     = " << s.cumulus_base << "\n";
    out << "   visibility       = " << s.visibility << "\n";
    out << "   turbulence_strength = " << s.turbulence_strength << "\n";
    // Layers keep the order of the vector, one block each; an empty vector adds nothing.
    for (const VntSituationWindLayer& layer : s.windLayers) {
        out << "   wind_layer {\n";
        out << "      altitude  = " << layer.altitude << "\n";
        out << "      direction = " << layer.direction << "\n";
        out << "      strength  = " << layer.strength << "\n";
        out << "   }\n\n";
    }
    out << "}\n\n";
}

// Writes the block even for an empty list. Whether a task belongs in the file is the caller's
// decision.
void VntSituationWriter::writeTaskBlock(std::ostream& out, int taskId, const std::vector<VntTaskPoint>& points)
{
    out << "   task_id = " << taskId << "\n";
    out << "   task {\n";
    writeTurnpoints(out, points, "      ");
    out << "   }\n\n";
}

bool VntSituationWriter::writeFlightFile(const VntSituation& s, const std::string& path)
{
    // Player id 255 leaves the id line out, while 3 would be written. The task block follows the
    // rule of hasTask.
    return writeFlightFile(s, path, s.mp_player_id != 255, hasTask(s.task_id, s.task));
}

bool VntSituationWriter::writeFlightFile(const VntSituation& s, const std::string& path, bool withPlayerId,
                                         bool withTask)
{
    // Checked before any text is built. With both ids missing, only the aircraft is reported,
    // since the first failure returns.
    if (s.aircraftId.empty()) {
        logError() << "No aircraft selected, save situation file failed!";
        return false;
    }
    if (s.terrainId.empty()) {
        logError() << "No location selected, save situation file failed!";
        return false;
    }
    std::ostringstream out;
    prepareStream(out);
    out << "# Program generated flight.\n\n";
    out << "aircraftId\t = " << s.aircraftId << "\n";
    out << "terrainId\t = " << s.terrainId << "\n\n";
    out << "pilot_name = " << VntSituationWriter::cleanText(s.pilot_name) << "\n\n";
    out << "speed\t\t = " << s.speed << "\n";
    out << "altitude\t = " << s.altitude << "\n";
    // Every reference other than MSL is written as QFE.
    out << "altitudeRef\t = " << (s.altitudeRef == VntSituation::MSL ? "QNH" : "QFE") << "\n";
    out << "yaw\t\t = " << s.yaw << "\n";
    out << "latitude\t = " << s.latitude << "\n";
    out << "longitude\t = " << s.longitude << "\n\n";
    // Fixed-width fields with leading zeros: 5 July 2024 gives "05072024" and 9:05:03 gives
    // "090503". Formatting in a buffer leaves the stream's own fill and width settings alone.
    char date[32], time[32];
    snprintf(date, sizeof date, "%02d%02d%04d", s.day, s.month, s.year);
    snprintf(time, sizeof time, "%02d%02d%02d", s.hour, s.minute, s.second);
    out << "date = " << date << "\n";
    out << "time = " << time << "\n\n";
    // Written here with or without a task, unlike in the server file.
    writeCompetition(out, s);
    writeAirportBlock(out, s.airport);
    // The three launch flags are tested independently, so several can appear together; the
    // towplane and the cable length go out only with their own flag.
    if (s.aerotow)
        out << "aerotow\t\t = true\n" << "towplaneId\t = " << s.towplaneId << "\n";
    if (s.selflaunch)
        out << "selflaunch\t = true\n";
    if (s.winchlaunch)
        out << "winchlaunch        = true\n" << "winch_cable_length = " << s.winch_cable_length << "\n";
    out << "multiplayer = " << boolWord(s.multiplayer) << "\n";
    if (!s.mp_server.empty())
        out << "mp_server   = " << s.mp_server << "\n";
    if (!s.mp_nick.empty())
        out << "mp_nick     = " << s.mp_nick << "\n";
    out << "mp_port     = " << s.mp_port << "\n";
    if (withPlayerId)
        out << "mp_player_id = " << s.mp_player_id << "\n";
    out << "\n";
    writeTracking(out, s);
    for (const VntFlightEntry& entry : s.flights)
        writeFlightBlock(out, entry);
    writeWeatherBlock(out, s);
    if (withTask)
        writeTaskBlock(out, s.task_id, s.task);
    return save(path, out);
}

// Needs a location but no aircraft. The date and time use the same fixed-width form as the flight
// file.
bool VntSituationWriter::writeServerFile(const VntSituation& s, const std::string& path, bool withTask)
{
    if (s.terrainId.empty()) {
        logError() << "No location selected, save situation file failed!";
        return false;
    }
    std::ostringstream out;
    prepareStream(out);
    out << "# Program generated flight.\n\n";
    out << "terrainId\t = " << s.terrainId << "\n\n";
    char date[32], time[32];
    snprintf(date, sizeof date, "%02d%02d%04d", s.day, s.month, s.year);
    snprintf(time, sizeof time, "%02d%02d%02d", s.hour, s.minute, s.second);
    out << "date = " << date << "\n";
    out << "time = " << time << "\n\n";
    out << "mp_server_name = " << s.mp_server_name << "\n";
    out << "mp_server_address = " << s.mp_server_address << "\n";
    out << "mp_server_port = " << s.mp_server_port << "\n";
    out << "mp_server_flags = " << s.mp_server_flags << "\n";
    out << "mp_max_players = " << s.mp_max_players << "\n\n";
    writeAirportBlock(out, s.airport);
    out << "\n";
    writeWeatherBlock(out, s);
    // The competition keys and the task go together here: without a task, neither is written.
    if (withTask) {
        writeCompetition(out, s);
        writeTaskBlock(out, s.task_id, s.task);
    }
    return save(path, out);
}
