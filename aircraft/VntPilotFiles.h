// Where the measuring pilots write the files their pilot file names: always in the user's
// log folder, the name reduced to a safe character set, so a pilot file cannot point them
// anywhere else.
#pragma once

#include <string>

namespace Vnt {

// The user's "log" folder (made when missing) joined with the safe form of name.
std::string pilotOutputPath(const std::string& name);

} // namespace Vnt
