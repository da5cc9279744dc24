// The program, data and user directories of a program, resolved once at start.
//
// The data directory comes from "-datadir=" or, failing that, from an upward search
// beginning at the parent of the program directory: at each level L the first of
// L/VentoraLegacy/Ventora2/data and L/data that exists. The user directory comes from
// "-userdir=" or is the per-user application-data location, created with its sub-folders
// IGC, log, aircraft, scenery, situation and servers when it is new.
#pragma once

#include <string>

namespace Btk {
extern std::string programDir;
extern std::string dataDir;
extern std::string userDir;
} // namespace Btk

// Always true: the caller checks that the directories exist and are usable.
bool initApplicationPaths(int argc, char** argv);

// programDir + "/" + name: a sibling program.
std::string programPath(const std::string& name);
