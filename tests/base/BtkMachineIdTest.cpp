/*
 * Checks that the machine id depends on neither the process, the program name nor the user's
 * environment. The test computes the id in its own process, then runs a copied probe program under
 * two names and homes and compares the printed text.
 */
#include "base/BtkMachineId.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs the probe under another name, home and user folder and returns what it prints.
std::string probeOutput(const TempDir& dir, const std::string& programName, const std::string& home)
{
    std::string program = dir.file(programName);
    std::filesystem::copy_file(PROBE_PATH, program, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(home);
    std::string command = "HOME=" + home + " XDG_DATA_HOME=" + home + "/share USER=probe " + program;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[64];
    // Output longer than the buffer is joined from several reads. If popen fails, the result stays
    // empty and the comparison in the test fails.
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    if (pipe)
        pclose(pipe);
    return out;
}

} // namespace

TEST(BtkMachineId, SameInEveryProgramHomeAndRun)
{
    TempDir dir;
    const std::string own = std::to_string(Btk::machineId()) + "\n";
    EXPECT_EQ(Btk::machineId(), Btk::machineId());
    EXPECT_EQ(probeOutput(dir, "vtsim-probe", dir.file("home-a")), own);
    EXPECT_EQ(probeOutput(dir, "vt_gui-probe", dir.file("home-b")), own);
}
