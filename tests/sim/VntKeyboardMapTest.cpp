#include "sim/VntKeyboardMap.h"

#include "base/BtkApplicationPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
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
        root.write("user/.keep", "");
        root.write("data/.keep", "");
    }
    ~KeyboardFolders()
    {
        Btk::dataDir.clear();
        Btk::userDir.clear();
    }
    TempDir root;
};

// A file that binds every command, command i to code 2000 + i.
std::string completeFile()
{
    std::ostringstream text;
    for (int i = 0; i < VntKeyboardMap::commandCount; ++i)
        text << VntKeyboardMap::commandName(VntKeyboardMap::Command(i)) << " = " << 2000 + i << "\n";
    return text.str();
}

int boundCount(const VntKeyboardMap& map)
{
    int bound = 0;
    for (int i = 0; i < VntKeyboardMap::commandCount; ++i)
        bound += map.key(VntKeyboardMap::Command(i)) != -1;
    return bound;
}

TEST(KeyboardMap, DataFolderFileBindsEveryCommandInSlotOrder)
{
    KeyboardFolders folders;
    folders.root.write("data/keyboard.dat", completeFile());
    VntKeyboardMap map;
    ASSERT_TRUE(map.read("keyboard.dat"));
    for (int i = 0; i < VntKeyboardMap::commandCount; ++i)
        EXPECT_EQ(map.key(VntKeyboardMap::Command(i)), 2000 + i) << VntKeyboardMap::commandName(VntKeyboardMap::Command(i));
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
    EXPECT_EQ(boundCount(map), 0);
}

TEST(KeyboardMap, LineBindsOnlyTheCommandItNamesWholly)
{
    KeyboardFolders folders;
    folders.root.write("user/keyboard.dat", "# speed to fly\nauto_speed_cmd = 1000115\nbogus_command = 5\n"
                                            "pause = 112\npause = 80\n");
    VntKeyboardMap map;
    ASSERT_TRUE(map.read("keyboard.dat"));
    EXPECT_EQ(map.key(VntKeyboardMap::auto_speed_cmd), 1000115);
    EXPECT_EQ(map.key(VntKeyboardMap::auto_speed), -1);
    EXPECT_EQ(map.key(VntKeyboardMap::speed_cmd), -1);
    EXPECT_EQ(map.key(VntKeyboardMap::pause), 80) << "a later line overwrites an earlier one";
    EXPECT_EQ(boundCount(map), 2);
}

TEST(KeyboardMap, NeitherFileFailsWithTheMessageOnStandardError)
{
    KeyboardFolders folders;
    VntKeyboardMap map;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(map.read("keyboard.dat"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("couldn't open keyboard file \"" + Btk::dataDir + "/keyboard.dat\""), std::string::npos) << err;
    EXPECT_EQ(boundCount(map), 0);
}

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
    EXPECT_TRUE(map.isHeld(1111101));
    EXPECT_TRUE(map.isHeld(1000000));
    EXPECT_TRUE(map.isHeld(100000));
    EXPECT_TRUE(map.isHeld(10000));
    map.setHeld(1000000, false);
    EXPECT_FALSE(map.isHeld(1111101));

    // The thresholds subtract the Ctrl offset always: Alt+F1 without Ctrl sets no Alt entry.
    VntKeyboardMap plain;
    plain.setHeld(101001, true);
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
    Btk::userDir = noUser.path();
    VntKeyboardMap map;
    ASSERT_TRUE(map.read("keyboard.dat"));
    std::map<int, std::string> commandOfKey;
    for (int i = 0; i < VntKeyboardMap::commandCount; ++i) {
        const auto command = VntKeyboardMap::Command(i);
        const int code = map.key(command);
        if (code == -1)
            continue;
        const auto [at, added] = commandOfKey.emplace(code, VntKeyboardMap::commandName(command));
        EXPECT_TRUE(added) << code << " is bound to " << at->second << " and " << VntKeyboardMap::commandName(command);
    }
    using K = VntKeyboardMap;
    for (K::Command window : {K::chat, K::help, K::results_menu, K::standings_plot, K::nav_menu, K::nav_alpha_menu,
                              K::select_aircraft, K::select_padlock, K::set_comm_frq_key})
        EXPECT_NE(map.key(window), -1) << K::commandName(window);
    EXPECT_EQ(map.key(K::set_comm_frq_key), 1004) << "F4";
    EXPECT_NE(TempDir::read(Btk::dataDir + "/help.txt").find("\nF4\tradio frequency\n"), std::string::npos);
    Btk::dataDir = saved;
    Btk::userDir.clear();
}

} // namespace
