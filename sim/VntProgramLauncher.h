// Starting another program of the suite detached from this process (the launcher, the
// simulator again, the server). Tests replace the start with a handler that records the
// program path and its arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

using VntLaunchHandler =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

// Starts the program detached, in the program's own folder; true when it started.
bool launchProgram(const std::string& program, const std::vector<std::string>& arguments);

// Installs a handler in place of the real start (an empty one restores it); returns the
// handler it replaces.
VntLaunchHandler setLaunchHandler(VntLaunchHandler handler);
