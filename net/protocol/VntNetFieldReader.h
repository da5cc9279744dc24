// Reads the fields of one received message in order and logs the first one that is
// missing ("VntNet::CONNECT: missing player ID"), so every message reader reports a short
// or broken packet the same way. Private to the message readers.
#pragma once

#include "net/protocol/VntNetMessage.h"

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

class VntNetFieldReader
{
public:
    VntNetFieldReader(VntNetMessage& message, uint8_t opcode) : message_(message), opcode_(opcode) {}

    bool u8(const char* field, uint8_t& out);
    bool u16(const char* field, uint16_t& out);
    bool s16(const char* field, int16_t& out);
    bool s16(const char* field, double& out);
    bool u32(const char* field, uint32_t& out);
    bool s32(const char* field, int32_t& out);
    bool f32(const char* field, float& out);
    bool f32(const char* field, double& out);
    bool string(const char* field, std::string& out);
    bool task(std::vector<VntTaskPoint>& points);
    bool rest(std::vector<uint8_t>& out);

    VntNetMessage& message() { return message_; }

private:
    bool fail(const char* what, const char* field);

    VntNetMessage& message_;
    uint8_t opcode_;
};

// The writer's side of the double-valued fields: truncated and clamped into an s16.
void writeWireInt16(VntNetMessage& message, double value);

// Assigns the fully read record only: a broken message is never half applied.
template <class T>
bool commitRead(bool ok, T& read, T& out)
{
    if (ok)
        out = std::move(read);
    return ok;
}
