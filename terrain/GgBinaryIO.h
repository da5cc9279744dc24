// Little-endian reads from C stdio files for the terrain's binary files; every read
// reports whether the whole value arrived, so readers never use bytes they did not get.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace GgBinary {

template <class T>
inline bool read(FILE* file, T& value)
{
    uint8_t raw[sizeof(T)];
    if (std::fread(raw, 1, sizeof(T), file) != sizeof(T))
        return false;
    std::memcpy(&value, raw, sizeof(T)); // the files and this machine are little-endian
    return true;
}

template <class T>
inline bool readArray(FILE* file, T* values, size_t count)
{
    return count == 0 || std::fread(values, sizeof(T), count, file) == count;
}

inline bool skip(FILE* file, long bytes)
{
    return std::fseek(file, bytes, SEEK_CUR) == 0;
}

// Size of an open file in bytes, -1 when it cannot be told; the position is kept.
inline long fileSize(FILE* file)
{
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size;
}

} // namespace GgBinary
