#include "net/protocol/VntNetFieldReader.h"

#include "base/BtkLogger.h"
#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetScaling.h"

bool VntNetFieldReader::fail(const char* what, const char* field)
{
    const char* name = VntNet::opcodeName(opcode_);
    logPrintf(LOG_ERROR, "%s: %s %s", name ? name : "VntNet", what, field);
    return false;
}

bool VntNetFieldReader::u8(const char* field, uint8_t& out)
{
    return message_.readUInt8(out) || fail("missing", field);
}

bool VntNetFieldReader::u16(const char* field, uint16_t& out)
{
    return message_.readUInt16(out) || fail("missing", field);
}

bool VntNetFieldReader::s16(const char* field, int16_t& out)
{
    uint16_t bits = 0;
    if (!u16(field, bits))
        return false;
    out = static_cast<int16_t>(bits);
    return true;
}

bool VntNetFieldReader::s16(const char* field, double& out)
{
    int16_t value = 0;
    if (!s16(field, value))
        return false;
    out = value;
    return true;
}

bool VntNetFieldReader::u32(const char* field, uint32_t& out)
{
    return message_.readUInt32(out) || fail("missing", field);
}

bool VntNetFieldReader::s32(const char* field, int32_t& out)
{
    uint32_t bits = 0;
    if (!u32(field, bits))
        return false;
    out = static_cast<int32_t>(bits);
    return true;
}

bool VntNetFieldReader::f32(const char* field, float& out)
{
    if (message_.readFloat(out))
        return true;
    return fail(message_.remaining() < 4 ? "missing" : "not a finite number:", field);
}

bool VntNetFieldReader::f32(const char* field, double& out)
{
    float value = 0;
    if (!f32(field, value))
        return false;
    out = value;
    return true;
}

bool VntNetFieldReader::string(const char* field, std::string& out)
{
    std::string text;
    if (!message_.readString(text))
        return fail("missing", field);
    out = std::move(text);
    return true;
}

bool VntNetFieldReader::task(std::vector<VntTaskPoint>& points)
{
    return message_.readTask(points) || fail("parse task", "failed");
}

bool VntNetFieldReader::rest(std::vector<uint8_t>& out)
{
    message_.readRest(out);
    return true;
}

void writeWireInt16(VntNetMessage& message, double value)
{
    message.writeUInt16(static_cast<uint16_t>(VntNetScaling::toWire<int16_t>(value)));
}
