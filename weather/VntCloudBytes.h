// Little-endian reading and writing of the cloud model file's fields: a bounded cursor over
// the file's bytes, so that a reader can ask how much is left before it trusts a count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class VntCloudBytesIn
{
public:
    VntCloudBytesIn(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    size_t remaining() const { return size_t(end_ - p_); }
    bool readBytes(void* out, size_t n)
    {
        if (remaining() < n)
            return false;
        std::memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    bool readU8(uint8_t& v) { return readBytes(&v, 1); }
    bool readI32(int32_t& v)
    {
        uint8_t b[4];
        if (!readBytes(b, 4))
            return false;
        v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        return true;
    }
    bool readF32(float& v)
    {
        int32_t bits;
        if (!readI32(bits))
            return false;
        std::memcpy(&v, &bits, 4);
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

namespace VntCloudBytesOut {
inline void putI32(std::string& out, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(char((u >> (8 * i)) & 0xff));
}
inline void putF32(std::string& out, float v)
{
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    putI32(out, bits);
}
inline void putU8(std::string& out, uint8_t v) { out.push_back(char(v)); }
} // namespace VntCloudBytesOut
