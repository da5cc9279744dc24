// Feeding definition values into the aircraft's MD5 digest as their stored bytes: double 8,
// integer 4, flag 1, three-vector 24 (x, y, z doubles), text without its terminator.
#pragma once

#include "base/BtkVec3d.h"
#include "base/MD5.h"

#include <cstdint>
#include <string>

namespace Vnt {

inline void digestDouble(MD5* digest, double value)
{
    if (digest)
        digest->update(&value, sizeof value);
}
inline void digestInt(MD5* digest, int32_t value)
{
    if (digest)
        digest->update(&value, sizeof value);
}
inline void digestFlag(MD5* digest, bool value)
{
    const unsigned char byte = value ? 1 : 0;
    if (digest)
        digest->update(&byte, 1);
}
inline void digestVector(MD5* digest, const BtkVec3d& value)
{
    const double xyz[3] = {value.x, value.y, value.z};
    if (digest)
        digest->update(xyz, sizeof xyz);
}
inline void digestText(MD5* digest, const std::string& text)
{
    if (digest)
        digest->update(text.data(), static_cast<uint32_t>(text.size()));
}

} // namespace Vnt
