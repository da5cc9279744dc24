// The bracket form "[x y z]" in which the weather's log lines show a vector, each number as a
// stream prints a double.
#pragma once

#include "base/BtkVec3d.h"

#include <sstream>
#include <string>

namespace Vnt {
inline std::string vectorLogForm(const BtkVec3d& v)
{
    std::ostringstream out;
    out << '[' << v.x << ' ' << v.y << ' ' << v.z << ']';
    return out.str();
}
} // namespace Vnt
