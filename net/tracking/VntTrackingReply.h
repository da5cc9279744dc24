// Decoders of the tracking service's replies: lines of {tag}value{/tag} pairs, and fix
// bodies sent as gzip members back to back. Peers rely on their quirks (every "/" is
// dropped, only the innermost opening tag is remembered), so they stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using VntTagPair = std::pair<std::string, std::string>;

// Appends the line's pairs in the order of their closing tags. False only for a line that
// ends in "{" (pairs appended before stay).
bool parseTagPairs(const std::string& line, std::vector<VntTagPair>& pairs);

// Inflated text of a reply is capped: a hostile body must not take all memory.
constexpr size_t vntMaxInflatedText = size_t(64) << 20;

// Inflates one or more gzip members (fixed 10-byte header, trailer skipped) onto text.
// 0 on success, else a zlib code: -3 data error (also truncation), -4 memory, -5 when the
// text would pass maxText. Text inflated before a failure stays.
int inflateGzip(std::string body, std::string& text, size_t maxText = vntMaxInflatedText);
