/*
 * Reads and writes the options text file from a single table. layout() lists the lines in the
 * order they are written, readKeys() derives from it the keys the reader takes, and readEntry()
 * and writeEntry() convert a value in either direction by its kind. Keys missing from the file
 * leave their fields alone, apart from terrain_textures, which a successful read() sets either
 * way; keys outside the table go to readExtra(). toText() builds the whole text afresh from the
 * record, so comments and unknown keys of an earlier file are not carried over.
 */
#include "navdata/VntOptions.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkFileUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <strings.h>
#include <vector>

namespace {

// A new kind needs a case in both readEntry() and writeEntry(). Kinds that name a conversion, such
// as Units or CosAngle, have their record field written into those cases.
enum class Kind {
    Line,       // a literal line of the layout
    Bool,
    Int,
    Double,
    Word,
    Units,      // word "imperial"/"us" or other; int in the record
    HudColour,  // three numbers, alpha always 1
    LabelColour,// three or four numbers
    Vec3,
    CosAngle,   // degrees in the file, cosine in the record
    NmeaRate    // int, 0 or less reads as 1
};

// Bits, tested one at a time with &. NOT_READ keeps a key out of readKeys(). The others leave a
// line out of the written text, and each works for one kind only: IF_NOT_EMPTY for Word,
// IF_POSITIVE for Int and IF_CHOSEN for Double.
enum Flags { NONE = 0, NOT_READ = 1, IF_NOT_EMPTY = 2, IF_POSITIVE = 4, IF_CHOSEN = 8 };

// One line of the file. A Bool, Int, Double or Word entry must have the member pointer of its own
// type set, because the reader and writer follow it without a null check; for the remaining kinds
// all four stay null.
struct Entry
{
    Kind kind;
    // Held as a bare pointer, so it must outlive the table; string literals do.
    const char* text; // the literal line, or the text before the value
    int flags = NONE;
    bool VntOptions::*boolField = nullptr;
    int VntOptions::*intField = nullptr;
    double VntOptions::*doubleField = nullptr;
    std::string VntOptions::*wordField = nullptr;
};

// These helpers pair a kind with the member pointer of the matching type, so a table line that
// gives B() an int field does not compile.
Entry L(const char* text) { return Entry{Kind::Line, text}; }
Entry B(const char* text, bool VntOptions::*f) { Entry e{Kind::Bool, text}; e.boolField = f; return e; }
Entry I(const char* text, int VntOptions::*f, int flags = NONE) { Entry e{Kind::Int, text, flags}; e.intField = f; return e; }
Entry D(const char* text, double VntOptions::*f, int flags = NONE) { Entry e{Kind::Double, text, flags}; e.doubleField = f; return e; }
Entry W(const char* text, std::string VntOptions::*f, int flags = NONE) { Entry e{Kind::Word, text, flags}; e.wordField = f; return e; }
// For kinds whose field is fixed in readEntry() and writeEntry(). Using it with Bool, Int, Double
// or Word would leave the member pointer null.
Entry S(Kind kind, const char* text) { return Entry{kind, text}; }

using O = VntOptions;

// The file in the launcher's order; every field line is also a key of the reader unless
// it is marked NOT_READ.
const std::vector<Entry>& layout()
{
    // Built once, at the first call, and constant afterwards, so pointers to its entries stay
    // valid. The text of a field line is written exactly as it stands, padding and equals sign
    // included, and the value follows directly. The key is the part before the first space, so
    // that space has to be there. An entry added here is both written and read, with no second
    // list to update.
    static const std::vector<Entry> entries = {
        L("#============================================================"), L("#"),
        L("# options.dat: General configuration parameters"), L("#"),
        L("# This file should not be hand edited -- use the GUI instead"),
        L("# (unless you know what you're doing...)"), L("#"), L("#"),
        L("#============================================================"),
        I("cfg_version = ", &O::cfg_version), L(""),
        L("#------------------"), L("# General Settings "), L("#------------------"),
        S(Kind::Units, "units              = "),
        B("tow_release_left   = ", &O::tow_release_left),
        D("tow_rope_length    = ", &O::tow_rope_length),
        W("scenery_path       = ", &O::scenery_path, IF_NOT_EMPTY),
        B("show_help_on_startup = ", &O::show_help_on_startup),
        B("qfe_altimeter      = ", &O::qfe_altimeter), L(""),
        L("#-------------------"), L("# Graphics Settings "), L("#-------------------"),
        I("screen_width       = ", &O::screen_width),
        I("screen_height      = ", &O::screen_height),
        I("screen_depth       = ", &O::screen_depth),
        I("screen_refresh     = ", &O::screen_refresh),
        B("fullscreen         = ", &O::fullscreen),
        D("terrain_pix_scale  = ", &O::terrain_pix_scale),
        D("terrain_tex_scale  = ", &O::terrain_tex_scale),
        D("cloud_detail       = ", &O::cloud_detail),
        B("lens_flare         = ", &O::lens_flare),
        B("sun_glare          = ", &O::sun_glare),
        B("g_effects          = ", &O::g_effects),
        B("use_fog            = ", &O::use_fog),
        I("canopy_reflection_mode = ", &O::canopy_reflection_mode),
        B("env_mapping        = ", &O::env_mapping),
        B("terrain_shadows    = ", &O::terrain_shadows),
        B("terrain_noise      = ", &O::terrain_noise),
        L("# Advanced settings"),
        B("use_fbo            = ", &O::use_fbo),
        B("use_vbo            = ", &O::use_vbo),
        I("fsaa               = ", &O::fsaa),
        I("multisample_fbo    = ", &O::multisample_fbo),
        D("anisotropic_filter = ", &O::anisotropic_filter, IF_CHOSEN),
        B("use_mipmaps        = ", &O::use_mipmaps),
        B("use_display_lists  = ", &O::use_display_lists),
        B("use_triangle_lists = ", &O::use_triangle_lists),
        I("texture_cache_size = ", &O::texture_cache_size),
        I("texture_cache_idx  = ", &O::texture_cache_idx),
        I("screen_zbuffer     = ", &O::screen_zbuffer),
        B("use_forest         = ", &O::use_forest), L(""),
        L("#----------------"), L("# Sound Settings "), L("#----------------"),
        B("enable_sound       = ", &O::enable_sound),
        D("master_volume      = ", &O::master_volume),
        D("fx_volume          = ", &O::fx_volume),
        D("vario_volume       = ", &O::vario_volume),
        D("radio_volume       = ", &O::radio_volume),
        W("sound_device       = ", &O::sound_device),
        B("voice_override     = ", &O::voice_override), L(""),
        L("#----------------------"), L("# Multiplayer Settings "), L("#----------------------"),
        I("bandwidth_in       = ", &O::bandwidth_in),
        I("bandwidth_out      = ", &O::bandwidth_out),
        I("bandwidth_idx      = ", &O::bandwidth_idx),
        B("chat_autopilot     = ", &O::chat_autopilot),
        W("mp_webserver       = ", &O::mp_webserver), L(""),
        L("#----------------"), L("# Movie Settings "), L("#----------------"),
        B("movie_capture      = ", &O::movie_capture),
        W("movie_file         = ", &O::movie_file),
        W("movie_codec        = ", &O::movie_codec),
        I("movie_width        = ", &O::movie_width),
        I("movie_height       = ", &O::movie_height),
        I("movie_fps          = ", &O::movie_fps),
        I("movie_bitrate      = ", &O::movie_bitrate), L(""),
        L("#---------------"), L("# NMEA Settings "), L("#---------------"),
        B("use_nmea           = ", &O::use_nmea),
        W("nmea_port          = ", &O::nmea_port, IF_NOT_EMPTY),
        I("nmea_speed         = ", &O::nmea_speed),
        S(Kind::NmeaRate, "nmea_frequency     = "),
        I("use_nmea_special   = ", &O::use_nmea_special, IF_POSITIVE), L(""),
        B("use_trackir        = ", &O::use_trackir),
        L("#----------------------------------------------"),
        L("# Advanced Settings                            "),
        L("# (These settings are not modified by the GUI) "),
        L("#----------------------------------------------"),
        W("default_stn        = ", &O::default_stn),
        W("default_ac         = ", &O::default_ac),
        W("default_tp         = ", &O::default_tp),
        D("model_pix_scale    = ", &O::model_pix_scale, NOT_READ),
        I("terrain_cache_size = ", &O::terrain_cache_size),
        I("screenshot_quality = ", &O::screenshot_quality),
        I("screenshot_width   = ", &O::screenshot_width),
        I("screenshot_height  = ", &O::screenshot_height),
        B("show_cockpit       = ", &O::show_cockpit), L(""),
        D("cloud_impostor_dist = ", &O::cloud_impostor_dist),
        S(Kind::CosAngle, "cloud_impostor_tol  = "),
        I("cloud_impostor_res  = ", &O::cloud_impostor_res),
        D("cloud_clipping_dist = ", &O::cloud_clipping_dist), L(""),
        D("fov_angle           = ", &O::fov_angle),
        S(Kind::HudColour, "hud_color           = "),
        I("default_shadow_res  = ", &O::default_shadow_res),
        D("tow_rope_weight        = ", &O::tow_rope_weight),
        D("tow_rope_spring_coeff  = ", &O::tow_rope_spring_coeff, NOT_READ),
        D("tow_rope_damping_coeff = ", &O::tow_rope_damping_coeff, NOT_READ),
        D("tow_rope_max_force     = ", &O::tow_rope_max_force),
        D("tow_rope_filter_time   = ", &O::tow_rope_filter_time, NOT_READ),
        I("tow_rope_segments      = ", &O::tow_rope_segments), L(""),
        D("winch_cable_max_length    = ", &O::winch_cable_max_length),
        D("winch_cable_length        = ", &O::winch_cable_length),
        D("winch_cable_metric_weight = ", &O::winch_cable_metric_weight),
        D("winch_cable_spring_coeff  = ", &O::winch_cable_spring_coeff),
        D("winch_cable_damping_coeff = ", &O::winch_cable_damping_coeff),
        D("winch_cable_max_force     = ", &O::winch_cable_max_force),
        D("winch_cable_filter_time   = ", &O::winch_cable_filter_time),
        I("winch_cable_segments      = ", &O::winch_cable_segments),
        W("winch_model = ", &O::winch_model),
        S(Kind::Vec3, "winch_cable_pos = "),
        W("winch_parachute_open_model   = ", &O::winch_parachute_open_model),
        W("winch_parachute_closed_model = ", &O::winch_parachute_closed_model),
        D("winch_parachute_length       = ", &O::winch_parachute_length), L(""),
        I("ui_font_size    = ", &O::ui_font_size),
        I("label_size      = ", &O::label_size),
        S(Kind::LabelColour, "label_bg_color  = "),
        B("l_pilot_3d      = ", &O::l_pilot_3d), B("l_pilot_map     = ", &O::l_pilot_map),
        B("l_ac_3d         = ", &O::l_ac_3d), B("l_ac_map        = ", &O::l_ac_map),
        B("l_reg_3d        = ", &O::l_reg_3d), B("l_reg_map       = ", &O::l_reg_map),
        B("l_comp_3d       = ", &O::l_comp_3d), B("l_comp_map      = ", &O::l_comp_map),
        B("l_speed_3d      = ", &O::l_speed_3d), B("l_speed_map     = ", &O::l_speed_map),
        B("l_alt_3d        = ", &O::l_alt_3d), B("l_alt_map       = ", &O::l_alt_map),
        B("l_hdg_3d        = ", &O::l_hdg_3d), B("l_hdg_map       = ", &O::l_hdg_map),
        B("l_name_alt_3d   = ", &O::l_name_alt_3d), B("l_name_alt_map  = ", &O::l_name_alt_map),
        D("l_switch_time   = ", &O::l_switch_time),
        B("fade_labels     = ", &O::fade_labels),
        I("track_ribbon_sz = ", &O::track_ribbon_sz),
        D("track_ribbon_thickness = ", &O::track_ribbon_thickness), L(""),
        I("sky_segments  = ", &O::sky_segments),
        D("sky_gamma     = ", &O::sky_gamma),
        D("sky_turbidity = ", &O::sky_turbidity), L(""),
        D("cam_vert_speed  = ", &O::cam_vert_speed),
        D("cam_horiz_speed = ", &O::cam_horiz_speed),
        D("cam_zoom_speed  = ", &O::cam_zoom_speed),
        D("cam_ctr_horiz   = ", &O::cam_ctr_horiz),
        D("cam_ctr_vert    = ", &O::cam_ctr_vert),
        D("cam_zoom_dist   = ", &O::cam_zoom_dist),
        D("cam_max_pan_up    = ", &O::cam_max_pan_up),
        D("cam_max_pan_down  = ", &O::cam_max_pan_down),
        D("cam_max_pan_left  = ", &O::cam_max_pan_left),
        D("cam_max_pan_right = ", &O::cam_max_pan_right),
        D("flyby_switch_distance = ", &O::flyby_switch_distance),
        D("flyby_drop_distance   = ", &O::flyby_drop_distance), L(""),
        D("thermal_draw_distance = ", &O::thermal_draw_distance), L(""),
        D("instrument_dock_size = ", &O::instrument_dock_size),
        W("instrument_dock_mode = ", &O::instrument_dock_mode), L(""),
        D("tree_scale             = ", &O::tree_scale),
        D("tree_far_distance      = ", &O::tree_far_distance),
        D("tree_near_distance     = ", &O::tree_near_distance),
        D("tree_spread_distance   = ", &O::tree_spread_distance),
        D("tree_impostor_distance = ", &O::tree_impostor_distance),
        I("tree_num_levels        = ", &O::tree_num_levels),
        I("data_reader_sleep      = ", &O::data_reader_sleep),
        I("thread_yield           = ", &O::thread_yield), L(""),
        L("#---------------------"), L("# UDP Output protocol "), L("#---------------------"),
        B("use_output_udp      = ", &O::use_output_udp),
        W("output_udp_protocol = ", &O::output_udp_protocol),
        W("output_udp_address  = ", &O::output_udp_address),
        I("output_udp_port     = ", &O::output_udp_port),
        I("output_udp_rate     = ", &O::output_udp_rate), L(""),
        L("#-------------------------"), L("# Remote control protocol "), L("#-------------------------"),
        B("use_remote_control  = ", &O::use_remote_control),
        I("remote_control_port = ", &O::remote_control_port),
        W("remote_control_mode = ", &O::remote_control_mode),
        W("remote_control_address = ", &O::remote_control_address),
        I("head_tracker_port   = ", &O::head_tracker_port), L(""),
        L("#---------------------------------------"), L("# Ventora Viewer specific variables"),
        L("#---------------------------------------"),
        B("web_output           = ", &O::web_output),
        W("web_image_path       = ", &O::web_image_path, IF_NOT_EMPTY),
        D("web_output_interval  = ", &O::web_output_interval),
        I("vpos_data_interval = ", &O::vpos_data_interval),
        B("vpos_use_compression = ", &O::vpos_use_compression),
        W("vpos_service_domain  = ", &O::vpos_service_domain, IF_NOT_EMPTY),
        W("vpos_service_salt    = ", &O::vpos_service_salt, IF_NOT_EMPTY),
        I("utc_offset = ", &O::utc_offset),
        B("auto_gear_anim = ", &O::auto_gear_anim),
        B("use_grand_prix_rules = ", &O::use_grand_prix_rules),
    };
    return entries;
}

// The key is the text up to the first space: "units              = " gives "units". A text without
// a space is taken whole.
std::string keyOf(const Entry& entry)
{
    const char* space = strchr(entry.text, ' ');
    return std::string(entry.text, space ? static_cast<size_t>(space - entry.text) : strlen(entry.text));
}

// The keys of the layout that the reader takes, in the layout's order.
struct ReadKey
{
    std::string key;
    // Points into the table held by layout(), which owns the entry.
    const Entry* entry;
};

// Computed once from layout() and kept, since read() walks this list for the lines of the file and
// would otherwise rebuild the key strings each time.
const std::vector<ReadKey>& readKeys()
{
    static const std::vector<ReadKey> keys = [] {
        std::vector<ReadKey> out;
        for (const Entry& entry : layout())
            if (entry.kind != Kind::Line && !(entry.flags & NOT_READ))
                out.push_back(ReadKey{keyOf(entry), &entry});
        return out;
    }();
    return keys;
}

// %g gives six significant digits and drops trailing zeros: 0.50 becomes "0.5" and 1234567 becomes
// "1.23457e+06". The file therefore holds a rounded value, and the longest result fits the buffer
// easily.
std::string real(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%g", value);
    return text;
}

// An array of at least `needed` numbers, else a line on standard error and false.
bool getNumbers(BtkCfgFile& file, char* line, const char* key, size_t needed, std::vector<double>& values)
{
    // Call this only after the key has matched. A line with some other key would fail here too and
    // produce a message that has nothing to do with it. Numbers beyond those needed are accepted
    // and left in the vector for the caller.
    if (!file.getDoubleArray(line, key, values) || values.size() < needed) {
        std::cerr << "Options: " << key << " needs at least " << needed << " numbers, kept as it was ("
                  << file.location() << ")\n";
        return false;
    }
    return true;
}

// Tries one key on one line. True means the line is dealt with and ends the search in read();
// false lets the next key have its turn. For the array kinds true also covers a line with too few
// numbers, which is reported and changes nothing.
bool readEntry(VntOptions& o, BtkCfgFile& file, char* line, const ReadKey& k)
{
    const char* key = k.key.c_str();
    const Entry& e = *k.entry;
    std::string word;
    std::vector<double> values;
    switch (e.kind) {
    // Not met through readKeys(), which leaves literal lines out.
    case Kind::Line: return false;
    case Kind::Bool: return BtkCfgFile::getBool(line, key, o.*e.boolField);
    case Kind::Int: return BtkCfgFile::getInt(line, key, o.*e.intField);
    case Kind::Double:
        if (!BtkCfgFile::getDouble(line, key, o.*e.doubleField))
            return false;
        // Remembers that the file gave this value, so that writeEntry() puts the line back;
        // otherwise it stays out of the file. The flag in the record belongs to the anisotropic
        // filter alone, so a second IF_CHOSEN entry would share it.
        if (e.flags & IF_CHOSEN)
            o.anisotropicFilterChosen = true;
        return true;
    case Kind::Word: return BtkCfgFile::getString(line, key, o.*e.wordField);
    case Kind::Units:
        if (!BtkCfgFile::getString(line, key, word))
            return false;
        // Letter case is ignored: "US" and "Imperial" give 1, and any other word, a misspelt one
        // included, gives 0. The writer knows only "imperial" and "metric", so "us" comes back as
        // "imperial".
        o.units = strcasecmp(word.c_str(), "imperial") == 0 || strcasecmp(word.c_str(), "us") == 0 ? 1 : 0;
        return true;
    case Kind::NmeaRate:
        if (!BtkCfgFile::getInt(line, key, o.nmea_frequency))
            return false;
        // Keeps the rate at 1 or more after reading: 0 and -5 both become 1, while 4 stays 4.
        if (o.nmea_frequency <= 0)
            o.nmea_frequency = 1;
        return true;
    case Kind::CosAngle: {
        double degrees = 0;
        if (!BtkCfgFile::getDouble(line, key, degrees))
            return false;
        // The record holds the cosine, so 60 degrees in the file becomes 0.5. writeEntry() turns
        // it back into degrees, and the two conversions have to change together.
        o.cloud_impostor_tol = std::cos(degrees * M_PI / 180.0);
        return true;
    }
    case Kind::HudColour:
        // The key is checked first so that getNumbers() complains only about lines that really are
        // this option.
        if (!BtkCfgFile::matchKey(line, key))
            return false;
        if (getNumbers(file, line, key, 3, values)) {
            for (int i = 0; i < 3; ++i)
                o.hud_color[i] = static_cast<float>(values[static_cast<size_t>(i)]);
            // The file carries no alpha for this colour. A fourth number on the line is ignored,
            // and the writer puts out three.
            o.hud_color[3] = 1.0f;
        }
        return true;
    case Kind::LabelColour:
        if (!BtkCfgFile::matchKey(line, key))
            return false;
        if (getNumbers(file, line, key, 3, values)) {
            for (int i = 0; i < 3; ++i)
                o.label_bg_color[i] = static_cast<float>(values[static_cast<size_t>(i)]);
            // Alpha is optional when reading: "[ 0 0 0 ]" gives alpha 1 and "[ 0 0 0 0.5 ]" gives
            // 0.5. The writer puts out all four numbers.
            o.label_bg_color[3] = values.size() >= 4 ? static_cast<float>(values[3]) : 1.0f;
        }
        return true;
    case Kind::Vec3:
        if (!BtkCfgFile::matchKey(line, key))
            return false;
        // The three fields are assigned only once all the numbers are there, so a short line
        // cannot leave a half-changed position.
        if (getNumbers(file, line, key, 3, values))
            for (int i = 0; i < 3; ++i)
                o.winch_cable_pos[i] = values[static_cast<size_t>(i)];
        return true;
    }
    // Each kind returns inside the switch; this line covers a value outside the enumeration.
    return false;
}

// Keys read but never written.
bool readExtra(VntOptions& o, const char* line, int& terrainTextures)
{
    // Gets the lines that no key of the table took. The chain of || stops at the first key that
    // matches, so the getters after it are not called. terrain_textures goes into the caller's
    // int, because read() turns it into a bool only at the end.
    bool legacyReflections = false;
    if (BtkCfgFile::getInt(line, "terrain_textures", terrainTextures) ||
        BtkCfgFile::getDouble(line, "def_beercan", o.def_beercan) ||
        BtkCfgFile::getBool(line, "debug_mode", o.debug_mode))
        return true;
    if (BtkCfgFile::getBool(line, "canopy_reflections", legacyReflections)) {
        // An older on/off key mapped to the mode number: true gives 2 and false gives 0. The
        // result is saved under canopy_reflection_mode. If a file has both keys, the later line
        // decides.
        o.canopy_reflection_mode = legacyReflections ? 2 : 0;
        return true;
    }
    return false;
}

// Appends one entry to the text, or nothing when its flag holds the line back. A line left out
// means that the next read keeps whatever value the record has at that time.
void writeEntry(const VntOptions& o, const Entry& e, std::string& out)
{
    // Puts the entry's text, the value and a line end together, so that the cases below only have
    // to format the value.
    auto put = [&out, &e](const std::string& value) { out += e.text + value + "\n"; };
    char text[160];
    switch (e.kind) {
    case Kind::Line: out += std::string(e.text) + "\n"; break;
    case Kind::Bool: put(o.*e.boolField ? "true" : "false"); break;
    case Kind::Int:
        // With IF_POSITIVE a value of 0 or less is left out; without it any number is written,
        // negative ones too.
        if (!(e.flags & IF_POSITIVE) || o.*e.intField > 0)
            put(std::to_string(o.*e.intField));
        break;
    case Kind::Double:
        // The filter line appears only once anisotropicFilterChosen is set, so saving does not
        // turn a default into a stored choice.
        if (!(e.flags & IF_CHOSEN) || o.anisotropicFilterChosen)
            put(real(o.*e.doubleField));
        break;
    case Kind::Word:
        // Without IF_NOT_EMPTY an empty word still gets its line, with nothing after the equals
        // sign.
        if (!(e.flags & IF_NOT_EMPTY) || !(o.*e.wordField).empty())
            put(o.*e.wordField);
        break;
    case Kind::Units: put(o.units == 1 ? "imperial" : "metric"); break;
    // Written as it stands in the record; the lower bound of 1 is applied when reading.
    case Kind::NmeaRate: put(std::to_string(o.nmea_frequency)); break;
    case Kind::CosAngle:
        // The inverse of the reader's conversion: 0.5 is written as 60. The clamp to -1..1 is
        // there because acos gives NaN outside that range, and a cosine can end up slightly past
        // 1.
        put(real(std::acos(std::max(-1.0, std::min(1.0, o.cloud_impostor_tol))) * 180.0 / M_PI));
        break;
    case Kind::HudColour:
        put("[ " + real(o.hud_color[0]) + " " + real(o.hud_color[1]) + " " + real(o.hud_color[2]) + " ]");
        break;
    case Kind::LabelColour:
        // Four numbers of at most six digits each fit well inside the 160 characters.
        snprintf(text, sizeof text, "[ %s %s %s %s ]", real(o.label_bg_color[0]).c_str(),
                 real(o.label_bg_color[1]).c_str(), real(o.label_bg_color[2]).c_str(),
                 real(o.label_bg_color[3]).c_str());
        put(text);
        break;
    case Kind::Vec3:
        put("[ " + real(o.winch_cable_pos[0]) + " " + real(o.winch_cable_pos[1]) + " " + real(o.winch_cable_pos[2]) +
            " ]");
        break;
    }
}

} // namespace

VntOptions::VntOptions() = default;
VntOptions::~VntOptions() = default;

// Overlays the file on the record. False means the file could not be opened, which changes
// nothing, or that reading broke off, in which case the fields from the lines already read keep
// their new values. Lines with unknown keys or too few numbers do not make it fail.
bool VntOptions::read(const std::string& path)
{
    BtkCfgFile file(path);
    if (!file.is_open()) {
        std::cerr << "Couldn't load options file \"" << path << "\"!\n";
        return false;
    }
    // Starts at 1, so a file without the terrain_textures key switches the textures on, whatever
    // the record held before.
    int terrainTextures = 1;
    char line[2048];
    while (file.getLine(line, sizeof line)) {
        bool taken = false;
        // Tries the keys in the table's order and stops at the first that takes the line, so a key
        // belongs in the table once. An option that appears twice in the file is read twice, and
        // the later line wins.
        for (const ReadKey& key : readKeys())
            if ((taken = readEntry(*this, file, line, key)))
                break;
        // The result is ignored on purpose: a line that nobody takes, such as a comment, is
        // skipped without a message.
        if (!taken)
            readExtra(*this, line, terrainTextures);
    }
    // The loop ends in the same way at the end of the file and on a read error, so the two are
    // told apart here.
    if (file.readFailed()) {
        std::cerr << "Couldn't read options file \"" << path << "\"!\n";
        return false;
    }
    // Any number other than 0 counts as on. This is set only after a complete read, so a failed
    // one leaves the old value.
    terrain_textures = terrainTextures != 0;
    return true;
}

// Works from the record alone and touches no file, so the result can be examined or compared
// without saving.
std::string VntOptions::toText() const
{
    std::string out;
    // Only saves repeated growth of the string; a longer text still works.
    out.reserve(8192);
    for (const Entry& entry : layout())
        writeEntry(*this, entry, out);
    return out;
}

// The text is complete before the file is touched. The result is that of the file write, so the
// caller learns of a failure only by checking it.
bool VntOptions::write(const std::string& path) const
{
    std::cerr << path << "\n";
    return Btk::writeFileAtomic(path, toText());
}

// Btk::userDir has to be set before this call, since the path is formed from its current value;
// the slash is added here.
bool VntOptions::saveToUserDir() const
{
    return write(Btk::userDir + "/options.dat");
}
