// The program, data and user directories of a program, resolved once at start.
//
// The data directory comes from "-datadir=" or, failing that, from an upward search
// beginning at the parent of the program directory: at each level L the first of
// L/VentoraLegacy/Ventora2/data and L/data that exists. The user directory comes from
// "-userdir=" or is the per-user application-data location, created when it is new. Its
// sub-folders IGC, log, aircraft, scenery, situation and servers are made at every start
// where one is missing (in a given user folder too, when that folder exists).
#pragma once

#include <string>
#include <vector>

namespace Btk {
extern std::string programDir;
extern std::string dataDir;
extern std::string userDir;
} // namespace Btk

// Always true: the caller checks that the directories exist and are usable.
bool initApplicationPaths(int argc, char** argv);

// programDir + "/" + name: a sibling program.
std::string programPath(const std::string& name);

// The "-datadir=" and "-userdir=" words this program was given, in that order, for the
// programs it starts: they then work on the same folders. Empty when none was given.
std::vector<std::string> pathArguments();
