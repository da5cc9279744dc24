// The user's settings, the contents of "options.dat" in the user folder. One record per
// process in the simulator and the launcher; only the launcher writes the file. A short
// example of the file:
//
//   cfg_version = 7
//   units              = metric      # "imperial" or "us" select imperial displays
//   fov_angle           = 50
//   hud_color           = [ 1 0 0 ]
//   label_bg_color  = [ 0.2 0.2 0.2 0.8 ]
//   cloud_impostor_tol  = 15          # degrees in the file, a cosine in the record
//
// A key counts only when white space follows it: "fov_angle=60" is ignored.
#pragma once

#include "navdata/VntDefaultIds.h"

#include <string>

class VntOptions
{
public:
    VntOptions();
    ~VntOptions();

    // Fills the record from the file; keys missing from it keep their values. False only
    // when the file cannot be opened.
    bool read(const std::string& path);
    // Writes the whole record in the launcher's layout (temporary name, then rename).
    // False when the file cannot be written; an old file is then left as it was.
    bool write(const std::string& path) const;
    // write() to "options.dat" in the user folder.
    bool saveToUserDir() const;
    // The text write() puts into the file.
    std::string toText() const;

    // General
    int cfg_version = 7;
    int units = 0; // 1 imperial, 0 metric
    bool tow_release_left = false;
    double tow_rope_length = 40.0; // m
    std::string scenery_path;
    bool show_help_on_startup = true;
    bool qfe_altimeter = true;

    // Graphics
    int screen_width = 1280;
    int screen_height = 800;
    int screen_depth = 32;
    int screen_refresh = 0; // Hz, 0 none requested
    bool fullscreen = false;
    double terrain_pix_scale = 1.0;
    double terrain_tex_scale = 1.0;
    double cloud_detail = 1.0;
    bool lens_flare = true;
    bool sun_glare = true;
    bool g_effects = true;
    bool use_fog = true;
    int canopy_reflection_mode = 1;
    bool env_mapping = true;
    bool terrain_shadows = true;
    bool terrain_noise = true;
    bool use_fbo = true;
    bool use_vbo = false;
    int fsaa = 0;
    int multisample_fbo = 4;
    double anisotropic_filter = 2.0;
    // The user chose the filter (the key was in the file, or the settings page set it): only
    // then is it written, and only then does the simulator keep it on a software renderer.
    bool anisotropicFilterChosen = false;
    bool use_mipmaps = true;
    bool use_display_lists = true;
    bool use_triangle_lists = false;
    int texture_cache_size = 60000000; // bytes
    int texture_cache_idx = 0;
    int screen_zbuffer = 24; // bits
    bool use_forest = true;

    // Sound
    bool enable_sound = true;
    double master_volume = 1.0;
    double fx_volume = 0.7;
    double vario_volume = 0.8;
    double radio_volume = 1.0;
    std::string sound_device;
    bool voice_override = true;

    // Multiplayer
    int bandwidth_in = 7200;  // bytes per second
    int bandwidth_out = 1800; // bytes per second
    int bandwidth_idx = 12;
    bool chat_autopilot = false;
    std::string mp_webserver = "http://localhost:8080/";

    // Movie
    bool movie_capture = false;
    std::string movie_file;
    std::string movie_codec = "mpeg1movie";
    int movie_width = -1;
    int movie_height = -1;
    int movie_fps = 25;
    int movie_bitrate = 8192;

    // NMEA
    bool use_nmea = false;
    std::string nmea_port = "COM1";
    int nmea_speed = 4800;    // baud
    int nmea_frequency = 1;   // sentences per second, at least 1
    int use_nmea_special = 0; // instrument sentences per second; 0 none
    bool use_trackir = true;

    // Advanced
    std::string default_stn = "VUVozivori.stn";
    std::string default_ac = VntDefaultIds::glider;
    std::string default_tp = VntDefaultIds::towplane;
    double model_pix_scale = 1.0; // written, never read
    int terrain_cache_size = 90000000; // bytes
    int screenshot_quality = 85;
    int screenshot_width = -1;
    int screenshot_height = -1;
    bool show_cockpit = true;
    double cloud_impostor_dist = 500.0; // m
    double cloud_impostor_tol = 0.9659258262890683; // cosine of the angle (15 degrees in the file)
    int cloud_impostor_res = 128; // pixels
    double cloud_clipping_dist = 30000.0; // m
    double fov_angle = 50.0; // degrees
    float hud_color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    int default_shadow_res = 256;
    double tow_rope_weight = 5.0;
    double tow_rope_spring_coeff = 2000;  // written, never read
    double tow_rope_damping_coeff = 2000; // written, never read
    double tow_rope_max_force = 40000.0;  // N
    double tow_rope_filter_time = 0.05;   // s; written, never read
    int tow_rope_segments = 10;
    double winch_cable_max_length = 2000.0; // m
    double winch_cable_length = 800.0;      // m
    double winch_cable_metric_weight = 0.015;
    double winch_cable_spring_coeff = 300.0;
    double winch_cable_damping_coeff = 100.0;
    double winch_cable_max_force = 30000.0; // N
    double winch_cable_filter_time = 0.05;  // s
    int winch_cable_segments = 10;
    std::string winch_model = VntDefaultIds::winchModel;
    double winch_cable_pos[3] = {2.63, 1.14, -0.7}; // m, in the winch model's frame
    std::string winch_parachute_open_model = "winch_parachute_open.gng";
    std::string winch_parachute_closed_model = "winch_parachute_closed.gng";
    double winch_parachute_length = 10.0; // m
    int ui_font_size = 12;
    int label_size = 12;
    float label_bg_color[4] = {0.2f, 0.2f, 0.2f, 0.8f};
    bool l_pilot_3d = true, l_pilot_map = false;
    bool l_ac_3d = true, l_ac_map = false;
    bool l_reg_3d = false, l_reg_map = false;
    bool l_comp_3d = true, l_comp_map = true;
    bool l_speed_3d = true, l_speed_map = true;
    bool l_alt_3d = true, l_alt_map = true;
    bool l_hdg_3d = true, l_hdg_map = false;
    bool l_name_alt_3d = false, l_name_alt_map = false;
    double l_switch_time = 2.0; // s
    bool fade_labels = true;
    int track_ribbon_sz = 15;
    double track_ribbon_thickness = 2.0;
    int sky_segments = 64;
    double sky_gamma = 2.5;
    double sky_turbidity = 2.0;
    double cam_vert_speed = 30.0;  // degrees per second
    double cam_horiz_speed = 30.0; // degrees per second
    double cam_zoom_speed = 2.0;
    double cam_ctr_horiz = 0.0;    // degrees
    double cam_ctr_vert = -10.0;   // degrees
    double cam_zoom_dist = 15.0;   // m
    double cam_max_pan_up = 95.0;  // degrees
    double cam_max_pan_down = 80.0;
    double cam_max_pan_left = 135.0;
    double cam_max_pan_right = 135.0;
    double flyby_switch_distance = 200.0; // m
    double flyby_drop_distance = 100.0;   // m
    double thermal_draw_distance = 20000.0; // m
    double instrument_dock_size = 5.0;
    std::string instrument_dock_mode = "corners";
    double tree_scale = 2.0;
    double tree_far_distance = 3000.0;     // m
    double tree_near_distance = 50.0;      // m
    double tree_spread_distance = 20.0;    // m
    double tree_impostor_distance = 750.0; // m
    int tree_num_levels = 5;
    int data_reader_sleep = 2000;
    int thread_yield = 1;

    // UDP output
    bool use_output_udp = false;
    std::string output_udp_protocol = "simmeters";
    std::string output_udp_address = "localhost";
    int output_udp_port = 6060;
    int output_udp_rate = 30; // packets per second

    // Remote control
    bool use_remote_control = false;
    int remote_control_port = 6070;
    int head_tracker_port = 4242; // UDP head-pose stream, received on 127.0.0.1 only
    std::string remote_control_mode = "UDP";
    // Where the listener binds; another address lets other machines steer the simulator.
    std::string remote_control_address = "127.0.0.1";

    // Web output and tracking
    bool web_output = false;
    std::string web_image_path;
    double web_output_interval = 10.0; // s
    int vpos_data_interval = 60;       // s
    bool vpos_use_compression = false;
    // The tracking service whose hosts take the salted password form; none by default.
    std::string vpos_service_domain;
    std::string vpos_service_salt;
    int utc_offset = 0;
    bool auto_gear_anim = true;
    bool use_grand_prix_rules = false;

    // Read, never written
    bool terrain_textures = true; // from the key of the last read; true without one
    double def_beercan = 500.0;   // m
    bool debug_mode = false;

    // Not in the file: the launcher's multiplayer nickname.
    std::string mp_nickname;
};
