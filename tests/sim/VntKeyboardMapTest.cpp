/*
 * Checks that key bindings are read from text files and that held keys are tracked with their
 * modifiers. Most tests write a keyboard.dat into temporary folders, read it into a map and ask
 * for the code of each command, where -1 means unbound. The folder paths are global to the
 * process, so a test sets them before reading and resets them at its end. The held-key test uses
 * no file, and the last one reads the shipped bindings.
 */
#include "sim/VntKeyboardMap.h"

#include "base/BtkApplicationPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

// A data and a user folder for the reader, set as the process's folders.
class KeyboardFolders
{
public:
    KeyboardFolders()
    {
        Btk::dataDir = root.path() + "/data";
        Btk::userDir = root.path() + "/user";
        // Writing a small file creates the folder, so both folders exist even when a test puts no
        // bindings in them.
        root.write("user/.keep", "");
        root.write("data/.keep", "");
    }
    ~KeyboardFolders()
    {
        // The members are destroyed after this body, so the global paths are cleared while the
        // folder object still exists.
        Btk::dataDir.clear();
        Btk::userDir.clear();
    }
    TempDir root;
};

// The 132 commands in slot order, as the bindings file names them.
const char* const commandNames[] = {
    "pause", "space", "help", "quit", "gear", "canopy", "show_cockpit", "eng_retract", "map", "hud_mode",
    "toggle_joystick", "toggle_fullscreen", "force_vectors", "left_rudder", "right_rudder", "center_rudder",
    "left_aileron", "right_aileron", "elevator_up", "elevator_down", "center_stick", "trim_up", "trim_down",
    "auto_trim", "extend_airbrakes", "retract_airbrakes", "wheelbrakes", "parkbrake", "extend_flaps",
    "retract_flaps", "drop_water", "close_water", "inside_view", "fixed_view", "spot_view", "flyby_view",
    "free_flight_view", "chase_view", "pan_left", "pan_right", "pan_up", "pan_down", "zoom_in", "zoom_out",
    "cycle_aircraft_view", "cycle_padlock_view", "toggle_padlock_view", "padlock_nearest", "inc_throttle",
    "dec_throttle", "inc_prop_pitch", "dec_prop_pitch", "feather_prop", "inc_prop_speed", "dec_prop_speed",
    "prop_brake", "prop_stop", "inc_engine_mixture", "dec_engine_mixture", "inc_engine_turbo", "dec_engine_turbo",
    "mast_extend", "mast_retract", "decompression", "mirror", "main_switch", "ignition", "engine_start",
    "cowling_flap", "carb_heat", "fuel_pump", "fuel_primer", "inc_fuel_valve", "dec_fuel_valve", "inc_magnetos",
    "dec_magnetos", "release", "attach", "thermal_cheat", "auto_rudder", "auto_heading", "auto_speed",
    "auto_speed_cmd", "auto_roll", "auto_research", "task_key", "start_gate", "inc_vario_vol", "dec_vario_vol",
    "inc_mcready", "dec_mcready", "inc_altimeter", "dec_altimeter", "reset_altimeter", "speed_cmd", "vario_mode",
    "time_scale_up", "time_scale_down", "toggle_labels", "track_ribbon", "miracle", "select_aircraft",
    "select_padlock", "debug_console", "screen_saver", "screenshot", "nav_menu", "nav_alpha_menu", "forward_key",
    "backward_key", "forward_single_key", "backward_single_key", "forward_10_key", "backward_10_key", "draw_task",
    "force_tp", "fly_to_tp", "results_menu", "standings_plot", "inc_towspeed", "dec_towspeed", "auto_pan",
    "overview", "chat", "towleft", "towright", "record_movie", "playback_controls", "speak_key",
    "inc_comm_volume_key", "dec_comm_volume_key", "set_comm_frq_key",
};

// A file that binds every command, the command in slot i to code 2000 + i.
std::string completeFile()
{
    std::ostringstream text;
    // A different code for each slot makes two exchanged commands show up: gear, in slot 4, must
    // read back as 2004.
    for (int i = 0; i < int(std::size(commandNames)); ++i)
        text << commandNames[i] << " = " << 2000 + i << "\n";
    return text.str();
}

int boundCount(const VntKeyboardMap& map)
{
    int bound = 0;
    // The comparison counts as 1 for a bound command and 0 for an unbound one.
    for (int i = 0; i < VntKeyboardMap::commandCount; ++i)
        bound += map.key(VntKeyboardMap::Command(i)) != -1;
    return bound;
}

TEST(KeyboardMap, DataFolderFileBindsEveryCommandInSlotOrder)
{
    KeyboardFolders folders;
    // The user folder has no keyboard.dat here, so the reader has to fall back to the data folder.
    folders.root.write("data/keyboard.dat", completeFile());
    VntKeyboardMap map;
    ASSERT_TRUE(map.read("keyboard.dat"));
    // Has to hold before the loop, which uses the map's count as an index into the list of names.
    ASSERT_EQ(int(std::size(commandNames)), VntKeyboardMap::commandCount);
    for (int i = 0; i < VntKeyboardMap::commandCount; ++i) {
        EXPECT_EQ(map.key(VntKeyboardMap::Command(i)), 2000 + i) << commandNames[i];
        EXPECT_STREQ(VntKeyboardMap::commandName(VntKeyboardMap::Command(i)), commandNames[i]);
    }
    // Ties the enum's own names to both ends of the table, which the loop reaches only by number.
    EXPECT_STREQ(VntKeyboardMap::commandName(VntKeyboardMap::pause), "pause");
    EXPECT_STREQ(VntKeyboardMap::commandName(VntKeyboardMap::set_comm_frq_key), "set_comm_frq_key");
}

TEST(KeyboardMap, EmptyUserFileReplacesACompleteDataFile)
{
    KeyboardFolders folders;
    folders.root.write("data/keyboard.dat", completeFile());
    folders.root.write("user/keyboard.dat", "");
    VntKeyboardMap map;
    ASSERT_TRUE(map.read("keyboard.dat"));
    // The user file replaces the other as a whole, with no merging: an empty one counts as read
    // and leaves every command unbound.
    EXPECT_EQ(boundCount(map), 0);
}

TEST(KeyboardMap, LineBindsOnlyTheCommandItNamesWholly)
{
    KeyboardFolders folders;
    // auto_speed_cmd contains the names of two other commands, auto_speed and speed_cmd, and
    // neither may be bound by it. The comment and the unknown name are passed over without making
    // the read fail.
    folders.root.write("user/keyboard.dat", "# speed to fly\nauto_speed_cmd = 1000115\nbogus_command = 5\n"
                                            "pause = 112\npause = 80\n");
    VntKeyboardMap map;
    ASSERT_TRUE(map.read("keyboard.dat"));
    EXPECT_EQ(map.key(VntKeyboardMap::auto_speed_cmd), 1000115);
    EXPECT_EQ(map.key(VntKeyboardMap::auto_speed), -1);
    EXPECT_EQ(map.key(VntKeyboardMap::speed_cmd), -1);
    EXPECT_EQ(map.key(VntKeyboardMap::pause), 80) << "a later line overwrites an earlier one";
    // Only auto_speed_cmd and pause are bound; the repeated pause line counts once.
    EXPECT_EQ(boundCount(map), 2);
}

TEST(KeyboardMap, NeitherFileFailsWithTheMessageOnStandardError)
{
    KeyboardFolders folders;
    VntKeyboardMap map;
    // The capture has to start before the read, which writes its message straight to standard
    // error.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map.read("keyboard.dat"));
    std::string err = testing::internal::GetCapturedStderr();
    // With both files absent, the message names the path in the data folder.
    EXPECT_NE(err.find("couldn't open keyboard file \"" + Btk::dataDir + "/keyboard.dat\""), std::string::npos) << err;
    EXPECT_EQ(boundCount(map), 0);
}

// Every code has its own held entry. Pressing a combination also sets entries for its modifiers,
// and the combination counts as held only while these are set too.
TEST(KeyboardMap, HeldKeysNeedTheirModifierEntries)
{
    VntKeyboardMap map;
    EXPECT_FALSE(map.isHeld(97));
    map.setHeld(97, true);
    EXPECT_TRUE(map.isHeld(97));
    map.setHeld(97, false);
    EXPECT_FALSE(map.isHeld(97));

    // Ctrl+Alt+Shift+Up sets all three modifier entries; releasing Ctrl alone breaks the combination.
    map.setHeld(1111101, true);
    // 1111101 is 1000000 + 100000 + 10000 + 1101, so the one call sets the key's entry and those
    // of Ctrl, Alt and Shift.
    EXPECT_TRUE(map.isHeld(1111101));
    EXPECT_TRUE(map.isHeld(1000000));
    EXPECT_TRUE(map.isHeld(100000));
    EXPECT_TRUE(map.isHeld(10000));
    map.setHeld(1000000, false);
    // The combination's own entry was not cleared; the missing Ctrl entry alone makes the answer
    // false.
    EXPECT_FALSE(map.isHeld(1111101));

    // The thresholds subtract the Ctrl offset always: Alt+F1 without Ctrl sets no Alt entry.
    VntKeyboardMap plain;
    plain.setHeld(101001, true);
    // 101001 less the Ctrl offset is negative and so under the Alt threshold. No Alt entry is set
    // and none is asked for, so the key still counts as held.
    EXPECT_TRUE(plain.isHeld(101001));
    EXPECT_FALSE(plain.isHeld(100000));
    // Ctrl+a needs the Ctrl entry, which its own press set.
    plain.setHeld(1000097, true);
    EXPECT_TRUE(plain.isHeld(1000000));
    plain.setHeld(1000000, false);
    EXPECT_FALSE(plain.isHeld(1000097));
}

// The shipped bindings: no key serves two commands, every window of the flight screen has a
// key, and the help text names the radio frequency dialog's.
TEST(KeyboardMap, DemoBindingsUseEachKeyOnceAndGiveEveryWindowAKey)
{
    const std::string saved = Btk::dataDir;
    Btk::dataDir = std::string(VT_SOURCE_DIR) + "/data";
    TempDir noUser;
    // An empty user folder, since a keyboard.dat there would replace the shipped one.
    Btk::userDir = noUser.path();
    VntKeyboardMap map;
    ASSERT_TRUE(map.read("keyboard.dat"));
    std::map<int, std::string> commandOfKey;
    for (int i = 0; i < VntKeyboardMap::commandCount; ++i) {
        const auto command = VntKeyboardMap::Command(i);
        const int code = map.key(command);
        // Unbound commands all share -1 and would otherwise be reported as one key with many
        // commands.
        if (code == -1)
            continue;
        // emplace leaves an existing entry alone and returns it, so the message can name both
        // commands that want the key.
        const auto [at, added] = commandOfKey.emplace(code, VntKeyboardMap::commandName(command));
        EXPECT_TRUE(added) << code << " is bound to " << at->second << " and " << VntKeyboardMap::commandName(command);
    }
    using K = VntKeyboardMap;
    for (K::Command window : {K::chat, K::help, K::results_menu, K::standings_plot, K::nav_menu, K::nav_alpha_menu,
                              K::select_aircraft, K::select_padlock, K::set_comm_frq_key})
        EXPECT_NE(map.key(window), -1) << K::commandName(window);
    // Function keys count up from 1001, which makes 1004 the F4 key.
    EXPECT_EQ(map.key(K::set_comm_frq_key), 1004) << "F4";
    // The line breaks in the search text make it match a whole line of the help file and not part
    // of a longer one.
    EXPECT_NE(TempDir::read(Btk::dataDir + "/help.txt").find("\nF4\tradio frequency\n"), std::string::npos);
    Btk::dataDir = saved;
    Btk::userDir.clear();
}

} // namespace
