#include "base/BtkLogger.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// "Wed Dec 16 20:09:41 2026 [info]: text"
const std::regex lineFormat(R"(^\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} \[(\w+)\]: (.*)$)");

} // namespace

TEST(BtkLogger, LinesCarryCtimeLevelWordAndText)
{
    TempDir dir;
    std::string path = dir.file("test.log");
    {
        BtkLogger logger;
        ASSERT_TRUE(logger.open(path.c_str(), LOG_DEBUG, false));
        struct Case { int level; const char* word; };
        const Case cases[] = {{0, "debug"}, {1, "info"}, {2, "warning"}, {3, "error"}, {4, "fatal"}, {7, "unknown"}};
        for (const Case& c : cases)
            logger.write(c.level, "text");
        // Each line is flushed at once: visible before the logger closes.
        auto written = lines(TempDir::read(path));
        ASSERT_EQ(written.size(), std::size(cases));
        for (size_t i = 0; i < written.size(); ++i) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(written[i], m, lineFormat)) << written[i];
            EXPECT_EQ(m[1], cases[i].word);
            EXPECT_EQ(m[2], "text");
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
    EXPECT_TRUE(std::regex_match(written[0], lineFormat)) << written[0];
    EXPECT_NE(written[0].find("[info]: shown 42"), std::string::npos);
}

TEST(BtkLogger, FailedOpenKeepsLoggingOnStderrFromAnyThread)
{
    BtkLogger logger;
    EXPECT_FALSE(logger.open("/nonexistent-dir/x/y.log", LOG_DEBUG, false));
    testing::internal::CaptureStderr();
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
    size_t start = written[0].find("]: ") + 3;
    EXPECT_EQ(written[0].size() - start, 4095u);
}

TEST(BtkLogLine, StreamFormWritesOnEndAndAgainOnDestruction)
{
    TempDir dir;
    std::string path = dir.file("stream.log");
    BtkLogger logger;
    ASSERT_TRUE(logger.open(path.c_str(), LOG_DEBUG, false));
    {
        BtkLogLine empty(LOG_ERROR, &logger);
        empty << BtkLogLine::endl; // nothing streamed: nothing written
    }
    {
        BtkLogLine line(LOG_ERROR, &logger);
        line << "value " << 1.0 / 3.0 << " hex " << std::hex << 255 << BtkLogLine::endl;
        line << "tail";
    }
    auto written = lines(TempDir::read(path));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0].find("[error]: value 0.333333 hex ff"), std::string::npos);
    EXPECT_NE(written[1].find("[error]: tail"), std::string::npos);
}
