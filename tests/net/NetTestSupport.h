// Byte vectors written as hex text for the message tests.
#pragma once

#include "net/protocol/VntNetMessage.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

// Turns spaced hex text into bytes and back, and wraps bytes in a VntNetMessage, so tests can
// write and compare packets as text.
inline std::vector<uint8_t> hexBytes(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string word;
    // A word that is not hex makes std::stoul throw; a larger one keeps its low byte, so "1FF"
    // gives FF.
    while (in >> word)
        bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

inline std::string hexText(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char word[4];
    for (uint8_t byte : bytes) {
        snprintf(word, sizeof word, "%02X", byte);
        text += text.empty() ? word : std::string(" ") + word;
    }
    return text;
}

inline VntNetMessage received(const std::vector<uint8_t>& bytes)
{
    return VntNetMessage(bytes.data(), bytes.size());
}
