// The key bindings the demo ships (the source tree's data/keyboard.dat), read with a user
// folder of nobody's, so no user file stands in for them.
#pragma once

#include "base/BtkApplicationPaths.h"
#include "sim/VntKeyboardMap.h"
#include "support/TempDir.h"

#include <string>

inline bool readDemoBindings(VntKeyboardMap& map)
{
    const std::string savedData = Btk::dataDir, savedUser = Btk::userDir;
    TempDir noUser;
    Btk::dataDir = std::string(VT_SOURCE_DIR) + "/data";
    Btk::userDir = noUser.path();
    const bool read = map.read("keyboard.dat");
    Btk::dataDir = savedData;
    Btk::userDir = savedUser;
    return read;
}
