/*
 * Checks the reader of text configuration files: its static line parsers, its getLine loop and the
 * includes, arrays and blocks that draw further lines from the same stream. Most tests write small
 * files into a TempDir, read them to the end and compare the lines, since getLine leaves out
 * comments and blank lines and replaces an include by the included file's lines. A false from
 * getLine means either the end or a failure, which readFailed tells apart. Error messages are
 * checked by capturing stderr around the calls.
 */
#include "base/BtkCfgFile.h"

#include "base/BtkApplicationPaths.h"
#include "support/LargestAllocation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Collects lines until getLine returns false. A failed include also ends the loop, so callers see
// such a failure as a list that stops early. size is the length of the line buffer including its
// terminating zero.
std::vector<std::string> readAll(const std::string& path, int size = 512)
{
    BtkCfgFile cfg(path);
    std::vector<std::string> out;
    std::vector<char> line(static_cast<size_t>(size));
    while (cfg.getLine(line.data(), size))
        out.emplace_back(line.data());
    return out;
}

} // namespace

TEST(CfgFile, KeyNeedsWhitespaceAfterIt)
{
    struct Case { const char* line; const char* key; bool match; };
    // A match needs the key as a whole word with whitespace after it, so "key=3" and a bare "key"
    // both fail. In "fontsize = 3 size = 4" the first "size" lies inside another word, and the
    // search does not go on to the second.
    const Case cases[] = {
        {"key=3", "key", false},
        {"key = 3", "key", true},
        {"key\t=\t3", "key", true},
        {"  key = 3", "key", true},
        {"mykey = 1", "key", false},
        {"key = 1", "mykey", false},
        {"fontsize = 3 size = 4", "size", false}, // only the first occurrence counts
        {"key", "key", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BtkCfgFile::matchKey(c.line, c.key), c.match) << c.line;
}

TEST(CfgFile, ScalarGetters)
{
    struct IntCase { const char* line; bool ok; int value; };
    // The number is read as far as it goes: "1.5" gives 1, "0x10" stops at the x and gives 0, and
    // "abc" gives 0 and still counts as success. Only a missing value or a missing equals sign
    // returns false, and then the 99 set beforehand stays.
    const IntCase ints[] = {{"n = 12abc", true, 12}, {"n = 1.5", true, 1},  {"n = 0x10", true, 0},
                            {"n = abc", true, 0},    {"n = -7 # c", true, -7}, {"n =   ", false, 99},
                            {"n 5", false, 99}};
    for (const IntCase& c : ints) {
        int value = 99;
        EXPECT_EQ(BtkCfgFile::getInt(c.line, "n", value), c.ok) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    struct BoolCase { const char* line; bool ok; bool value; };
    // Only the words true and false count, in upper or lower case. The value starts as true, so
    // "FALSE" shows a write and the refused "1" and "yes" show that it is left alone.
    const BoolCase bools[] = {{"b = True", true, true}, {"b = FALSE", true, false},
                              {"b = 1", false, true},   {"b = yes", false, true}};
    for (const BoolCase& c : bools) {
        bool value = true;
        EXPECT_EQ(BtkCfgFile::getBool(c.line, "b", value), c.ok) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    double d = 0;
    EXPECT_TRUE(BtkCfgFile::getDouble("d = -1.25e3 # note", "d", d));
    EXPECT_DOUBLE_EQ(d, -1250.0);
    // Text that is no number reads as 0 with success; d still holds -1250 from before, so the 0
    // proves that it was written.
    EXPECT_TRUE(BtkCfgFile::getDouble("d = ,5", "d", d));
    EXPECT_DOUBLE_EQ(d, 0.0);

    std::string s;
    EXPECT_TRUE(BtkCfgFile::getString("name = Lake Como    # the lake", "name", s));
    EXPECT_EQ(s, "Lake Como");
    // A value that is only a comment is a valid empty string, whereas nothing at all after the
    // equals sign, as below, is a failure that leaves the buffer as it was.
    EXPECT_TRUE(BtkCfgFile::getString("name = # only a note", "name", s));
    EXPECT_EQ(s, "");
    char buffer[64] = "unchanged";
    EXPECT_FALSE(BtkCfgFile::getString("name =", "name", buffer));
    EXPECT_STREQ(buffer, "unchanged");
}

TEST(CfgFile, ArraysRunOverCommentsAndBlankLines)
{
    TempDir dir;
    std::string path = dir.write("a.cfg",
                                 "ints = [ 1 2\n"
                                 "# a comment line\n"
                                 "\n"
                                 "  3 4 ]\n"
                                 "tight = [1 2 3]\n"
                                 "empty = [ ]\n"
                                 "names = [ \"North Ridge\" south ]\n"
                                 "doubles = [ 0.5 -1e2 ]\n");
    // One reader serves the whole test, so the calls must follow the order of the file. Each array
    // getter gets the line that getLine returned and draws more lines itself until the closing
    // bracket; the next getLine then goes on behind it.
    BtkCfgFile cfg(path);
    char line[512];
    std::vector<int> ints;
    ASSERT_TRUE(cfg.getLine(line, sizeof line));
    ASSERT_TRUE(cfg.getIntArray(line, "ints", ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(cfg.getLine(line, sizeof line));
    // ints still holds four numbers from the first array, so this also shows that a getter
    // replaces the contents rather than appending.
    ASSERT_TRUE(cfg.getIntArray(line, "tight", ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(cfg.getLine(line, sizeof line));
    ASSERT_TRUE(cfg.getIntArray(line, "empty", ints));
    EXPECT_TRUE(ints.empty());
    std::vector<std::string> names;
    ASSERT_TRUE(cfg.getLine(line, sizeof line));
    ASSERT_TRUE(cfg.getStringArray(line, "names", names));
    // Quotes keep a name with a space together; without them the space ends the entry.
    EXPECT_EQ(names, (std::vector<std::string>{"North Ridge", "south"}));
    std::vector<double> doubles;
    ASSERT_TRUE(cfg.getLine(line, sizeof line));
    ASSERT_TRUE(cfg.getDoubleArray(line, "doubles", doubles));
    EXPECT_EQ(doubles, (std::vector<double>{0.5, -100.0}));
    EXPECT_FALSE(cfg.getLine(line, sizeof line));
}

TEST(CfgFile, BrokenArraysFailWithLocation)
{
    struct Case { const char* text; const char* message; };
    // The first array runs into the end of the file. In the second the comma is an error, because
    // whitespace alone separates the entries.
    const Case cases[] = {
        {"ints = [ 1 2\n", "missing end tag for int array in config file"},
        {"ints = [ 1, 2 ]\n", "unexpected text in array"},
        {"ints = [ 1 x ]\n", "unexpected text in array"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.write("bad.cfg", c.text);
        BtkCfgFile cfg(path);
        char line[512];
        ASSERT_TRUE(cfg.getLine(line, sizeof line));
        std::vector<int> ints;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cfg.getIntArray(line, "ints", ints)) << c.text;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("bad.cfg:1"), std::string::npos) << err;
    }
}

TEST(CfgFile, IncludesResolveAgainstTopLevelFolder)
{
    TempDir dir;
    // common.cfg is included from sub/b.cfg but is looked up beside a.cfg, the file opened first.
    // The "wrong = 0" in sub/common.cfg would show up if the including file's own folder were
    // used. Included lines take the place of the include line, so "last = 4" comes after them.
    dir.write("data/aircraft/x/a.cfg", "first = 1\ninclude = sub/b.cfg\nlast = 4\n");
    dir.write("data/aircraft/x/sub/b.cfg", "second = 2\ninclude = common.cfg\n");
    dir.write("data/aircraft/x/common.cfg", "third = 3\n");
    dir.write("data/aircraft/x/sub/common.cfg", "wrong = 0\n");
    testing::internal::CaptureStderr();
    auto got = readAll(dir.file("data/aircraft/x/a.cfg"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, (std::vector<std::string>{"first = 1", "second = 2", "third = 3", "last = 4"}));
}

TEST(CfgFile, AbsoluteAndMissingIncludes)
{
    TempDir dir;
    std::string shared = dir.write("elsewhere/shared.cfg", "shared = 1\n");
    std::string top = dir.write("top/a.cfg", "include = " + shared + "\nafter = 2\n");
    // dataDir is shared by the whole process, so it is put back before the other cases. shared.cfg
    // lies outside top/, the folder of the including file, and is accepted with dataDir pointing
    // at its folder.
    std::string savedData = Btk::dataDir;
    Btk::dataDir = dir.file("elsewhere"); // an absolute include below the data folder
    testing::internal::CaptureStderr();
    EXPECT_EQ(readAll(top), (std::vector<std::string>{"shared = 1", "after = 2"}));
    testing::internal::GetCapturedStderr();
    Btk::dataDir = savedData;

    struct Case { const char* text; const char* message; };
    const Case cases[] = {{"a = 1\ninclude = missing.cfg\nb = 2\n", "include: "},
                          {"a = 1\ninclude =   \nb = 2\n", "include: missing filename!"},
                          {"a = 1\ninclude missing.cfg\nb = 2\n", "include: missing filename!"}};
    for (const Case& c : cases) {
        std::string path = dir.write("m.cfg", c.text);
        testing::internal::CaptureStderr();
        auto got = readAll(path);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, (std::vector<std::string>{"a = 1"})) << c.text; // the reader is finished
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST(CfgFile, IncludeIsAKeyNotAWordInAValue)
{
    TempDir dir;
    // None of these words names an existing file, so taking the first or second line for an
    // include would end the reading early and shorten the list.
    std::string path = dir.write("s.cfg", "waypoint = Include Hill\nname = including\n# include = x\n");
    EXPECT_EQ(readAll(path), (std::vector<std::string>{"waypoint = Include Hill", "name = including"}));
}

TEST(CfgFile, LastLineWithoutNewlineAndCrlfTwin)
{
    struct Case { std::string text; };
    // The carriage return is removed along with the line end, and a line holding nothing else
    // counts as blank. A last line without a newline is still returned.
    const Case cases[] = {{"a = 1\n# note\n\nb = 2"}, {"a = 1\r\n# note\r\n\r\nb = 2\r\n"}, {"a = 1\r\n# note\r\n\r\nb = 2"}};
    for (const Case& c : cases) {
        TempDir dir;
        EXPECT_EQ(readAll(dir.write("f.cfg", c.text)), (std::vector<std::string>{"a = 1", "b = 2"}));
    }
}

TEST(CfgFile, BlocksOpenOnTheSameOrTheNextLine)
{
    TempDir dir;
    std::string path = dir.write("b.cfg", "engine {\n  rpm = 1\n}\nwing\n{\n  span = 2\n}\nnot_block\nvalue = 3\n");
    BtkCfgFile cfg(path);
    char line[512];
    int blocks = 0;
    while (cfg.getLine(line, sizeof line)) {
        // isBlock may have to look at the following line for the brace, as for "wing". The failed
        // test for "engine" must therefore leave that line available to the second call, and
        // "value = 3" after "not_block" must not count as an opening.
        if (cfg.isBlock(line, "engine") || cfg.isBlock(line, "wing")) {
            ++blocks;
            // The condition itself consumes the body up to the closing brace. getLine comes first,
            // so the end of the file also ends the loop.
            while (cfg.getLine(line, sizeof line) && !BtkCfgFile::isBlockEnd(line)) {
            }
        } else if (cfg.isBlock(line, "not_block")) {
            ADD_FAILURE() << "not a block";
        }
    }
    EXPECT_EQ(blocks, 2);
}

TEST(CfgFile, OverlongLineIsCutAndReadingGoesOn)
{
    TempDir dir;
    std::string path = dir.write("long.cfg", "a = " + std::string(600, 'x') + "\nb = 2\n");
    testing::internal::CaptureStderr();
    auto got = readAll(path, 64);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(got.size(), 2u);
    // The buffer of 64 holds 63 characters and the terminating zero. The rest of the 604-character
    // line is dropped, so the next call returns "b = 2" and not a remainder.
    EXPECT_EQ(got[0].size(), 63u);
    EXPECT_EQ(got[1], "b = 2");
    EXPECT_NE(err.find("long.cfg:1"), std::string::npos) << err;
}

TEST(CfgFile, MissingFileLeavesStreamFailed)
{
    BtkCfgFile cfg("/nonexistent/file.cfg");
    EXPECT_TRUE(cfg.fail());
    char line[512];
    EXPECT_FALSE(cfg.getLine(line, sizeof line));
}

TEST(CfgFile, IndentedCommentIsSkipped)
{
    TempDir dir;
    std::string path = dir.write("c.cfg", "a = 1\n   # b = 2\n\t# include = x.cfg\n  c = 3 # kept\n");
    // Only a comment that begins the line is removed here. Leading spaces and a comment after a
    // value stay in the line, and the value getters deal with them.
    EXPECT_EQ(readAll(path), (std::vector<std::string>{"a = 1", "  c = 3 # kept"}));
}

// A folder opens on Linux and then fails each read; /proc/self/mem opens and fails its
// first read. Neither may read as an empty file.
TEST(CfgFile, DirectoryDoesNotOpenAndReadErrorIsReported)
{
    TempDir dir;
    BtkCfgFile folder(dir.path());
    EXPECT_FALSE(folder.is_open());
    EXPECT_TRUE(folder.fail());

    BtkCfgFile memory("/proc/self/mem");
    ASSERT_TRUE(memory.is_open());
    char line[512];
    testing::internal::CaptureStderr();
    EXPECT_FALSE(memory.getLine(line, sizeof line));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("read error"), std::string::npos);
    EXPECT_TRUE(memory.readFailed());

    // getLine returns false for an empty file just as for a read error, so readFailed is what
    // separates the two.
    BtkCfgFile empty(dir.write("empty.cfg", ""));
    EXPECT_FALSE(empty.getLine(line, sizeof line));
    EXPECT_FALSE(empty.readFailed());
}

TEST(CfgFile, IncludeOfAFolderFails)
{
    TempDir dir;
    dir.write("sub/x.cfg", "x = 1\n");
    std::string path = dir.write("a.cfg", "a = 1\ninclude = sub\nb = 2\n");
    testing::internal::CaptureStderr();
    auto got = readAll(path);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("include: " + dir.path() + "/sub failed!"), std::string::npos);
    EXPECT_EQ(got, (std::vector<std::string>{"a = 1"}));
}

// Files people share must not reach devices, loop forever or pile up open streams.
TEST(CfgFile, HostileIncludesAreRefusedWithBothFilesNamed)
{
    TempDir dir;
    std::string self = dir.file("self.stn");
    dir.write("self.stn", "a = 1\ninclude = self.stn\nb = 2\n");
    std::string chain = dir.file("c0.cfg");
    // Writes c0 to c8, each with one line of its own and an include of the next, except c8, which
    // ends the chain.
    for (int i = 0; i < 9; ++i)
        dir.write("c" + std::to_string(i) + ".cfg",
                  "level" + std::to_string(i) + " = 1\n" + (i < 8 ? "include = c" + std::to_string(i + 1) + ".cfg\n" : ""));
    dir.write("outside/x.cfg", "x = 1\n");
    dir.write("top/escape.cfg", "a = 1\ninclude = ../outside/x.cfg\n");
    struct Case { std::string path; std::string text; std::string included; std::string reason; size_t lines; };
    // An empty text means that the file was already written above. lines counts what is read
    // before the refusal: the chain gives one line from each of c0 to c7, and c8 would be the
    // ninth open file. The message shows the escaping path as it was joined, with the ".." still
    // in it.
    const Case cases[] = {
        {dir.file("zero.stn"), "a = 1\ninclude = /dev/zero\nb = 2\n", "/dev/zero", "not a regular file", 1},
        {self, "", self, "already being read", 1},
        {chain, "", dir.file("c8.cfg"), "more than 8 files", 8},
        {dir.file("top/escape.cfg"), "", dir.file("top/../outside/x.cfg"), "outside", 1},
    };
    for (const Case& c : cases) {
        if (!c.text.empty())
            dir.write(std::filesystem::path(c.path).filename().string(), c.text);
        BtkCfgFile cfg(c.path);
        std::vector<std::string> got;
        char line[512];
        testing::internal::CaptureStderr();
        while (cfg.getLine(line, sizeof line))
            got.emplace_back(line);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got.size(), c.lines) << c.path;
        // The refusal has to be visible to the caller as a failure, because the loop above ends in
        // the same way as at a normal end of file.
        EXPECT_TRUE(cfg.readFailed()) << c.path;
        EXPECT_NE(err.find("include of " + c.included + " in "), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
    // Eight files in a chain still read whole.
    dir.write("c7.cfg", "level7 = 1\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(readAll(chain).size(), 8u);
    testing::internal::GetCapturedStderr();
}

// A long line is cut and skipped in chunks; a file that runs a few MB without a line end
// (a damaged download) is given up as failed. Neither costs more than the line buffer.
TEST(CfgFile, MegabyteLinesCostNoMoreThanTheLineSize)
{
    struct Case { size_t lineBytes; std::vector<std::string> expected; bool failed; };
    // 3 MiB is still skipped as an overlong line, and reading goes on with "b = 2"; 10 MiB is
    // given up, so only the first line arrives. Of the 4096 bytes one is the terminating zero and
    // "a = " takes four, which leaves 4091 x characters.
    const Case cases[] = {
        {3 << 20, {"first = 1", "a = " + std::string(4095 - 4, 'x'), "b = 2"}, false},
        {10 << 20, {"first = 1"}, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.write("long.stn", "first = 1\na = " + std::string(c.lineBytes, 'x') + "\nb = 2\n");
        BtkCfgFile cfg(path);
        char line[4096];
        std::vector<std::string> got;
        testing::internal::CaptureStderr();
        // Starts only after the test text is written and the file is open, so the megabytes built
        // by the test itself are not counted.
        LargestAllocation watch;
        while (cfg.getLine(line, sizeof line))
            got.emplace_back(line);
        // Stopped before the captured text is fetched, so that the strings made for the checks do
        // not count.
        const size_t largest = watch.stop();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.expected) << c.lineBytes;
        EXPECT_EQ(cfg.readFailed(), c.failed) << c.lineBytes;
        EXPECT_EQ(err.find("no line end") != std::string::npos, c.failed) << err;
        // The copies kept in got are counted too: the cut line needs about the size of the buffer,
        // and the 64 bytes leave room for overhead.
        EXPECT_LE(largest, sizeof line + 64);
    }
}
