/*
 * Feeds hand-made replies to parseTagPairs and inflateGzip and checks the result, the output and
 * what goes to standard error. Both functions append to what the caller passes in, so content from
 * before the call, and what was gained before a failure, must still be there afterwards. No server
 * is involved: gzipMember packs the bodies in memory.
 */
#include "net/tracking/VntTrackingReply.h"

#include "net/TrackingTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TagCase
{
    const char* line;
    bool ok;
    std::vector<VntTagPair> pairs;
    const char* warning; // expected on standard error, "" for none
};

TEST(TrackingReply, TagPairs)
{
    // A "/" inside a value is dropped, so ads/wing.png comes out as adswing.png. A lone brace at
    // the end of the line fails the call, whereas a complete tag that is never closed only yields
    // no pair.
    const TagCase cases[] = {
        {"{date}20261217{/date}{time}1765972800{/time}\r\n", true, {{"date", "20261217"}, {"time", "1765972800"}}, ""},
        {"", true, {}, ""},
        {"no braces at all", true, {}, ""},
        {"{date}2026{", false, {}, "Parse error: open tag on end of line!"},
        {"{banner}ads/wing.png{/banner}", true, {{"banner", "adswing.png"}}, ""},
        {"between{a}x{/a}dropped{b}y{/b}", true, {{"a", "x"}, {"b", "y"}}, ""},
        // The inner pair comes out; the outer closing tag warns and its name poisons the
        // next tag, so the following pair is lost and warns too.
        {"{outer}{inner}v{/inner}{/outer}{next}w{/next}", true, {{"inner", "v"}},
         "Warning: tag pair mismatch: {inner}, {/outer}\nWarning: tag pair mismatch: {outernext}, {/next}"},
        {"{a}unclosed", true, {}, ""},
    };
    for (const TagCase& c : cases) {
        std::vector<VntTagPair> pairs;
        testing::internal::CaptureStderr();
        const bool ok = parseTagPairs(c.line, pairs);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok) << c.line;
        EXPECT_EQ(pairs, c.pairs) << c.line;
        // An expected warning need only occur somewhere in the output, but "" demands that nothing
        // at all was printed.
        if (*c.warning)
            EXPECT_NE(err.find(c.warning), std::string::npos) << c.line << "\n" << err;
        else
            EXPECT_EQ(err, "") << c.line;
    }
}

TEST(TrackingReply, PairsBeforeAFailureStay)
{
    std::vector<VntTagPair> pairs{{"old", "1"}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(parseTagPairs("{a}1{/a}{", pairs));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pairs, (std::vector<VntTagPair>{{"old", "1"}, {"a", "1"}}));
}

TEST(TrackingReply, InflatesMembers)
{
    const std::string one = "D-1,20261217120000,47.1,8.2,1000,1\n";
    const std::string two = std::string(40000, 'x') + "\nlast\n"; // more than one output chunk
    struct Case
    {
        std::string body;
        // These are zlib's codes: 0 is Z_OK and -3 is Z_DATA_ERROR, which an empty body gives as
        // well.
        int code;
        std::string text;
    } cases[] = {
        {gzipMember(one), 0, one},
        {gzipMember(one) + gzipMember(two), 0, one + two},
        {gzipMember(one) + "12345678", 0, one}, // up to 8 bytes after the last trailer
        {gzipMember(one) + "trailing", 0, one},
        {"", -3, ""},
        {std::string(10, '\x1f'), -3, ""},
        {"0123456789garbage-not-deflate", -3, ""},
    };
    for (const Case& c : cases) {
        std::string text = "kept:";
        testing::internal::CaptureStderr();
        EXPECT_EQ(inflateGzip(c.body, text), c.code) << c.body.size();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(text, "kept:" + c.text);
    }
}

TEST(TrackingReply, TruncatedMemberKeepsWhatItInflated)
{
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "D-" + std::to_string(i) + ",20261217120000,47.1,8.2,1000,1\n";
    const std::string member = gzipMember(big);
    std::string text;
    EXPECT_EQ(inflateGzip(member.substr(0, member.size() / 2), text), -3);
    // The cut member must still deliver more than 16384 characters, and they must be an exact
    // prefix of the original.
    EXPECT_GT(text.size(), 16384u);
    EXPECT_EQ(text, big.substr(0, text.size()));
    // A second member cut short: the first one's text stays, the result fails.
    const std::string second = gzipMember("second\n");
    text.clear();
    // A gzip trailer takes 8 bytes, so cutting 12 also removes the last 4 bytes of deflate data.
    // Part of the second text may have come out, hence only the first 6 characters are compared.
    EXPECT_EQ(inflateGzip(gzipMember("first\n") + second.substr(0, second.size() - 12), text), -3);
    EXPECT_EQ(text.substr(0, 6), "first\n");
}

TEST(TrackingReply, InflatedTextIsCapped)
{
    // 1 << 20 is 1048576 characters against a limit of 100000; the -5 expected below is zlib's
    // Z_BUF_ERROR.
    const std::string bomb(1 << 20, 'a');
    std::string text;
    testing::internal::CaptureStderr();
    EXPECT_EQ(inflateGzip(gzipMember(bomb), text, 100000), -5);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LE(text.size(), 100000u);
    EXPECT_NE(err.find("rest dropped"), std::string::npos);
}

} // namespace
