/*
 * Runs the text helpers over tables of inputs and expected results: searching, splitting, form
 * encoding, UTF-8 repair and cutting, and number parsing. The cases concentrate on the edges, such
 * as empty text, starts outside the text and byte sequences that break off. Later tests combine
 * helpers, so that the output of a repair or a cut must itself pass isValidUtf8().
 */
#include "base/BtkText.h"

#include <gtest/gtest.h>

TEST(Text, FindFirstOf)
{
    struct Case { const char* text; const char* delimiters; int64_t from; int64_t expected; };
    // The result is an index into the whole text, not one relative to `from`: starting at 2 in
    // "a,b;c" finds the ';' at 3. A start at the end of the text or below zero finds nothing.
    const Case cases[] = {{"a,b;c", ",;", 0, 1}, {"a,b;c", ",;", 2, 3}, {"abc", "", 0, -1},
                          {"abc", "c", 3, -1},   {"abc", "x", 0, -1},   {"abc", "a", -1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Btk::findFirstOf(c.text, c.delimiters, c.from), c.expected) << c.text << " " << c.from;
}

TEST(Text, SplitAppendsPiecesAndCountsTheVector)
{
    struct Case { const char* text; const char* delimiters; bool skip; std::vector<std::string> pieces; };
    // Without skipping, each delimiter ends a piece, so "a," has an empty last piece and empty
    // text is one empty piece. Skipping merges a run of delimiters into one, yet a leading
    // delimiter still yields an empty first piece.
    const Case cases[] = {
        {"x=1;y=2", ";", false, {"x=1", "y=2"}},
        {"a,,b", ",", false, {"a", "", "b"}},
        {"a,", ",", false, {"a", ""}},
        {"", ",", false, {""}},
        {"AC  R", " ", true, {"AC", "R"}},
        {"AC  R", " ", false, {"AC", "", "R"}},
        {",a", ",", true, {"", "a"}},
        {"one two   three", " ", true, {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tokens;
        EXPECT_EQ(Btk::split(c.text, c.delimiters, tokens, c.skip), static_cast<int>(c.pieces.size())) << c.text;
        EXPECT_EQ(tokens, c.pieces) << c.text;
    }
    // Pieces are appended and the return value is the size of the whole vector: 3 old entries plus
    // 2 new ones give 5.
    std::vector<std::string> tokens = {"p", "q", "r"};
    EXPECT_EQ(Btk::split("x=1;y=2", ";", tokens, false), 5);
}

TEST(Text, FormEncode)
{
    struct Case { std::string text; const char* encoded; };
    const Case cases[] = {{"a b-c", "a+b%2dc"}, {"~_", "%7e%5f"}, {"Path/to.file9", "Path/to.file9"},
                          {"\xC3\xA4", "%c3%a4"}, {"", ""}};
    for (const Case& c : cases) {
        // The old content must vanish, since the output is replaced and not appended to.
        std::string out = "old";
        Btk::formEncode(c.text, out);
        EXPECT_EQ(out, c.encoded);
    }
}

TEST(Text, ToUtf8KeepsUtf8AndConvertsLatin1)
{
    struct Case { std::string in; std::string out; };
    // Literals are split after an escape because a hex escape swallows each hex digit that
    // follows, such as the 'e' after \xDF. Input that isn't valid UTF-8 is converted byte by byte:
    // FC becomes C3 BC.
    const Case cases[] = {
        {"M\xFC" "nchen", "M\xC3\xBC" "nchen"},       // Latin-1 u-umlaut
        {"Stra\xDF" "e", "Stra\xC3\x9F" "e"},          // Latin-1 sharp s
        {"M\xC3\xBC" "nchen", "M\xC3\xBC" "nchen"},   // already UTF-8
        {"plain", "plain"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},             // euro sign, 3 bytes
        {"\xC3", "\xC3\x83"},                          // truncated sequence: Latin-1
    };
    for (const Case& c : cases)
        EXPECT_EQ(toUtf8(c.in), c.out);
}

TEST(Text, ValidUtf8ReplacesEveryByteThatStartsNoSequence)
{
    const std::string bad = "\xEF\xBF\xBD";
    struct Case { std::string in; std::string out; };
    // Replacement works per byte, so the three bytes of a surrogate give three replacement
    // characters. The string with a zero byte needs its explicit length, or construction would
    // stop at the zero.
    const Case cases[] = {
        {"plain", "plain"},
        {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},  // valid two-byte forms kept
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},             // four bytes kept
        {"hi\xFF", "hi" + bad},
        {"a\xC0" "b", "a" + bad + "b"},
        {"\xC0\xAF", bad + bad},                                 // overlong "/"
        {"\xED\xA0\x80", bad + bad + bad},                      // surrogate
        {"\xF4\x90\x80\x80", bad + bad + bad + bad},           // above U+10FFFF
        {"\xE2\x82", bad + bad},                                 // cut short
        {"\xFE\xFF", bad + bad},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validUtf8(c.in), c.out) << c.in;
        EXPECT_EQ(isValidUtf8(c.in), c.in == c.out) << c.in;
        EXPECT_TRUE(isValidUtf8(validUtf8(c.in)));
    }
}

// A cut never leaves half a character at the end, whatever its width.
TEST(Text, Utf8PrefixCutsAtWholeCharacters)
{
    struct Case { std::string in; size_t maxBytes; std::string out; };
    const std::string umlaut = "\xC3\xBC", euro = "\xE2\x82\xAC", glider = "\xF0\x9F\x9B\xA9";
    // Two euro signs take 6 bytes; limits of 5 and 4 fall inside the second sign, so the cut moves
    // back to 3.
    const Case cases[] = {
        {"abc", 3, "abc"},          {"abc", 2, "ab"},         {"abc", 0, ""},
        {"a" + umlaut, 2, "a"},     {"a" + umlaut, 3, "a" + umlaut},
        {euro + euro, 5, euro},     {euro + euro, 4, euro},   {euro + euro, 3, euro},
        {"x" + glider, 4, "x"},     {"x" + glider, 5, "x" + glider},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Prefix(c.in, c.maxBytes), c.out) << c.in << " to " << c.maxBytes;
        EXPECT_TRUE(isValidUtf8(utf8Prefix(c.in, c.maxBytes)));
    }
}

TEST(Text, StringToDoubleIsLocaleFree)
{
    struct Case { const char* text; double value; };
    // Parsing stops at the first character that doesn't fit a decimal number and keeps the value
    // so far, hence 3 for "3,25". Hex, "inf" and "nan", which strtod() would accept, give 0.
    const Case cases[] = {{"12.5e3", 12500}, {",5", 0}, {"3,25", 3}, {"  -0.5x", -0.5}, {"", 0},
                          {"0x10", 0},       {"inf", 0}, {"nan", 0},  {"+7", 7}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(stringToDouble(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(stringToDouble(nullptr), 0.0);
}
