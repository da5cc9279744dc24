// What the aircraft tests share: the log captured into a temporary file, and a copy of the
// demo glider's folder whose definition a test may rewrite.
#pragma once

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class AircraftTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedDataDir = Btk::dataDir;
        savedUserDir = Btk::userDir;
        Btk::dataDir = std::string(VT_SOURCE_DIR) + "/data";
        Btk::userDir = user.path();
        ASSERT_TRUE(BtkLogger::instance().open(user.file("test.log").c_str(), LOG_DEBUG, false));
        std::filesystem::copy(std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-trainer", folder.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        BtkLogger::instance().open("", LOG_DEBUG, false);
        Btk::dataDir = savedDataDir;
        Btk::userDir = savedUserDir;
    }

    std::string logText() const { return TempDir::read(user.file("test.log")); }
    // The demo definition with one line replaced (or appended when `from` is empty).
    void editDefinition(const std::string& from, const std::string& to)
    {
        std::string text = TempDir::read(folder.file("aircraft.cfg"));
        const size_t at = from.empty() ? std::string::npos : text.find(from);
        if (from.empty())
            text += to + "\n";
        else if (at != std::string::npos)
            text.replace(at, from.size(), to);
        else
            ADD_FAILURE() << "no line " << from;
        folder.write("aircraft.cfg", text);
    }
    bool load(VntAircraft& aircraft) { return aircraft.initialize(nullptr, folder.path(), "aircraft.cfg", &flight); }

    TempDir user;   // the user folder
    TempDir folder; // the aircraft's folder
    VntFlightContext flight;
    std::string savedDataDir, savedUserDir;
};
