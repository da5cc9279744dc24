/*
 * Reads and writes little-endian values over one byte vector. Numeric reads pass through
 * readBytes, which checks the length and advances the position, while writes append at the end
 * whatever the position is. A failed read blocks later readBytes calls until setBytes supplies new
 * data; seek does not lift the failure.
 */
#include "engine/GngByteStream.h"

#include <cstring>

void GngByteStream::setBytes(std::vector<uint8_t> bytes)
{
    bytes_ = std::move(bytes);
    position_ = 0;
    failed_ = false;
}

bool GngByteStream::canRead(uint64_t count, size_t itemSize)
{
    // Divides instead of multiplying, so a huge count cannot overflow: with 10 bytes left and
    // 4-byte items, 10 / 4 = 2, and a count of 3 fails.
    if (itemSize != 0 && count > remaining() / itemSize) {
        failed_ = true;
        return false;
    }
    return !failed_;
}

bool GngByteStream::readBytes(void* out, size_t count)
{
    if (failed_ || count > remaining()) {
        failed_ = true;
        return false;
    }
    std::memcpy(out, bytes_.data() + position_, count);
    position_ += count;
    return true;
}

namespace {
// Assembles the value lowest byte first, so the bytes 34 12 (hex) give 0x1234. value is written
// only once all its bytes have been read.
template <class T>
bool readLittle(GngByteStream& stream, T& value)
{
    uint8_t raw[sizeof(T)];
    if (!stream.readBytes(raw, sizeof(T)))
        return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= uint64_t(raw[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof(T));
    return true;
}

template <class T>
void writeLittle(GngByteStream& stream, T value)
{
    uint64_t bits = 0;
    // Copies the bit pattern rather than converting the number, so floats and doubles keep their
    // exact bits.
    std::memcpy(&bits, &value, sizeof(T));
    uint8_t raw[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        raw[i] = uint8_t(bits >> (8 * i));
    stream.writeBytes(raw, sizeof(T));
}
} // namespace

bool GngByteStream::readU16(uint16_t& value) { return readLittle(*this, value); }
bool GngByteStream::readI16(int16_t& value) { return readLittle(*this, value); }
bool GngByteStream::readU32(uint32_t& value) { return readLittle(*this, value); }
bool GngByteStream::readI32(int32_t& value) { return readLittle(*this, value); }
bool GngByteStream::readF32(float& value) { return readLittle(*this, value); }
bool GngByteStream::readF64(double& value) { return readLittle(*this, value); }

void GngByteStream::readString(std::string& value)
{
    // Neither tests nor sets failed_; at the end of the data the result is just empty or cut
    // short.
    value.clear();
    while (position_ < bytes_.size() && bytes_[position_] != 0)
        value.push_back(char(bytes_[position_++]));
    if (position_ < bytes_.size())
        ++position_; // the terminator
    // The characters, NUL and pad add up to an even length: "ab" takes 2 + 1 + 1 = 4 bytes, "abc"
    // takes 3 + 1 = 4.
    if (value.size() % 2 == 0 && position_ < bytes_.size())
        ++position_; // the pad byte
}

void GngByteStream::writeBytes(const void* data, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
}

void GngByteStream::writeU16(uint16_t value) { writeLittle(*this, value); }
void GngByteStream::writeU32(uint32_t value) { writeLittle(*this, value); }
void GngByteStream::writeF32(float value) { writeLittle(*this, value); }
void GngByteStream::writeF64(double value) { writeLittle(*this, value); }

void GngByteStream::writeString(const std::string& value)
{
    // Mirrors readString's layout. A NUL inside value would end the string early when it is read
    // back, leaving the position in the middle of it.
    writeBytes(value.data(), value.size());
    writeU8(0);
    if (value.size() % 2 == 0)
        writeU8(0);
}
