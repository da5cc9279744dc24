/*
 * Parses numbers, checks and repairs UTF-8, and splits or encodes fields, without depending on the
 * process locale. One sequence decoder underlies the validity test and both conversions, which
 * return valid text unchanged before doing any work. The splitting functions share a 256-entry
 * flag table, so testing a byte costs the same however many delimiters there are.
 */
#include "base/BtkText.h"

#include <cstdlib>
#include <cstring>
#include <locale.h>

double stringToDouble(const char* text)
{
    if (!text)
        return 0.0;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    // Only the characters of a decimal number take part: no hex, no "inf" or "nan".
    size_t n = strspn(text, "0123456789+-.Ee");
    if (n == 0)
        return 0.0;
    // Created once and kept for the life of the process, so a global locale with a decimal comma
    // cannot change the result.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // The copy ends the text where the run ends, so strtod_l sees nothing after it: "12.5kg" gives
    // 12.5, and "0x1F" is cut to "0" and gives 0.
    std::string run(text, n);
    return strtod_l(run.c_str(), nullptr, cLocale);
}

namespace {

// Length of the valid UTF-8 sequence at p, or 0 when it is invalid.
size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t len;
    unsigned min;
    // min is the smallest code point that needs this length; the check at the end uses it to
    // refuse overlong forms such as C0 80, which decodes to 0.
    if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; }
    else return 0;
    // A sequence cut off by the end of the text is invalid, and this test keeps the loop below
    // from reading past it.
    if (static_cast<size_t>(end - p) < len)
        return 0;
    // The shift leaves the payload bits of the lead byte: 5, 4 or 3 for lengths 2, 3 and 4. For C3
    // A9 that is 3, and the loop makes it 3 * 64 + 0x29 = 0xE9.
    unsigned code = c & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

bool isValidUtf8(const std::string& text)
{
    return isValidUtf8(text.data(), text.size());
}

bool isValidUtf8(const char* text, size_t size)
{
    auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + size;
    // Empty text passes, as the loop finds nothing to refuse.
    while (p < end) {
        size_t len = utf8SequenceLength(p, end);
        if (!len)
            return false;
        p += len;
    }
    return true;
}

std::string toUtf8(const std::string& text)
{
    if (isValidUtf8(text))
        return text;
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A Latin-1 byte equals its code point and needs two bytes from 0x80 up: 0xE9 becomes
            // C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string validUtf8(const std::string& text)
{
    if (isValidUtf8(text))
        return text;
    auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    std::string out;
    out.reserve(text.size() + 16);
    while (p < end) {
        size_t len = utf8SequenceLength(p, end);
        if (len) {
            out.append(reinterpret_cast<const char*>(p), len);
            p += len;
        } else {
            out += "\xEF\xBF\xBD"; // U+FFFD
            // Only one byte is skipped, so a valid sequence right after a broken one survives: E2
            // 82 41 becomes two U+FFFD and "A".
            ++p;
        }
    }
    return out;
}

std::string utf8Prefix(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out; if it is a continuation byte, the cut splits a
    // sequence. For 61 C3 A9 and a limit of 2, end moves from 2 to 1 and only "a" remains.
    size_t end = maxBytes;
    // Back to the lead byte of the sequence the cut falls in, when it falls inside one.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

namespace Btk {

namespace {

struct DelimiterTable
{
    explicit DelimiterTable(const std::string& delimiters)
    {
        memset(flags, 0, sizeof flags);
        for (unsigned char c : delimiters)
            flags[c] = true;
    }
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    bool operator()(char c) const { return flags[static_cast<unsigned char>(c)]; }
    bool flags[256];
};

int64_t findFirstWith(const std::string& text, const DelimiterTable& table, int64_t from)
{
    if (from < 0)
        return -1;
    for (size_t i = static_cast<size_t>(from); i < text.size(); ++i)
        if (table(text[i]))
            return static_cast<int64_t>(i);
    return -1;
}

} // namespace

int64_t findFirstOf(const std::string& text, const std::string& delimiters, int64_t from)
{
    if (delimiters.empty())
        return -1;
    return findFirstWith(text, DelimiterTable(delimiters), from);
}

int split(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens,
          bool skip)
{
    DelimiterTable table(delimiters);
    int64_t start = 0;
    int64_t p = findFirstWith(text, table, 0);
    for (;;) {
        size_t end = p < 0 ? text.size() : static_cast<size_t>(p);
        // "a,,b" split at commas gives "a", "" and "b", or just "a" and "b" with skip. A delimiter
        // at either end still yields an empty piece there, even with skip, and empty text yields
        // one empty piece.
        tokens.push_back(text.substr(static_cast<size_t>(start), end - static_cast<size_t>(start)));
        if (p < 0)
            return static_cast<int>(tokens.size());
        // p moves to the last delimiter of the run, so the next piece starts right after it.
        if (skip)
            while (static_cast<size_t>(p + 1) < text.size() && table(text[static_cast<size_t>(p + 1)]))
                ++p;
        start = p + 1;
        p = findFirstWith(text, table, start);
    }
}

void formEncode(const std::string& text, std::string& out)
{
    static const char hex[] = "0123456789abcdef";
    // Clearing first means text and out must be different strings, or the input would be lost.
    out.clear();
    for (unsigned char c : text) {
        if (c == ' ') {
            out += '+';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '/') {
            out += static_cast<char>(c);
        } else {
            // Each remaining byte is encoded by itself, so a multi-byte UTF-8 character becomes
            // several groups: C3 A9 gives %c3%a9.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

} // namespace Btk
