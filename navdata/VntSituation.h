// The set-up of one flight, or of one run of the multiplayer server, as a situation file
// (".stn") gives it; read by all three programs. A short example:
//
//   aircraftId = vt-trainer
//   terrainId  = demo
//   time       = 143000          # hhmmss; also 14:30, local, UTC+2
//   date       = 01072005        # ddmmyyyy
//   traffic    = 2
//   airport {
//      name = Valley Field
//      lat = 47.5
//      lon = 8.5
//      elev = 450
//   }
//   flight {
//      type = AI
//      traffic_level = 1
//   }
//   weather {
//      thermal_strength = 3
//      wind_layer {
//         altitude = 1000
//         direction = 270
//         strength = 5
//      }
//   }
//   task {
//      turnpoint {
//         name = Start
//         lat = 47.5
//         lon = 8.5
//         oz = 2
//         scan {
//            scan_lines = 4
//         }
//      }
//   }
#pragma once

#include "navdata/VntDefaultIds.h"
#include "navdata/VntTaskPoint.h"

#include <string>
#include <vector>

class BtkCfgFile;

struct VntSituationWindLayer
{
    double altitude = 0;  // m
    double direction = 0; // degrees, where the wind comes from
    double strength = 0;  // m/s
};

struct VntAirport
{
    std::string name; // empty: the situation names no airport
    double lat = -999; // degrees; -999 unset
    double lon = -999; // degrees; -999 unset
    double elev = 0;   // m
    std::string runway;
};

// One other aircraft of the flight: AI glider, replayed IGC flight or live-tracked glider.
struct VntFlightEntry
{
    enum Kind { NONE = 0, AI = 1, IGC = 2, VPOS = 3 };
    enum Mode { FOLLOW = 2, FOLLOW_TASK = 3 };

    int type = NONE;
    std::string aircraft_id;
    std::string igc_file;
    std::string pilot_name;
    std::string glider_type;
    std::string registration;
    std::string comp_id;
    std::string tracker_id;
    double start_time = 0; // s of the day
    double delay = -1;     // s; 0 or more selects a delayed live replay
    // Double, so that a colour of whole 8-bit steps (128 / 255) is written as it was made.
    double reg_color[4] = {0.3, 0.3, 0.3, 1.0};
    double comp_color[4] = {0.3, 0.3, 0.3, 1.0};
    float track_color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    float label_color[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    double latitude = -9999;  // degrees; -9999 not given
    double longitude = -9999; // degrees
    double altitude = 1000;   // m
    double heading = 0;       // degrees
    double airspeed = 100.0 / 3.6; // m/s
    int mode = 1;
    int traffic_level = 0;
    int track_thickness = 1;
    int utc_offset = 0; // hours
    int task_id = 0;
    std::vector<VntTaskPoint> task;
};

// Settings of the research thermal ("research" block).
struct VntSituationResearch
{
    double fixed_altitude = 0; // m
    bool use_fixed_thermal = false;
    double thermal_radius = 500.0;    // m
    double thermal_height = 10000.0;  // m
    double thermal_latitude = 0;      // degrees
    double thermal_longitude = 0;     // degrees
    double thermal_max_lift = 5.0;    // m/s
    double thermal_max_sink = 5.0;    // m/s
    std::string thermal_profile;
    std::string noise_profile;
    std::string thermal_data;
};

class VntSituation
{
public:
    enum AltitudeReference { MSL = 0, AGL = 1 };
    enum TimeMode { GIVEN_TIME = 0, LOCAL_CLOCK = 1, UTC_CLOCK = 2 };
    enum ServerFlags { THERMAL_CHEAT = 1, VISUAL_TRACKS = 2, DAYLIGHT_EFFECTS = 32 };

    VntSituation();
    ~VntSituation();

    // Reads the file over the values already held (lists are appended to). True when the
    // file was read to its end; false only when it cannot be opened.
    bool read(const std::string& path);

    // Player, start and launch
    std::string aircraftId = VntDefaultIds::glider;
    std::string terrainId;
    std::string towplaneId = VntDefaultIds::towplane;
    std::string towScript;
    std::string pilot_name;
    double latitude = 60.22;  // degrees
    double longitude = 10.3;  // degrees
    double altitude = 1000.0; // m
    int altitudeRef = AGL;
    double speed = 30.0; // m/s
    double roll = 0, pitch = 0, yaw = 0; // degrees; yaw is the heading
    bool aerotow = false;
    bool winchlaunch = false;
    bool selflaunch = false;
    double winch_cable_length = 0; // m; 0 uses the option

    // Date and time of the flight
    int day = 1, month = 6, year = 2000;
    int hour = 12, minute = 0, second = 0;
    int timeMode = GIVEN_TIME;
    int utcOffset = 0; // hours
    bool utcOffsetGiven = false; // a time word carried a sign ("UTC+2", "GMT-3")

    // Traffic and competition
    int traffic = 0;
    int wingmen = 0;
    int task_followers = 0;
    double ai_skill_level = 1.0;
    std::vector<std::string> ai_glider_types;
    bool competition_mode = false;
    bool regatta_start = false;
    double start_gate_altitude = 9999.0; // m
    int start_gate_altitude_ref = MSL;
    int start_gate_open_time = 0; // s of the day; -1 open start
    int task_id = 0;

    // Online tracking; vpos_pass holds the password in the clear in memory only.
    std::string vpos_user;
    std::string vpos_pass;
    std::string vpos_server;
    int vpos_port = 80;
    std::string vpos_date;
    std::string vpos_comp;
    std::string vpos_mode = "PILOT";

    // Multiplayer client and server
    bool multiplayer = false;
    std::string mp_server = "localhost";
    int mp_port = 1610;
    std::string mp_nick;
    int mp_player_id = 255;
    std::string mp_server_name = "Default server";
    std::string mp_server_address;
    int mp_server_port = 1610;
    std::string mp_server_admin = "admin@example.invalid";
    std::string mp_server_message_file;
    int mp_max_players = 32;
    int mp_server_flags = 255;
    double mp_comm_frq = 123.45; // MHz
    int mp_voice_codec = 0;
    std::string flight_desc;

    // UAV flight
    bool uav = false;
    double uav_cruise_alt = 2000.0;  // m
    double uav_cruise_speed = 140.0; // km/h

    // Weather
    double thermal_strength = 5.0;  // m/s
    double thermal_radius = 300.0;  // m
    double thermal_ceiling = 2100.0; // m
    double thermal_area = 50.0;
    double thermal_dist = 5000.0;   // m
    int max_num_thermals = 3750;
    double cumulus_prob = 0.5;
    double cumulus_base = 1800.0;   // m
    double visibility = 50000.0;    // m
    double turbulence_strength = 1.0;
    int max_num_sink = 0;
    double max_sink_radius = 1000.0; // m
    double min_sink_radius = 200.0;  // m
    double sink_strength = 2.5;      // m/s
    int wind_str = 0; // tenths of m/s
    int wind_dir = 0; // degrees
    bool gen_layers = true;
    bool genLayersGiven = false; // the file itself said gen_layers
    std::vector<VntSituationWindLayer> windLayers;

    VntAirport airport;
    std::vector<VntFlightEntry> flights;
    std::vector<VntTaskPoint> task;

    bool research = false;       // a "research" block was read
    bool fixedAltitude = false;  // `fixed_altitude` was read
    VntSituationResearch researchSettings;

private:
    bool readTopLevelKey(BtkCfgFile& file, char* line);
    bool readAirport(BtkCfgFile& file, char* line);
    bool readFlight(BtkCfgFile& file, char* line);
    bool readFlightKey(BtkCfgFile& file, char* line, VntFlightEntry& entry);
    bool readTask(BtkCfgFile& file, char* line, std::vector<VntTaskPoint>& points, bool withScans);
    bool readTurnpoint(BtkCfgFile& file, char* line, VntTaskPoint& point, bool withScans);
    bool readScan(BtkCfgFile& file, char* line, VntTaskPoint& point);
    bool readWeather(BtkCfgFile& file, char* line);
    bool readWindLayer(BtkCfgFile& file, char* line);
    bool readSimpleWind(BtkCfgFile& file, char* line);
    bool readResearch(BtkCfgFile& file, char* line);
};

// Time and date words of a situation file, exposed for the launcher's own checks.
void parseSituationTime(const std::string& word, VntSituation& situation);

// The nearest 15-degree time zone of a longitude (degrees): the hours its clock runs
// ahead of UTC where nothing else says.
int utcOffsetFor(double longitude);

// When the flight starts, by the situation's clock mode, and how far its clock runs ahead
// of UTC. A given time of day keeps its own time, with the offset a time word gave or
// else the zone of the start longitude; the local clock takes the computer's time of day
// and offset; the UTC clock takes UTC shifted by the situation's offset.
struct VntStartTime
{
    int hour = 12, minute = 0, second = 0; // local time of day
    int utcOffsetSeconds = 0;
};
// nowUtcSeconds: the computer's clock (s since 1970); localOffsetSeconds: how far its
// local clock runs ahead of UTC.
VntStartTime startTimeOf(const VntSituation& situation, long long nowUtcSeconds, int localOffsetSeconds);
// "10:30:00" or "37800": seconds of the day.
int parseGateOpenTime(const std::string& word);
