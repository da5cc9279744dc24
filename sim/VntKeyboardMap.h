// The keyboard bindings of the simulator: the key code (keyEventToCode) bound to each of the
// 132 commands, -1 where none is, and the map of keys held down. A bindings file names a
// command and a key code per line; the file in the user folder replaces the data folder's:
//
//   # keyboard.dat
//   pause = 112            # p
//   quit = 27              # Escape
//   zoom_in = 1104         # Page Up
//   toggle_fullscreen = 100013   # Alt+Enter
#pragma once

#include <map>
#include <string>

class VntKeyboardMap
{
public:
    // The commands in slot order; their names are the file's.
    enum Command {
        pause, space, help, quit, gear, canopy, show_cockpit, eng_retract, map, hud_mode,
        toggle_joystick, toggle_fullscreen, force_vectors, left_rudder, right_rudder,
        center_rudder, left_aileron, right_aileron, elevator_up, elevator_down, center_stick,
        trim_up, trim_down, auto_trim, extend_airbrakes, retract_airbrakes, wheelbrakes, parkbrake,
        extend_flaps, retract_flaps, drop_water, close_water, inside_view, fixed_view, spot_view,
        flyby_view, free_flight_view, chase_view, pan_left, pan_right, pan_up, pan_down, zoom_in,
        zoom_out, cycle_aircraft_view, cycle_padlock_view, toggle_padlock_view, padlock_nearest,
        inc_throttle, dec_throttle, inc_prop_pitch, dec_prop_pitch, feather_prop, inc_prop_speed,
        dec_prop_speed, prop_brake, prop_stop, inc_engine_mixture, dec_engine_mixture,
        inc_engine_turbo, dec_engine_turbo, mast_extend, mast_retract, decompression, mirror,
        main_switch, ignition, engine_start, cowling_flap, carb_heat, fuel_pump, fuel_primer,
        inc_fuel_valve, dec_fuel_valve, inc_magnetos, dec_magnetos, release, attach, thermal_cheat,
        auto_rudder, auto_heading, auto_speed, auto_speed_cmd, auto_roll, auto_research, task_key,
        start_gate, inc_vario_vol, dec_vario_vol, inc_mcready, dec_mcready, inc_altimeter,
        dec_altimeter, reset_altimeter, speed_cmd, vario_mode, time_scale_up, time_scale_down,
        toggle_labels, track_ribbon, miracle, select_aircraft, select_padlock, debug_console,
        screen_saver, screenshot, nav_menu, nav_alpha_menu, forward_key, backward_key,
        forward_single_key, backward_single_key, forward_10_key, backward_10_key, draw_task,
        force_tp, fly_to_tp, results_menu, standings_plot, inc_towspeed, dec_towspeed, auto_pan,
        overview, chat, towleft, towright, record_movie, playback_controls, speak_key,
        inc_comm_volume_key, dec_comm_volume_key, set_comm_frq_key,
        commandCount
    };

    VntKeyboardMap();

    // Reads "user folder/name", or "data folder/name" when that cannot be opened. Lines that
    // name no command are ignored; commands without a line stay unbound. False when
    // neither file opens.
    bool read(const std::string& name);

    // The code bound to a command, -1 when unbound.
    int key(Command command) const { return slots_[command]; }
    void setKey(Command command, int code) { slots_[command] = code; }
    static const char* commandName(Command command);

    // A key went down or up. A combined code also sets the Ctrl, Alt or Shift entries of its
    // modifiers, tested by subtracting the Ctrl and Alt offsets unconditionally.
    void setHeld(int code, bool down);
    // The key and each modifier entry the same tests select are down.
    bool isHeld(int code) const;

private:
    bool entryDown(int code) const;

    int slots_[commandCount];
    std::map<int, bool> held_;
};
