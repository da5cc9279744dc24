// The check the aircraft definition readers make on a value that is divided by or that
// only makes sense above zero (a mass, inertia, span, chord or area): a value at or below
// zero is refused with an error line that names the file and the key.
#pragma once

#include "base/BtkLogger.h"

#include <string>

namespace Vnt {

// True when value > 0; otherwise logs "<file>: <key> must be above 0, not <value>".
inline bool checkPositive(const std::string& file, const char* key, double value)
{
    if (value > 0.0)
        return true;
    logError() << file << ": " << key << " must be above 0, not " << value;
    return false;
}

} // namespace Vnt
