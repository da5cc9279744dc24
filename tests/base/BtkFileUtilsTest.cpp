#include "base/BtkFileUtils.h"

#include "support/BtkLogCapture.h"
#include "support/LargestAllocation.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(FileUtils, CopyFileCopiesAndRefusesTheSamePath)
{
    TempDir dir;
    std::string src = dir.write("a.stn", std::string("bytes\0with zero", 15));
    EXPECT_TRUE(Btk::copyFile(src, dir.file("b.stn")));
    EXPECT_EQ(TempDir::read(dir.file("b.stn")), TempDir::read(src));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(Btk::copyFile(src, src));
    EXPECT_FALSE(Btk::copyFile(dir.file("missing"), dir.file("c")));
    EXPECT_FALSE(Btk::copyFile(src, dir.file("no/such/dir/c")));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("src file and dest file are the same"), std::string::npos);
    EXPECT_NE(err.find("couldn't open source file"), std::string::npos);
    EXPECT_NE(err.find("couldn't open destination file"), std::string::npos);
    EXPECT_EQ(TempDir::read(src).size(), 15u);
}

TEST(FileUtils, ListDirectoryAppendsMatchesCaseInsensitive)
{
    TempDir dir;
    dir.write("shot001.jpg", "");
    dir.write("myShot.png", "");
    dir.write("other.txt", "");
    std::vector<std::string> names = {"kept"};
    EXPECT_EQ(Btk::listDirectory(dir.path(), "shot", names), 3);
    EXPECT_EQ(names[0], "kept");
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names[1], "myShot.png");
    EXPECT_EQ(names[2], "shot001.jpg");

    std::vector<std::string> all;
    EXPECT_EQ(Btk::listDirectory(dir.path(), "", all), 5); // "." and ".." too
    std::vector<std::string> none;
    EXPECT_EQ(Btk::listDirectory(dir.path(), "zzz", none), -1);
    EXPECT_EQ(Btk::listDirectory(dir.file("missing"), "", none), -1);
    EXPECT_TRUE(none.empty());
}

TEST(FileUtils, WriteFileAtomicReplacesWholeAndLeavesNoTemporary)
{
    TempDir dir;
    std::string path = dir.write("logbook.dat", "old contents");
    ASSERT_TRUE(Btk::writeFileAtomic(path, "new"));
    EXPECT_EQ(TempDir::read(path), "new");
    std::vector<std::string> names;
    EXPECT_EQ(Btk::listDirectory(dir.path(), "logbook", names), 1);
    // A folder that cannot be written keeps the old file and reports failure.
    EXPECT_FALSE(Btk::writeFileAtomic(dir.file("missing/x.dat"), "data"));
}

// A writer killed before its rename leaves "<name>.tmp<pid>"; the next write of that file
// removes those of processes that are gone, and the user's mode of the file stays.
TEST(FileUtils, WriteFileAtomicRemovesStaleTemporariesAndKeepsTheMode)
{
    TempDir dir;
    std::string path = dir.write("options.dat", "old");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    const std::string gone = "options.dat.tmp" + std::to_string(4194304 + 1); // above any pid_max
    const std::string live = "options.dat.tmp" + std::to_string(getppid());
    const char* kept[] = {"options.dat.tmpx", "other.dat.tmp1", "options.dat.tmp"};
    dir.write(gone, std::string(1000, 'x'));
    dir.write(live, "a writer at work");
    for (const char* name : kept)
        dir.write(name, "not ours");
    ASSERT_TRUE(Btk::writeFileAtomic(path, "new"));
    EXPECT_EQ(TempDir::read(path), "new");
    EXPECT_FALSE(std::filesystem::exists(dir.file(gone)));
    EXPECT_TRUE(std::filesystem::exists(dir.file(live)));
    for (const char* name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A new file gets the usual mode; the copy through the writer is whole.
    std::string copy = dir.file("lastflight.stn");
    ASSERT_TRUE(Btk::copyFileAtomic(path, copy));
    EXPECT_EQ(TempDir::read(copy), "new");
    EXPECT_FALSE(Btk::copyFileAtomic(copy, copy));
}

TEST(FileUtils, MakeFolderMakesParentsAndNamesWhatIsInTheWay)
{
    TempDir dir;
    BtkLogCapture log;
    EXPECT_TRUE(Btk::makeFolder(dir.file("a/b/log")));
    EXPECT_TRUE(Btk::makeFolder(dir.file("a/b/log"))); // already there
    struct stat info{};
    EXPECT_EQ(stat(dir.file("a/b/log").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    const std::string blocked = dir.write("file", "x") + "/log";
    EXPECT_FALSE(Btk::makeFolder(blocked));
    EXPECT_TRUE(log.contains("Cannot create folder " + blocked)) << log.text();
}

TEST(FileUtils, OutsideNamesAreReducedAndConfined)
{
    struct NameCase { const char* in; const char* out; };
    const NameCase names[] = {{"D-1234", "D-1234"}, {"../../etc/passwd", "_._.._etc_passwd"},
                              {"a b/c", "a_b_c"},     {"", "_"}, {".hidden", "_hidden"}};
    for (const NameCase& c : names)
        EXPECT_EQ(Btk::safeFileName(c.in), c.out) << c.in;

    struct PathCase { const char* name; bool ok; const char* path; };
    const PathCase paths[] = {{"models/hangar.gng", true, "/data/models/hangar.gng"},
                              {"tex\\a.dds", true, "/data/tex/a.dds"},
                              {"../secret", false, ""},
                              {"a/../../b", false, ""},
                              {"/etc/passwd", false, ""},
                              {"C:\\x", false, ""},
                              {"a/...b", true, "/data/a/...b"},
                              {"", false, ""}};
    for (const PathCase& c : paths) {
        std::string out;
        EXPECT_EQ(Btk::confinedPath("/data", c.name, out), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(out, c.path);
        }
    }
}

TEST(FileUtils, ReadBytesCountsWholeItems)
{
    TempDir dir;
    std::string path = dir.write("b.bin", "0123456789");
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[16];
    EXPECT_EQ(Btk::readBytes(buffer, 4, 3, file), 2u); // 8 of 10 bytes make two whole items
    fclose(file);
}

// A FIFO would block an open for ever and a device would never end: both are refused
// before anything is read, in each of the three forms, and the reason is logged.
TEST(FileUtils, OnlyARegularFileOpensForReading)
{
    alarm(20); // a regression blocks in open: end the program rather than hang the suite
    TempDir dir;
    BtkLogCapture log;
    const std::string plain = dir.write("plain.dat", "x = 1\n");
    const std::string elsewhere = dir.write("elsewhere/real.dat", "y = 2\n");
    fs::create_symlink(elsewhere, dir.file("link.dat"));
    fs::create_symlink("/dev/zero", dir.file("zero.dat"));
    ASSERT_EQ(mkfifo(dir.file("fifo.dat").c_str(), 0600), 0);
    fs::create_directory(dir.file("folder.dat"));
    struct Case { std::string name; bool opens; const char* reason; };
    const Case cases[] = {
        {"plain.dat", true, ""},
        {"link.dat", true, ""}, // a link may lead anywhere the user could put the file
        {"zero.dat", false, "a device"},
        {"fifo.dat", false, "a FIFO"},
        {"folder.dat", false, "a folder"},
        {"missing.dat", false, "No such file"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        std::string why;
        int fd = Btk::openRegularFile(path, &why);
        EXPECT_EQ(fd >= 0, c.opens) << c.name;
        if (fd >= 0)
            close(fd);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        FILE* file = Btk::fopenRegularFile(path);
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        if (file)
            fclose(file);
        std::ifstream stream;
        EXPECT_EQ(Btk::openRegularFile(stream, path), c.opens) << c.name;
        EXPECT_EQ(stream.fail(), !c.opens) << c.name;
        std::string first;
        EXPECT_EQ(bool(std::getline(stream, first)), c.opens) << c.name;
        EXPECT_EQ(Btk::isRegularFile(path), c.opens) << c.name;
        // Refusals of what is there are logged; a missing file is the caller's to report.
        const bool refusedThere = !c.opens && c.name != "missing.dat";
        EXPECT_EQ(log.contains("Refused to read " + path), refusedThere) << c.name;
    }
    alarm(0);
}

TEST(FileUtils, ReadFileKeepsAtMostItsBound)
{
    TempDir dir;
    BtkLogCapture log;
    const std::string path = dir.write("help.txt", std::string(1000, 'h'));
    std::string contents = "old";
    EXPECT_TRUE(Btk::readFile(path, contents, 1000));
    EXPECT_EQ(contents.size(), 1000u);
    EXPECT_FALSE(Btk::readFile(path, contents, 999));
    EXPECT_TRUE(log.contains("larger than 999 bytes")) << log.text();
    // Each failure says so once: a refusal by its reason, a missing file by its error.
    struct Case { std::string path; const char* line; };
    const Case cases[] = {
        {"/dev/zero", "Refused to read /dev/zero: a device"},
        {dir.file("missing.txt"), "Cannot open "},
    };
    for (const Case& c : cases) {
        BtkLogCapture failures;
        EXPECT_FALSE(Btk::readFile(c.path, contents)) << c.path;
        const std::string text = failures.text();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    }
}

// A user file kept as a link into a synced folder stays a link: the file it names is
// rewritten, and the temporary lies beside that file, not beside the link.
TEST(FileUtils, WriteFileAtomicThroughALinkKeepsTheLink)
{
    TempDir dir;
    const std::string real = dir.write("synced/logbook.dat", "old");
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    fs::create_directory(dir.file("user"));
    struct Case { std::string link; std::string target; };
    const Case cases[] = {
        {"user/logbook.dat", real},                  // absolute
        {"user/options.dat", "../synced/options.dat"}, // relative to the link's folder, not there yet
        {"user/tasks.dat", "chain.dat"},               // a link to a link
    };
    fs::create_symlink("../synced/tasks.dat", dir.file("user/chain.dat"));
    for (const Case& c : cases) {
        fs::create_symlink(c.target, dir.file(c.link));
        ASSERT_TRUE(Btk::writeFileAtomic(dir.file(c.link), "new " + c.link)) << c.link;
        EXPECT_TRUE(fs::is_symlink(dir.file(c.link))) << c.link;
        EXPECT_EQ(TempDir::read(dir.file(c.link)), "new " + c.link);
    }
    EXPECT_EQ(TempDir::read(real), "new user/logbook.dat");
    EXPECT_EQ(TempDir::read(dir.file("synced/options.dat")), "new user/options.dat");
    EXPECT_EQ(TempDir::read(dir.file("synced/tasks.dat")), "new user/tasks.dat");
    struct stat st{};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The copy writes through a link the same way.
    fs::create_symlink("../synced/lastflight.stn", dir.file("user/lastflight.stn"));
    ASSERT_TRUE(Btk::copyFileAtomic(real, dir.file("user/lastflight.stn")));
    EXPECT_TRUE(fs::is_symlink(dir.file("user/lastflight.stn")));
    EXPECT_EQ(TempDir::read(dir.file("synced/lastflight.stn")), "new user/logbook.dat");
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.file("user")))
        entries += entry.is_symlink() ? 1 : 100; // no temporary left beside the links
    EXPECT_EQ(entries, 5u);

    BtkLogCapture log;
    fs::create_symlink("loop.dat", dir.file("user/loop.dat"));
    EXPECT_FALSE(Btk::writeFileAtomic(dir.file("user/loop.dat"), "x"));
    EXPECT_TRUE(log.contains("too many links")) << log.text();
}

// The situation copied to lastflight.stn at every start is streamed, not held whole.
TEST(FileUtils, CopyFileAtomicStreamsALargeFile)
{
    TempDir dir;
    const std::string source = dir.write("big.stn", "# start\n");
    ASSERT_EQ(truncate(source.c_str(), 16 << 20), 0); // sparse: costs no disk
    const std::string copy = dir.file("lastflight.stn");
    LargestAllocation watch;
    const bool copied = Btk::copyFileAtomic(source, copy);
    const size_t largest = watch.stop();
    ASSERT_TRUE(copied);
    EXPECT_EQ(fs::file_size(copy), size_t(16) << 20);
    EXPECT_EQ(TempDir::read(copy).substr(0, 8), "# start\n");
    EXPECT_LT(largest, size_t(1) << 20);

    BtkLogCapture log;
    EXPECT_FALSE(Btk::copyFileAtomic("/dev/zero", copy));
    EXPECT_EQ(fs::file_size(copy), size_t(16) << 20); // the old copy stays
}

// A link inside a confined folder may not lead out of it; the folder itself may be a link
// (a scenery kept on another disk), and links within it stay allowed.
TEST(FileUtils, ConfinementHoldsOnTheResolvedPath)
{
    TempDir dir;
    BtkLogCapture log;
    dir.write("outside/secret.dat", "s");
    dir.write("disk/glider/aircraft.cfg", "a");
    dir.write("disk/glider/sub/mass.dat", "m");
    fs::create_directory(dir.file("data"));
    fs::create_symlink(dir.file("disk/glider"), dir.file("data/glider"));
    fs::create_symlink(dir.file("outside/secret.dat"), dir.file("disk/glider/mass.dat"));
    fs::create_symlink(dir.file("outside"), dir.file("disk/glider/out"));
    fs::create_symlink("sub/mass.dat", dir.file("disk/glider/inner.dat"));
    struct Case { const char* name; bool ok; };
    const Case cases[] = {
        {"aircraft.cfg", true}, {"inner.dat", true}, {"sub/mass.dat", true}, {"not-there.dat", true},
        {"mass.dat", false},    {"out/secret.dat", false}, {"out/not-there.dat", false},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(Btk::confinedPath(dir.file("data/glider"), c.name, path), c.ok) << c.name;
    }
    EXPECT_TRUE(log.contains("leads to " + dir.file("outside/secret.dat"))) << log.text();
}
