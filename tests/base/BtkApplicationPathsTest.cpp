/*
 * Checks how the program finds its data and user folders by running a separate probe executable
 * inside a throw-away directory tree. Each test builds the folders it needs under a TempDir and
 * then calls runProbe, which installs the probe, runs it as a child process and returns the lines
 * it printed. A child process is used because the answers depend on where the executable lies, on
 * HOME and on the command line. The tests then compare the returned paths and look at what the
 * probe left on disk.
 */
#include "base/BtkApplicationPaths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The probe's output lines in the order it prints them. runProbe fills the fields by position, so
// a missing last line leaves passedOn empty.
struct Resolved { std::string program, data, user, passedOn; };

// Runs the probe copied into <root>/<installBin> with HOME pointing into the fixture.
Resolved runProbe(const TempDir& dir, const std::string& binFolder, const std::string& args)
{
    fs::create_directories(dir.file(binFolder));
    std::string probe = dir.file(binFolder + "/probe");
    // Some tests run the probe several times in one TempDir, so a copy from an earlier run must
    // not make this fail.
    fs::copy_file(PROBE_PATH, probe, fs::copy_options::overwrite_existing);
    // The shell splits args at the spaces, so one string can carry several arguments.
    // XDG_DATA_HOME is emptied so that a value in the caller's environment cannot move the user
    // folder out of the fixture, and stderr is dropped so that it cannot mix with the lines parsed
    // below.
    std::string command = "HOME=" + dir.file("home") + " XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen " + probe + " " +
                          args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // A line longer than the buffer arrives in pieces, and appending joins them again before the
    // text is split.
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    // Waits for the probe to end, so callers can check the folders it made as soon as runProbe
    // returns.
    pclose(pipe);
    std::istringstream in(out);
    Resolved r;
    std::getline(in, r.program);
    std::getline(in, r.data);
    std::getline(in, r.user);
    std::getline(in, r.passedOn);
    return r;
}

} // namespace

TEST(ApplicationPaths, DataFolderIsFoundUpwardFromTheProgram)
{
    TempDir dir;
    fs::create_directories(dir.file("install/data"));
    fs::create_directories(dir.file("install/bin/data")); // the program's own folder is not searched
    Resolved r = runProbe(dir, "install/bin", "");
    EXPECT_EQ(r.program, dir.file("install/bin"));
    EXPECT_EQ(r.data, dir.file("install/data"));
}

TEST(ApplicationPaths, LegacyDataWinsAtTheSameLevel)
{
    TempDir dir;
    fs::create_directories(dir.file("install/data"));
    fs::create_directories(dir.file("install/VentoraLegacy/Ventora2/data"));
    Resolved r = runProbe(dir, "install/bin", "");
    EXPECT_EQ(r.data, dir.file("install/VentoraLegacy/Ventora2/data"));
}

TEST(ApplicationPaths, NewUserFolderGetsItsSubFolders)
{
    TempDir dir;
    Resolved r = runProbe(dir, "install/bin", "");
    ASSERT_FALSE(r.user.empty());
    // rfind with start position 0 can match only at the beginning, so this tests that the path
    // starts with the fixture's HOME.
    EXPECT_EQ(r.user.rfind(dir.file("home"), 0), 0u) << r.user;
    for (const char* sub : {"IGC", "log", "aircraft", "scenery", "situation", "servers"})
        EXPECT_TRUE(fs::is_directory(r.user + "/" + sub)) << sub;
}


const char* const subFolders[] = {"IGC", "log", "aircraft", "scenery", "situation", "servers"};

// A user folder that something else made first (a web view's cache, say) still gets every
// missing sub-folder at the next start; what it holds stays.
TEST(ApplicationPaths, ExistingUserFolderGetsItsMissingSubFolders)
{
    TempDir dir;
    // Must be the very path the probe derives from HOME, because the test fills it beforehand. The
    // ASSERT_EQ after the run confirms that before the contents are checked.
    const std::string user = dir.file("home/.local/share/Ventora/Ventora Probe");
    fs::create_directories(user + "/QtWebEngine");
    fs::create_directories(user + "/IGC");
    std::ofstream(user + "/IGC/kept.igc") << "A";
    Resolved r = runProbe(dir, "install/bin", "");
    ASSERT_EQ(r.user, user);
    for (const char* sub : subFolders)
        EXPECT_TRUE(fs::is_directory(user + "/" + sub)) << sub;
    EXPECT_EQ(TempDir::read(user + "/IGC/kept.igc"), "A");

    // A given folder that exists is completed the same way.
    const std::string given = dir.file("given");
    // Made beforehand because a given folder that does not exist is not created.
    fs::create_directories(given);
    runProbe(dir, "install/bin", "-userdir=" + given);
    for (const char* sub : subFolders)
        EXPECT_TRUE(fs::is_directory(given + "/" + sub)) << sub;
}

TEST(ApplicationPaths, OnlyGivenFoldersArePassedOn)
{
    TempDir dir;
    fs::create_directories(dir.file("install/data"));
    struct Case { std::string args, passedOn; };
    // Only -datadir and -userdir come back, each followed by one space. Of two -userdir arguments
    // the later wins, and in the last case file.txt ends the parsing before -datadir is reached.
    const Case cases[] = {
        {"", ""},
        {"-stn=a.stn", ""},
        {"-userdir=/u -stn=a.stn", "-userdir=/u "},
        {"-userdir=/old -datadir=/d -userdir=/u", "-datadir=/d -userdir=/u "},
        {"-a file.txt -datadir=/d", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runProbe(dir, "install/bin", c.args).passedOn, c.passedOn) << c.args;
}

TEST(ApplicationPaths, CommandLineOverridesAndStopsAtFirstPlainArgument)
{
    TempDir dir;
    fs::create_directories(dir.file("install/data"));
    std::string given = dir.file("mydata");
    std::string user = dir.file("myuser");
    Resolved r = runProbe(dir, "install/bin", "-stn=a.stn -datadir=" + given + " -userdir=" + user);
    EXPECT_EQ(r.data, given);
    EXPECT_EQ(r.user, user);
    EXPECT_FALSE(fs::exists(user)); // a given user folder is used as it is, not created

    // file.txt has no leading dash and ends the options, so the -datadir after it is ignored and
    // the upward search decides.
    Resolved late = runProbe(dir, "install/bin", "-stn=a.stn file.txt -datadir=" + given);
    EXPECT_EQ(late.data, dir.file("install/data"));
}
