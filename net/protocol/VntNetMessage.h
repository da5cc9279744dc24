// One multiplayer message being built or read: a byte vector and a read cursor. Writers
// append little-endian fields at the end (the cursor follows, so after building it equals
// the length); a message taken from the network starts at cursor 0 and readers take fields
// at the cursor. Every reader checks the bytes left first and fails without reading past
// the end. Signed 16- and 32-bit fields use the unsigned reader and writer of their width.
#pragma once

#include "navdata/VntTaskPoint.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VntTask;

class VntNetMessage
{
public:
    VntNetMessage() = default;
    // A received packet: the bytes, cursor 0.
    VntNetMessage(const uint8_t* data, size_t size);

    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    uint32_t cursor() const { return cursor_; }
    size_t remaining() const { return bytes_.size() - cursor_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Back to the first byte, for reading what was just built.
    void rewind() { cursor_ = 0; }

    void writeUInt8(uint8_t value);
    void writeUInt16(uint16_t value);
    void writeUInt32(uint32_t value);
    void writeFloat(float value);
    // The bytes up to the first zero byte, then one zero byte.
    void writeString(const std::string& text);
    void writeBytes(const uint8_t* data, size_t size);
    // The turn-point list: a count byte, then per point position, zone and name.
    void writeTask(const VntTask& task);
    void writeTask(const std::vector<VntTaskPoint>& points);

    // False with the cursor unchanged when too few bytes remain. Inline: a relayed state
    // is read field by field, a few dozen of them per packet.
    bool readUInt8(uint8_t& out) { return readUInt(out, 1); }
    bool readUInt16(uint16_t& out) { return readUInt(out, 2); }
    bool readUInt32(uint32_t& out) { return readUInt(out, 4); }
    // Also false, cursor unchanged, for a NaN or an infinity: no receiver can use one.
    bool readFloat(float& out);
    // Appends bytes up to a zero byte, which is consumed. Without one it returns false,
    // keeping what it appended, with the cursor at the end.
    bool readString(std::string& out);
    // The remaining bytes, to the end of the message.
    void readRest(std::vector<uint8_t>& out);
    // False when any field of any point is missing; `points` changes only on success.
    bool readTask(std::vector<VntTaskPoint>& points);

    // Most turn points one list carries: the count is one byte.
    static constexpr size_t maxTaskPoints = 255;

private:
    bool readPoint(VntTaskPoint& point);
    void writeUInt(uint32_t value, int byteCount);
    template <class T>
    bool readUInt(T& out, int byteCount)
    {
        if (remaining() < static_cast<size_t>(byteCount))
            return false;
        uint32_t value = 0;
        for (int i = byteCount - 1; i >= 0; --i)
            value = value << 8 | bytes_[cursor_ + static_cast<uint32_t>(i)];
        cursor_ += static_cast<uint32_t>(byteCount);
        out = static_cast<T>(value);
        return true;
    }

    std::vector<uint8_t> bytes_;
    uint32_t cursor_ = 0;
};
