/*
 * Turns fields into the bytes of one message and back. The writers all append through writeUInt or
 * writeBytes, which leave the cursor at the end, so a message just built has nothing to read until
 * rewind(). Readers continue where the previous one stopped, and no field carries a tag, so they
 * must run in the order of the writes. Task lists sit on top of these primitives: a count, then
 * points whose length depends on their zone byte.
 */
#include "net/protocol/VntNetMessage.h"

#include "base/BtkValueRanges.h"
#include "navdata/VntTask.h"
#include "net/protocol/VntNetScaling.h"

#include <cmath>
#include <cstring>

VntNetMessage::VntNetMessage(const uint8_t* data, size_t size) : bytes_(data, data + size) {}

void VntNetMessage::writeUInt(uint32_t value, int byteCount)
{
    // Lowest byte first: 0x1234 in two bytes becomes 34 12. byteCount must not exceed 4, as
    // shifting a 32-bit value by 32 or more is undefined.
    for (int i = 0; i < byteCount; ++i)
        bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    cursor_ = static_cast<uint32_t>(bytes_.size());
}

void VntNetMessage::writeUInt8(uint8_t value) { writeUInt(value, 1); }
void VntNetMessage::writeUInt16(uint16_t value) { writeUInt(value, 2); }
void VntNetMessage::writeUInt32(uint32_t value) { writeUInt(value, 4); }

void VntNetMessage::writeFloat(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern, which a pointer cast could not do without breaking the aliasing
    // rules; 1.0f travels as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    writeUInt(bits, 4);
}

void VntNetMessage::writeString(const std::string& text)
{
    // strlen cuts the text at an embedded zero, where readString would stop too; the rest would
    // otherwise be taken for the next fields.
    writeBytes(reinterpret_cast<const uint8_t*>(text.c_str()), std::strlen(text.c_str()));
    writeUInt8(0);
}

void VntNetMessage::writeBytes(const uint8_t* data, size_t size)
{
    bytes_.insert(bytes_.end(), data, data + size);
    cursor_ = static_cast<uint32_t>(bytes_.size());
}

void VntNetMessage::writeTask(const VntTask& task)
{
    writeTask(task.points);
}

void VntNetMessage::writeTask(const std::vector<VntTaskPoint>& points)
{
    // A longer list would announce a count its points do not match.
    const size_t count = std::min(points.size(), maxTaskPoints);
    writeUInt8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const VntTaskPoint& point = points[i];
        writeFloat(VntNetScaling::toFloat(point.lat));
        writeFloat(VntNetScaling::toFloat(point.lon));
        writeUInt16(static_cast<uint16_t>(VntNetScaling::toWire<int16_t>(point.elevation)));
        writeUInt8(static_cast<uint8_t>(point.oz));
        // Sent in steps of ten to widen the 16-bit range, dropping the remainder: 3456 travels as
        // 345 and returns as 3450.
        writeUInt16(static_cast<uint16_t>(VntNetScaling::toWire<int16_t>(point.radius / 10)));
        if (point.oz == VntTaskPoint::SECTOR || point.oz == VntTaskPoint::LINE)
            writeUInt16(static_cast<uint16_t>(VntNetScaling::toWire<int16_t>(point.angle1)));
        if (point.oz == VntTaskPoint::SECTOR)
            writeUInt16(static_cast<uint16_t>(VntNetScaling::toWire<int16_t>(point.angle2)));
        writeString(point.name);
    }
}

bool VntNetMessage::readFloat(float& out)
{
    uint32_t bits = 0;
    if (remaining() < sizeof bits)
        return false;
    readUInt(bits, 4);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) {
        // readUInt has already moved past the four bytes, so step back to leave the cursor as it
        // was.
        cursor_ -= 4;
        return false;
    }
    out = value;
    return true;
}

bool VntNetMessage::readString(std::string& out)
{
    // At once, not byte by byte: a peer's string may fill a whole packet.
    if (remaining() == 0)
        return false;
    const uint8_t* begin = bytes_.data() + cursor_;
    const auto* terminator = static_cast<const uint8_t*>(std::memchr(begin, 0, remaining()));
    const size_t length = terminator ? size_t(terminator - begin) : remaining();
    out.append(reinterpret_cast<const char*>(begin), length);
    // Also skips the terminator if there is one: "abc" plus its zero moves the cursor by 4, an
    // unterminated "abc" by 3.
    cursor_ += static_cast<uint32_t>(length + (terminator ? 1 : 0));
    return terminator != nullptr;
}

void VntNetMessage::readRest(std::vector<uint8_t>& out)
{
    out.assign(bytes_.begin() + cursor_, bytes_.end());
    cursor_ = static_cast<uint32_t>(bytes_.size());
}

bool VntNetMessage::readPoint(VntTaskPoint& point)
{
    float lat = 0, lon = 0;
    uint16_t elevation = 0, radius = 0, angle1 = 0, angle2 = 0;
    uint8_t zone = 0;
    if (!readFloat(lat) || !readFloat(lon) || !readUInt16(elevation) || !readUInt8(zone) || !readUInt16(radius))
        return false;
    // These zone tests must match those in writeTask, or the angle bytes would be read as the
    // name.
    if ((zone == VntTaskPoint::SECTOR || zone == VntTaskPoint::LINE) && !readUInt16(angle1))
        return false;
    if (zone == VntTaskPoint::SECTOR && !readUInt16(angle2))
        return false;
    std::string name;
    if (!readString(name) || !Btk::isGeoPosition(lat, lon))
        return false;
    point.lat = lat;
    point.lon = lon;
    // The signed cast restores negative values: -5 was sent as 0xFFFB and becomes -5 again.
    point.elevation = static_cast<int16_t>(elevation);
    point.oz = zone;
    point.radius = static_cast<int16_t>(radius) * 10.0;
    if (zone == VntTaskPoint::SECTOR || zone == VntTaskPoint::LINE)
        point.angle1 = static_cast<int16_t>(angle1);
    if (zone == VntTaskPoint::SECTOR)
        point.angle2 = static_cast<int16_t>(angle2);
    // This limit does not travel, so the sender's value is replaced by a constant.
    point.maxAltitude = 99999;
    point.name = std::move(name);
    return true;
}

bool VntNetMessage::readTask(std::vector<VntTaskPoint>& points)
{
    uint8_t count = 0;
    if (!readUInt8(count))
        return false;
    // The one-byte count bounds this allocation to 255 points; a count of 0 succeeds and empties
    // the caller's list.
    std::vector<VntTaskPoint> read(count);
    for (VntTaskPoint& point : read)
        if (!readPoint(point))
            return false;
    points = std::move(read);
    return true;
}
