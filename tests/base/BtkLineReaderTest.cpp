/*
 * Runs BtkLineReader over small temporary files to pin down how it bounds lines, file size and
 * damaged input. Most tests drain a reader through readAll, which keeps the lines, their cut flags
 * and the final failure state for comparison. Problems found at opening show in isOpen and
 * openError, those found while reading in failed.
 */
#include "base/BtkLineReader.h"

#include "support/BtkLogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Read
{
    std::vector<std::string> lines;
    std::vector<bool> cut;
    bool failed = false;
};

// getLine returns false both at the end of the file and when reading is given up, so failed() is
// asked after the loop to tell the two apart. lineCut() describes the line just returned and has
// to be read before the next getLine.
Read readAll(BtkLineReader& reader)
{
    Read read;
    std::string line;
    while (reader.getLine(line)) {
        read.lines.push_back(line);
        read.cut.push_back(reader.lineCut());
    }
    read.failed = reader.failed();
    return read;
}

} // namespace

TEST(LineReader, LinesAreCutToTheBoundAndTheRestSkipped)
{
    struct Case { std::string text; std::vector<std::string> lines; std::vector<bool> cut; };
    const std::string longRest(200000, 'r'); // spans several buffer fills
    const Case cases[] = {
        {"", {}, {}},
        {"a\nb", {"a", "b"}, {false, false}},               // last line without a line end
        {"a\r\n\nb\n", {"a\r", "", "b"}, {false, false, false}}, // "\r" is the caller's
        {"abcdefgh\nx\n", {"abcdef", "x"}, {true, false}},
        {"abcdef\n", {"abcdef"}, {false}},
        {"ab" + longRest + "\nlast", {"ab" + longRest.substr(0, 4), "last"}, {true, false}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        BtkLineReader reader(dir.write("f.txt", c.text), 6);
        ASSERT_TRUE(reader.isOpen());
        Read read = readAll(reader);
        EXPECT_EQ(read.lines, c.lines) << c.text.substr(0, 20);
        EXPECT_EQ(read.cut, c.cut) << c.text.substr(0, 20);
        EXPECT_FALSE(read.failed);
        // Counts lines of the file, not buffer fills: the line of 200002 characters counts as one.
        EXPECT_EQ(reader.lineNumber(), int(c.lines.size()));
    }
}

// A file that runs a few MB without a line end (a damaged download, a sparse file) is
// given up with a log line; the lines before it stay.
TEST(LineReader, AFileWithoutLineEndsIsGivenUp)
{
    TempDir dir;
    BtkLogCapture log;
    const std::string path = dir.write("waypoints.cup", "one\ntwo\n");
    // Growing the file past its 8 bytes fills it with zero bytes, so 100 MB follow "two\n" without
    // a line end and take next to no disk space.
    ASSERT_EQ(truncate(path.c_str(), 100 << 20), 0);
    BtkLineReader reader(path, 1023);
    Read read = readAll(reader);
    EXPECT_EQ(read.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(read.failed);
    EXPECT_TRUE(log.contains("Stopped reading " + path + " after line 2: no line end in")) << log.text();
    std::string line;
    EXPECT_FALSE(reader.getLine(line)); // and it stays given up
}

TEST(LineReader, AReaderThatKeepsTheFileBoundsItsSize)
{
    TempDir dir;
    BtkLogCapture log;
    const std::string path = dir.write("motd.txt", "welcome\nto the ridge\n");
    // The text is 8 + 13 = 21 bytes. A limit of 21 accepts it and 20 refuses it, so the limit
    // itself is still allowed.
    BtkLineReader fits(path, 100, 21);
    EXPECT_EQ(readAll(fits).lines.size(), 2u);
    BtkLineReader larger(path, 100, 20);
    EXPECT_FALSE(larger.isOpen());
    EXPECT_EQ(larger.openError(), "larger than 20 bytes");
    std::string line;
    EXPECT_FALSE(larger.getLine(line));

    // A device is refused at opening even though no size limit is passed here; /dev/zero would
    // never end.
    BtkLineReader device("/dev/zero", 100);
    EXPECT_FALSE(device.isOpen());
    EXPECT_NE(device.openError().find("a device"), std::string::npos) << device.openError();
    BtkLineReader missing(dir.file("missing.txt"), 100);
    EXPECT_FALSE(missing.isOpen());
    // A file that could not be opened does not count as failed, so callers have to ask isOpen() as
    // well.
    EXPECT_FALSE(missing.failed());
}
