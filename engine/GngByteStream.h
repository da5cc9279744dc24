// Little-endian bytes in memory, the primitive layer under GNG2 records: numbers, even-
// padded strings and raw bytes. Reads never go past the end: a short read fails, leaves
// the value untouched and makes the stream failed for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GngByteStream
{
public:
    GngByteStream() = default;
    explicit GngByteStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void setBytes(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t position() const { return position_; }
    void seek(size_t position) { position_ = position < bytes_.size() ? position : bytes_.size(); }
    size_t remaining() const { return bytes_.size() - position_; }
    bool failed() const { return failed_; }
    // True when count items of itemSize bytes can still be read; a count that lies
    // fails the stream before anything is sized by it.
    bool canRead(uint64_t count, size_t itemSize);

    bool readBytes(void* out, size_t count);
    bool readU8(uint8_t& value) { return readBytes(&value, 1); }
    bool readU16(uint16_t& value);
    bool readI16(int16_t& value);
    bool readU32(uint32_t& value);
    bool readI32(int32_t& value);
    bool readF32(float& value);
    bool readF64(double& value);
    // Characters up to the first NUL (or the end), then one pad byte when their number
    // is even. Never fails, as the file format has it.
    void readString(std::string& value);

    void writeBytes(const void* data, size_t count);
    void writeU8(uint8_t value) { writeBytes(&value, 1); }
    void writeU16(uint16_t value);
    void writeI16(int16_t value) { writeU16(uint16_t(value)); }
    void writeU32(uint32_t value);
    void writeI32(int32_t value) { writeU32(uint32_t(value)); }
    void writeF32(float value);
    void writeF64(double value);
    // The characters, a NUL, and one more NUL when their number is even.
    void writeString(const std::string& value);

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};
