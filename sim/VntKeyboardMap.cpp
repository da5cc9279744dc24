/*
 * Binds commands to key codes read from a text file and, separately, remembers which key codes are
 * down. The constructor gives each slot a starting value, then read() overwrites slots line by
 * line, from the user's file or else from the one in the data directory. The held state lives in
 * held_: setHeld() writes it and isHeld() reads it, and both split a code through
 * modifierEntries(), so the entries one writes are those the other looks up. Neither of them
 * consults the slots; a caller passes in the code it wants to test.
 */
#include "sim/VntKeyboardMap.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "sim/VntKeyCode.h"

#include <cstdio>

namespace {

// Indexed by Command, so each name must sit at its command's enum value: commandName() and read()
// both rely on it. These strings are also the keywords in the keyboard file, so renaming one stops
// existing files from binding it. A new command needs an entry here and one in readOrder; with an
// entry too few the compiler stays silent and fills the end with a null name here, or with the
// command of value 0 there.
const char* const commandNames[VntKeyboardMap::commandCount] = {
    "pause", "space", "help", "quit", "gear", "canopy", "show_cockpit", "eng_retract", "map",
    "hud_mode", "toggle_joystick", "toggle_fullscreen", "force_vectors", "left_rudder",
    "right_rudder", "center_rudder", "left_aileron", "right_aileron", "elevator_up",
    "elevator_down", "center_stick", "trim_up", "trim_down", "auto_trim", "extend_airbrakes",
    "retract_airbrakes", "wheelbrakes", "parkbrake", "extend_flaps", "retract_flaps", "drop_water",
    "close_water", "inside_view", "fixed_view", "spot_view", "flyby_view", "free_flight_view",
    "chase_view", "pan_left", "pan_right", "pan_up", "pan_down", "zoom_in", "zoom_out",
    "cycle_aircraft_view", "cycle_padlock_view", "toggle_padlock_view", "padlock_nearest",
    "inc_throttle", "dec_throttle", "inc_prop_pitch", "dec_prop_pitch", "feather_prop",
    "inc_prop_speed", "dec_prop_speed", "prop_brake", "prop_stop", "inc_engine_mixture",
    "dec_engine_mixture", "inc_engine_turbo", "dec_engine_turbo", "mast_extend", "mast_retract",
    "decompression", "mirror", "main_switch", "ignition", "engine_start", "cowling_flap",
    "carb_heat", "fuel_pump", "fuel_primer", "inc_fuel_valve", "dec_fuel_valve", "inc_magnetos",
    "dec_magnetos", "release", "attach", "thermal_cheat", "auto_rudder", "auto_heading",
    "auto_speed", "auto_speed_cmd", "auto_roll", "auto_research", "task_key", "start_gate",
    "inc_vario_vol", "dec_vario_vol", "inc_mcready", "dec_mcready", "inc_altimeter",
    "dec_altimeter", "reset_altimeter", "speed_cmd", "vario_mode", "time_scale_up",
    "time_scale_down", "toggle_labels", "track_ribbon", "miracle", "select_aircraft",
    "select_padlock", "debug_console", "screen_saver", "screenshot", "nav_menu", "nav_alpha_menu",
    "forward_key", "backward_key", "forward_single_key", "backward_single_key", "forward_10_key",
    "backward_10_key", "draw_task", "force_tp", "fly_to_tp", "results_menu", "standings_plot",
    "inc_towspeed", "dec_towspeed", "auto_pan", "overview", "chat", "towleft", "towright",
    "record_movie", "playback_controls", "speak_key", "inc_comm_volume_key", "dec_comm_volume_key",
    "set_comm_frq_key",
};

// The order the names are tried on a line: slot order but for a few commands that an older
// layout of the file put elsewhere.
const VntKeyboardMap::Command readOrder[VntKeyboardMap::commandCount] = {
    VntKeyboardMap::pause, VntKeyboardMap::space, VntKeyboardMap::help, VntKeyboardMap::quit,
    VntKeyboardMap::hud_mode, VntKeyboardMap::toggle_joystick, VntKeyboardMap::toggle_fullscreen,
    VntKeyboardMap::force_vectors, VntKeyboardMap::gear, VntKeyboardMap::canopy,
    VntKeyboardMap::eng_retract, VntKeyboardMap::map, VntKeyboardMap::left_rudder,
    VntKeyboardMap::right_rudder, VntKeyboardMap::center_rudder, VntKeyboardMap::left_aileron,
    VntKeyboardMap::right_aileron, VntKeyboardMap::elevator_up, VntKeyboardMap::elevator_down,
    VntKeyboardMap::center_stick, VntKeyboardMap::trim_up, VntKeyboardMap::trim_down,
    VntKeyboardMap::auto_trim, VntKeyboardMap::extend_airbrakes, VntKeyboardMap::retract_airbrakes,
    VntKeyboardMap::wheelbrakes, VntKeyboardMap::parkbrake, VntKeyboardMap::extend_flaps,
    VntKeyboardMap::retract_flaps, VntKeyboardMap::drop_water, VntKeyboardMap::close_water,
    VntKeyboardMap::inside_view, VntKeyboardMap::spot_view, VntKeyboardMap::fixed_view,
    VntKeyboardMap::flyby_view, VntKeyboardMap::free_flight_view, VntKeyboardMap::chase_view,
    VntKeyboardMap::overview, VntKeyboardMap::pan_left, VntKeyboardMap::pan_right,
    VntKeyboardMap::pan_up, VntKeyboardMap::pan_down, VntKeyboardMap::zoom_in,
    VntKeyboardMap::zoom_out, VntKeyboardMap::cycle_aircraft_view,
    VntKeyboardMap::cycle_padlock_view, VntKeyboardMap::toggle_padlock_view,
    VntKeyboardMap::padlock_nearest, VntKeyboardMap::inc_throttle, VntKeyboardMap::dec_throttle,
    VntKeyboardMap::inc_prop_pitch, VntKeyboardMap::dec_prop_pitch, VntKeyboardMap::feather_prop,
    VntKeyboardMap::inc_prop_speed, VntKeyboardMap::dec_prop_speed, VntKeyboardMap::prop_brake,
    VntKeyboardMap::prop_stop, VntKeyboardMap::inc_engine_mixture,
    VntKeyboardMap::dec_engine_mixture, VntKeyboardMap::inc_engine_turbo,
    VntKeyboardMap::dec_engine_turbo, VntKeyboardMap::mast_extend, VntKeyboardMap::mast_retract,
    VntKeyboardMap::decompression, VntKeyboardMap::mirror, VntKeyboardMap::main_switch,
    VntKeyboardMap::ignition, VntKeyboardMap::engine_start, VntKeyboardMap::cowling_flap,
    VntKeyboardMap::carb_heat, VntKeyboardMap::fuel_pump, VntKeyboardMap::fuel_primer,
    VntKeyboardMap::inc_fuel_valve, VntKeyboardMap::dec_fuel_valve, VntKeyboardMap::inc_magnetos,
    VntKeyboardMap::dec_magnetos, VntKeyboardMap::release, VntKeyboardMap::attach,
    VntKeyboardMap::thermal_cheat, VntKeyboardMap::auto_rudder, VntKeyboardMap::auto_heading,
    VntKeyboardMap::auto_speed, VntKeyboardMap::auto_speed_cmd, VntKeyboardMap::auto_roll,
    VntKeyboardMap::auto_research, VntKeyboardMap::task_key, VntKeyboardMap::start_gate,
    VntKeyboardMap::inc_vario_vol, VntKeyboardMap::dec_vario_vol, VntKeyboardMap::inc_mcready,
    VntKeyboardMap::dec_mcready, VntKeyboardMap::inc_altimeter, VntKeyboardMap::dec_altimeter,
    VntKeyboardMap::reset_altimeter, VntKeyboardMap::speed_cmd, VntKeyboardMap::vario_mode,
    VntKeyboardMap::time_scale_up, VntKeyboardMap::time_scale_down, VntKeyboardMap::toggle_labels,
    VntKeyboardMap::track_ribbon, VntKeyboardMap::miracle, VntKeyboardMap::select_aircraft,
    VntKeyboardMap::select_padlock, VntKeyboardMap::debug_console, VntKeyboardMap::screen_saver,
    VntKeyboardMap::screenshot, VntKeyboardMap::show_cockpit, VntKeyboardMap::nav_menu,
    VntKeyboardMap::nav_alpha_menu, VntKeyboardMap::results_menu, VntKeyboardMap::standings_plot,
    VntKeyboardMap::forward_key, VntKeyboardMap::backward_key, VntKeyboardMap::forward_single_key,
    VntKeyboardMap::backward_single_key, VntKeyboardMap::forward_10_key,
    VntKeyboardMap::backward_10_key, VntKeyboardMap::force_tp, VntKeyboardMap::draw_task,
    VntKeyboardMap::fly_to_tp, VntKeyboardMap::inc_towspeed, VntKeyboardMap::dec_towspeed,
    VntKeyboardMap::auto_pan, VntKeyboardMap::chat, VntKeyboardMap::towleft,
    VntKeyboardMap::towright, VntKeyboardMap::record_movie, VntKeyboardMap::playback_controls,
    VntKeyboardMap::speak_key, VntKeyboardMap::inc_comm_volume_key,
    VntKeyboardMap::dec_comm_volume_key, VntKeyboardMap::set_comm_frq_key,
};

constexpr int lineSize = 512;

} // namespace

VntKeyboardMap::VntKeyboardMap()
{
    // -1 stands in a slot until read() stores a code there.
    for (int& slot : slots_)
        slot = -1;
}

// The index is not checked: command must be below commandCount, which is a size and not a command.
const char* VntKeyboardMap::commandName(Command command)
{
    return commandNames[command];
}

// Returns true only when a file was opened and read to its end. The user's file replaces the one
// in the data directory as a whole; the two are not merged, so a command left out of the user's
// file is not looked up in the other. Slots are not reset first, so a second call works on top of
// what the first one stored.
bool VntKeyboardMap::read(const std::string& name)
{
    std::string path = Btk::userDir + "/" + name;
    BtkCfgFile file(path);
    if (!file.is_open()) {
        // path is reassigned along with the second attempt, so the messages below name the file
        // that was tried last.
        path = Btk::dataDir + "/" + name;
        file.open(path.c_str());
    }
    if (!file.is_open()) {
        fprintf(stderr, "couldn't open keyboard file \"%s\"\n", path.c_str());
        return false;
    }
    char line[lineSize];
    while (file.getLine(line, lineSize)) {
        // The first name that getInt() accepts ends the search, so a line binds at most one
        // command. The order therefore decides the outcome wherever a line could be accepted under
        // more than one name. When several lines name the same command, the last one stands.
        for (Command command : readOrder)
            if (BtkCfgFile::getInt(line, commandNames[command], slots_[command]))
                break;
    }
    // The loop above stops at the end of the file and on a read error alike; this test tells them
    // apart. Bindings stored before the error stay in their slots although the result is false.
    if (file.readFailed()) {
        logPrintf(LOG_ERROR, "couldn't read the whole keyboard file \"%s\"", path.c_str());
        return false;
    }
    return true;
}

namespace {

// The Ctrl, Alt and Shift entries a code selects. The thresholds subtract the Ctrl and Alt
// offsets whether or not the code holds them, so Alt or Shift without Ctrl selects none.
struct ModifierEntries
{
    // Only the first count elements are set and the rest are uninitialised, so loops must stop at
    // count. Three places suffice, one for each modifier.
    int codes[3];
    int count = 0;
};

// Ctrl+Alt+Shift+F1 is 1111001: it exceeds 1000000, the remaining 111001 exceeds 100000 and the
// remaining 11001 exceeds 10000, so all three entries are selected. Ctrl+a is 1000097 and selects
// Ctrl alone, since 97 is below the Alt offset. The comparisons are strict, so a bare 1000000
// selects nothing. The entries are the offsets themselves, which lets them share held_ with the
// key codes.
ModifierEntries modifierEntries(int code)
{
    using namespace VntKeyCode;
    ModifierEntries entries;
    if (code > ctrlOffset)
        entries.codes[entries.count++] = ctrlOffset;
    if (code - ctrlOffset > altOffset)
        entries.codes[entries.count++] = altOffset;
    if (code - ctrlOffset - altOffset > shiftOffset)
        entries.codes[entries.count++] = shiftOffset;
    return entries;
}

} // namespace

// Records the full code and its modifier entries with the same state: pressing Ctrl+a sets 1000097
// and 1000000, and releasing it clears both. Modifier entries are shared between combinations, so
// the latest event decides their state.
void VntKeyboardMap::setHeld(int code, bool down)
{
    held_[code] = down;
    ModifierEntries entries = modifierEntries(code);
    for (int i = 0; i < entries.count; ++i)
        held_[entries.codes[i]] = down;
}

bool VntKeyboardMap::entryDown(int code) const
{
    // find() rather than the index operator, which would insert an entry and cannot be used in a
    // const method. A code that has had no event counts as up.
    auto found = held_.find(code);
    return found != held_.end() && found->second;
}

// True only while the code's own entry and each of its modifier entries are down. For Ctrl+a that
// means both 1000000 and 1000097; a plain "a", 97, has no modifier entries and depends on its own
// alone. The code must be the complete one, offsets included, as setHeld() received it.
bool VntKeyboardMap::isHeld(int code) const
{
    ModifierEntries entries = modifierEntries(code);
    for (int i = 0; i < entries.count; ++i)
        if (!entryDown(entries.codes[i]))
            return false;
    return entryDown(code);
}
