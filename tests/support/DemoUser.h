// The build's demo user folder, copied for one run of the simulator with the options every
// such run needs and the test's own changes.
#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using DemoOptionEdits = std::vector<std::pair<std::string, std::string>>;

// Copies the demo user folder to `user` and rewrites its options: each edit replaces a text
// the demo options hold (a missing one fails the test), and `extra` lines are appended.
// Every run shows no help at start-up (it would take the quit key). The anisotropic filter
// is left unchosen: on Mesa's software rasteriser the simulator then turns it off itself.
inline void copyDemoUser(const std::string& user, DemoOptionEdits edits = {}, const std::string& extra = "")
{
    std::filesystem::copy(std::string(VT_BINARY_DIR) + "/demo-user", user, std::filesystem::copy_options::recursive);
    std::string options = TempDir::read(user + "/options.dat");
    edits.emplace_back("show_help_on_startup = true", "show_help_on_startup = false");
    for (const auto& [from, to] : edits) {
        const size_t at = options.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            options.replace(at, from.size(), to);
    }
    options += extra;
    std::ofstream(user + "/options.dat", std::ios::trunc) << options;
}
