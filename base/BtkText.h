// Text helpers: locale-independent number parsing, 8-bit text to UTF-8, and the field
// splitting and form encoding used by the waypoint, airspace, tracking and command readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The decimal number at the start of the text (after white space) in the C locale;
// 0 when there is none.
double stringToDouble(const char* text);

// Valid UTF-8 comes back unchanged; anything else is read as Latin-1.
std::string toUtf8(const std::string& text);

// True when every byte belongs to a well-formed UTF-8 sequence (no overlong forms,
// surrogates or code points above U+10FFFF).
bool isValidUtf8(const std::string& text);
bool isValidUtf8(const char* text, size_t size);

// Valid UTF-8 comes back unchanged; each byte that starts no valid sequence becomes U+FFFD.
// Text from peers and files goes through this (or toUtf8) before a font or a widget sees it.
std::string validUtf8(const std::string& text);

// The longest start of the text that is at most maxBytes long and does not end inside a
// UTF-8 sequence.
std::string utf8Prefix(const std::string& text, size_t maxBytes);

namespace Btk {

// First index at or after `from` whose byte is one of the delimiters, or -1.
int64_t findFirstOf(const std::string& text, const std::string& delimiters, int64_t from);

// Appends the pieces between delimiters to tokens (empty pieces too unless skip is set,
// which makes a run of delimiters count as one) and returns the vector's size.
int split(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens,
          bool skip);

// Query-parameter encoding: space to "+", letters, digits, "." and "/" kept, the rest %xx.
void formEncode(const std::string& text, std::string& out);

} // namespace Btk
