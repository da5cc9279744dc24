// A private temporary folder for the readers that take a name below a folder (the user
// folder, a scenery folder) rather than a path: made once, removed when the process ends.
#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <string>

inline const TempDir& fuzzFolder()
{
    static const TempDir folder;
    return folder;
}

// Writes the bytes to a file below the folder (making its sub-folders); its path.
inline std::string writeFuzzFile(const std::string& name, const uint8_t* data, size_t size)
{
    return fuzzFolder().write(name, std::string(reinterpret_cast<const char*>(data), size));
}
