/*
 * Checks what BtkLogger and its stream form BtkLogLine write, by reading back the log file or
 * captured stderr. lines splits that text and parseLine takes a line apart into level word and
 * message, checking the time on the way. The tests cover the states a logger passes through:
 * before open, after a failed open, open, and closing on destruction.
 */
#include "base/BtkLogger.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <thread>

namespace {

// A last piece without a line end still counts as a line, and text ending in "\n\n" yields an
// empty last entry. The closing check below relies on the latter.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Splits "Wed Dec 16 20:09:41 2026 [info]: text" into level word and text; false when the
// time is not in ctime's form or the frame is missing.
bool parseLine(const std::string& line, std::string& word, std::string& text)
{
    size_t open = line.find(" [");
    size_t close = line.find("]: ", open);
    if (open == std::string::npos || close == std::string::npos)
        return false;
    struct tm parsed{};
    std::string stamp = line.substr(0, open);
    const char* end = strptime(stamp.c_str(), "%a %b %d %H:%M:%S %Y", &parsed);
    // strptime gives null on a mismatch and otherwise points behind what it parsed, so leftover
    // text fails too. It is lenient about spaces, which is why the length is checked: ctime pads
    // the day, making 24 characters even for "Dec  6".
    if (!end || *end || stamp.size() != 24)
        return false;
    // With a 24-character time, " [" is at 24 and "]: " at 30 for "info": the word is 4 characters
    // from 26 and the text starts at 33.
    word = line.substr(open + 2, close - open - 2);
    text = line.substr(close + 3);
    return true;
}

} // namespace

TEST(BtkLogger, LinesCarryCtimeLevelWordAndText)
{
    TempDir dir;
    std::string path = dir.file("test.log");
    {
        // The inner scope destroys the logger before the second read, which is what puts the
        // closing line into the file.
        BtkLogger logger;
        ASSERT_TRUE(logger.open(path.c_str(), LOG_DEBUG, false));
        struct Case { int level; const char* word; };
        // Plain numbers pin the numeric value of each level; one outside 0 to 4 is still written,
        // with the word "unknown".
        const Case cases[] = {{0, "debug"}, {1, "info"}, {2, "warning"}, {3, "error"}, {4, "fatal"}, {7, "unknown"}};
        for (const Case& c : cases)
            logger.write(c.level, "text");
        // Each line is flushed at once: visible before the logger closes.
        auto written = lines(TempDir::read(path));
        ASSERT_EQ(written.size(), std::size(cases));
        for (size_t i = 0; i < written.size(); ++i) {
            std::string word, text;
            ASSERT_TRUE(parseLine(written[i], word, text)) << written[i];
            EXPECT_EQ(word, cases[i].word);
            EXPECT_EQ(text, "text");
        }
    }
    auto closed = lines(TempDir::read(path));
    ASSERT_EQ(closed.size(), 8u); // "Log closing\n" adds its own empty line
    EXPECT_NE(closed[6].find("[info]: Log closing"), std::string::npos);
    EXPECT_EQ(closed[7], "");
}

TEST(BtkLogger, BeforeOpenInfoGoesToStderrAndDebugIsDropped)
{
    BtkLogger logger;
    testing::internal::CaptureStderr();
    logger.write(LOG_DEBUG, "hidden");
    logger.printf(LOG_INFO, "shown %d", 42);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("hidden"), std::string::npos);
    auto written = lines(err);
    ASSERT_EQ(written.size(), 1u);
    std::string word, text;
    ASSERT_TRUE(parseLine(written[0], word, text)) << written[0];
    EXPECT_EQ(word, "info");
    EXPECT_EQ(text, "shown 42");
}

TEST(BtkLogger, FailedOpenKeepsLoggingOnStderrFromAnyThread)
{
    BtkLogger logger;
    // The open asks for debug level but fails, and a failed open must not take over the requested
    // level.
    EXPECT_FALSE(logger.open("/nonexistent-dir/x/y.log", LOG_DEBUG, false));
    testing::internal::CaptureStderr();
    // Joined at once, so the line is complete before the capture is read.
    std::thread([&] { logger.write(LOG_WARNING, "from thread"); }).join();
    logger.write(LOG_DEBUG, "still below threshold");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[warning]: from thread"), std::string::npos);
    EXPECT_EQ(err.find("still below"), std::string::npos); // the level stayed at info
}

TEST(BtkLogger, PrintfCutsLongMessagesTo4095Characters)
{
    TempDir dir;
    std::string path = dir.file("long.log");
    BtkLogger logger;
    ASSERT_TRUE(logger.open(path.c_str(), LOG_DEBUG, false));
    std::string longText(5000, 'x');
    logger.printf(LOG_INFO, "%s", longText.c_str());
    auto written = lines(TempDir::read(path));
    ASSERT_EQ(written.size(), 1u);
    // Skips the 3 characters of "]: " so that the time and level do not count towards the 4095.
    size_t start = written[0].find("]: ") + 3;
    EXPECT_EQ(written[0].size() - start, 4095u);
}

TEST(BtkLogLine, StreamFormWritesOnEndAndAgainOnDestruction)
{
    TempDir dir;
    std::string path = dir.file("stream.log");
    // Declared outside the blocks below because a BtkLogLine writes through this pointer in its
    // destructor, so the logger has to outlive it.
    BtkLogger logger;
    ASSERT_TRUE(logger.open(path.c_str(), LOG_DEBUG, false));
    {
        BtkLogLine empty(LOG_ERROR, &logger);
        empty << BtkLogLine::endl; // nothing streamed: nothing written
    }
    {
        BtkLogLine line(LOG_ERROR, &logger);
        // Default stream precision gives 0.333333, and std::hex turns 255 into ff, so standard
        // manipulators work beside the line's own endl.
        line << "value " << 1.0 / 3.0 << " hex " << std::hex << 255 << BtkLogLine::endl;
        // endl has emptied the line, so the destructor writes "tail" alone and does not repeat the
        // value.
        line << "tail";
    }
    auto written = lines(TempDir::read(path));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0].find("[error]: value 0.333333 hex ff"), std::string::npos);
    EXPECT_NE(written[1].find("[error]: tail"), std::string::npos);
}
