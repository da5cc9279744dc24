/*
 * Turns a failed or out-of-range read into a log line and a false result, so a caller can chain
 * reads with && in wire order and stop at the first failure. The range-checked reads fetch a local
 * value, pass it through inRange and only then commit it, so the caller's variable keeps its old
 * value on failure. The rate limit on range warnings is shared by all readers in the process.
 */
#include "net/protocol/VntNetFieldReader.h"

#include "base/BtkLogger.h"
#include "base/BtkValueRanges.h"
#include "net/protocol/VntNet.h"
#include "net/protocol/VntNetScaling.h"

#include <chrono>
#include <mutex>

bool VntNetFieldReader::fail(const char* what, const char* field)
{
    // opcodeName gives nullptr for an unknown byte, which must not reach %s.
    const char* name = VntNet::opcodeName(opcode_);
    logPrintf(LOG_ERROR, "%s: %s %s", name ? name : "VntNet", what, field);
    return false;
}

// One line a second for each opcode: a peer that floods bad numbers cannot flood the log.
bool VntNetFieldReader::outOfRange(const char* field, double value, double low, double high)
{
    using Clock = std::chrono::steady_clock;
    // The lock guards both tables, and 256 entries cover every uint8_t opcode, so the index needs
    // no check.
    static std::mutex mutex;
    static Clock::time_point lastLine[256];
    static unsigned suppressed[256];
    std::lock_guard<std::mutex> lock(mutex);
    const Clock::time_point now = Clock::now();
    // A default time_point means nothing has been logged for this opcode yet. Bad values at 0,
    // 0.3, 0.9 and 1.2 s give lines at 0 and 1.2 s, the second reporting 2 more.
    if (lastLine[opcode_] != Clock::time_point() && now - lastLine[opcode_] < std::chrono::seconds(1)) {
        ++suppressed[opcode_];
        return false;
    }
    lastLine[opcode_] = now;
    const char* name = VntNet::opcodeName(opcode_);
    logPrintf(LOG_WARNING, "%s: %s %g outside %g..%g, message dropped (%u more since the last line)",
              name ? name : "VntNet", field, value, low, high, suppressed[opcode_]);
    suppressed[opcode_] = 0;
    return false;
}

bool VntNetFieldReader::inRange(const char* field, double value, double low, double high)
{
    return Btk::isWithin(value, low, high) || outOfRange(field, value, low, high);
}

bool VntNetFieldReader::f32In(const char* field, double& out, double low, double high)
{
    double value = 0;
    return f32(field, value) && inRange(field, value, low, high) && commitRead(true, value, out);
}

bool VntNetFieldReader::f32In(const char* field, float& out, double low, double high)
{
    double value = 0;
    // Picks the double overload. The value came off the wire as a float, so narrowing it back
    // loses nothing.
    if (!f32In(field, value, low, high))
        return false;
    out = static_cast<float>(value);
    return true;
}

bool VntNetFieldReader::s16In(const char* field, double& out, double low, double high)
{
    double value = 0;
    return s16(field, value) && inRange(field, value, low, high) && commitRead(true, value, out);
}

bool VntNetFieldReader::s32In(const char* field, int32_t& out, double low, double high)
{
    int32_t value = 0;
    return s32(field, value) && inRange(field, value, low, high) && commitRead(true, value, out);
}

bool VntNetFieldReader::timeOfDay(const char* field, double& out)
{
    return f32In(field, out, 0.0, Btk::maxTimeOfDayS);
}

bool VntNetFieldReader::timeOfDay(const char* field, float& out)
{
    return f32In(field, out, 0.0, Btk::maxTimeOfDayS);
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
    // Same bits read as signed: 0xFFFF becomes -1.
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
    // Fewer than four bytes left is reported as a short packet, anything else as NaN or infinity.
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
    // The field slot carries the second half of the sentence here.
    return message_.readTask(points) || fail("parse task", "failed (short, or a point off the globe)");
}

bool VntNetFieldReader::rest(std::vector<uint8_t>& out)
{
    message_.readRest(out);
    // Cannot fail; the result only lets it join an && chain, where it belongs last.
    return true;
}

void writeWireInt16(VntNetMessage& message, double value)
{
    // Clamping comes before the cast, which keeps the bit pattern: -1 travels as 0xFFFF and s16()
    // restores it.
    message.writeUInt16(static_cast<uint16_t>(VntNetScaling::toWire<int16_t>(value)));
}
