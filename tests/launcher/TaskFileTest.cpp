/*
 * Checks how TaskFile turns tasks into text and back. Most tests build tasks with the helpers,
 * save them with TaskFile::write into a temporary folder, load them again with TaskFile::read and
 * compare ids, names and point values. Others hand the reader text written by hand, to fix its
 * defaults and what it drops. The last one makes a write fail half way and looks at what remains
 * on disk. Reader complaints about ids are looked for on stderr, failures to load or save in the
 * captured log.
 */
#include "launcher/setup/TaskFile.h"

#include "base/BtkRandom.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

// Only the name and the position are set; the zone, elevation and angles keep the VntTaskPoint
// defaults, which several expectations compare against.
VntTaskPoint point(const std::string& name, double lat, double lon)
{
    VntTaskPoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    return p;
}

// Sector angles are worked out here, so a task of several points carries the angles that follow
// from its legs. A test that wants another angle1 must set it after this call.
BtkRefPtr<Task> task(int id, std::vector<VntTaskPoint> points)
{
    BtkRefPtr<Task> t(new Task(points, id));
    t->calcSectorAngles();
    return t;
}

TEST(TaskFile, LayoutOfOneTask)
{
    VntTaskPoint p = point("Start", 59.91234567, 10.5);
    p.elevation = 123.5;
    p.oz = 2;
    p.radius = 1e-05;
    p.angle1 = 90;
    p.angle2 = 45;
    // Task 3 is built without the helper. With a single point the result would be the same, since
    // calcSectorAngles leaves the angle of a lone point alone.
    const std::string text = TaskFile::text({task(7, {}), BtkRefPtr<Task>(new Task({p}, 3))});
    EXPECT_EQ(text, "task {\n"
                    "   id = 3\n"
                    "\n"
                    "   turnpoint {\n"
                    "      name = Start\n"
                    "      lat  = 59.91234567\n"
                    "      lon  = 10.5\n"
                    "      elev = 123.5\n"
                    "      oz   = 2\n"
                    "      radius = 1e-05\n"
                    "      angle1 = 90\n"
                    "      angle2 = 45\n"
                    "   }\n"
                    "}\n\n")
        << "the empty task 7 is not written";
}

// Three points cover a start, a turn with its own zone and a finish; the second task covers the
// single point, whose angle cannot be derived from any leg.
TEST(TaskFile, RoundTripKeepsTasksNamesAndZones)
{
    TempDir dir;
    const std::string path = dir.file("tasks.dat");
    VntTaskPoint turn = point("Zürich Süd", 47.3, 8.6);
    turn.oz = 1;
    turn.radius = 3000;
    turn.angle2 = 45;
    turn.elevation = 412;
    std::vector<BtkRefPtr<Task>> tasks = {task(3, {point("Åre", 47, 8), turn, point("Göß", 47.1, 8.9)}),
                                          task(9, {point("Solo", 46, 7)})};
    tasks[1]->points[0].angle1 = 222; // one point: the file's angle stands
    ASSERT_TRUE(TaskFile::write(path, tasks));

    std::vector<BtkRefPtr<Task>> back;
    ASSERT_TRUE(TaskFile::read(path, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->id, 3);
    EXPECT_EQ(back[0]->getName(), QString::fromUtf8("Åre - Zürich Süd - Göß"));
    ASSERT_EQ(back[0]->points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const VntTaskPoint& a = tasks[0]->points[i];
        const VntTaskPoint& b = back[0]->points[i];
        EXPECT_EQ(b.name, a.name);
        // Positions and angle1 go through decimal text or trigonometry, so they get a small
        // tolerance. The plain values such as radius 3000 must come back exactly.
        EXPECT_NEAR(b.lat, a.lat, 1e-9);
        EXPECT_NEAR(b.lon, a.lon, 1e-9);
        EXPECT_EQ(b.oz, a.oz);
        EXPECT_DOUBLE_EQ(b.radius, a.radius);
        EXPECT_NEAR(b.angle1, a.angle1, 1e-6);
        EXPECT_DOUBLE_EQ(b.angle2, a.angle2);
        EXPECT_DOUBLE_EQ(b.elevation, a.elevation);
        // The written block has no key for autoOrient, so a point that was read is expected to
        // have it on.
        EXPECT_EQ(b.autoOrient, 1);
    }
    EXPECT_EQ(back[1]->id, 9);
    EXPECT_DOUBLE_EQ(back[1]->points[0].angle1, 222);
}

// Three blocks in one file: the first lacks an id, the second is complete although its brace
// stands on the next line, the third ends before its braces close. One bad block must not cost the
// others, and read still returns true.
TEST(TaskFile, ReadingDefaultsLatin1AndBrokenTasks)
{
    TempDir dir;
    dir.write("tasks.dat", "# my tasks\n"
                           "task {\n"
                           "   turnpoint {\n      name = lost\n   }\n"
                           "}\n"
                           "task\n{\n"
                           "   id = 5\n"
                           "   turnpoint {\n"
                           "      name = Caf\xe9 Flugplatz   # comment\n"
                           "      lat  = 46.5\n"
                           "      angle1 = 17\n"
                           "   }\n"
                           "   turnpoint {\n   }\n"
                           "}\n"
                           "task {\n   id = 6\n   turnpoint {\n      name = cut\n");
    std::vector<BtkRefPtr<Task>> tasks;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(TaskFile::read(dir.file("tasks.dat"), tasks));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: missing task id!\n"), std::string::npos);
    ASSERT_EQ(tasks.size(), 1u) << "no id, and cut off at the end: both dropped";
    EXPECT_EQ(tasks[0]->id, 5);
    ASSERT_EQ(tasks[0]->points.size(), 2u);
    // The lone byte E9 is not valid UTF-8, so it is taken as Latin-1 and becomes the two bytes C3
    // A9. The comment and the blanks before it are not part of the name.
    EXPECT_EQ(tasks[0]->points[0].name, "Caf\xc3\xa9 Flugplatz");
    // An empty turnpoint block still counts as a point. A position of -999 lies outside any real
    // latitude or longitude, so a point without coordinates can be told from one at 0, 0.
    const VntTaskPoint& d = tasks[0]->points[1];
    EXPECT_EQ(d.name, "");
    EXPECT_DOUBLE_EQ(d.lat, -999);
    EXPECT_DOUBLE_EQ(d.lon, -999);
    EXPECT_DOUBLE_EQ(d.elevation, 0);
    EXPECT_EQ(d.oz, 0);
    EXPECT_DOUBLE_EQ(d.radius, 500);
    EXPECT_DOUBLE_EQ(d.angle2, 180);
    EXPECT_DOUBLE_EQ(d.maxAltitude, 99999);
    EXPECT_EQ(d.index, -1);
}

// The list goes in with one task on purpose: read must empty it even when it fails, or the caller
// would go on with the tasks of another file.
TEST(TaskFile, MissingFileIsAnErrorWithAnEmptyList)
{
    TempDir dir;
    LogCapture log;
    std::vector<BtkRefPtr<Task>> tasks = {task(1, {point("A", 1, 1)})};
    EXPECT_FALSE(TaskFile::read(dir.file("none.dat"), tasks));
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(log.contains("Couldn't load situation file \"" + dir.file("none.dat") + "\"!"));
}

// The first name holds a closing brace, a line break and a second task header. Written as it
// stands it would end the block early and bring in id 99; the result must be one task with id 1
// and two points.
TEST(TaskFile, HostileNamesStayOneValue)
{
    TempDir dir;
    const std::string path = dir.file("tasks.dat");
    ASSERT_TRUE(TaskFile::write(path, {task(1, {point("A}\ntask {\n id = 99", 1, 2), point("B #x", 1.1, 2)})}));
    std::vector<BtkRefPtr<Task>> back;
    ASSERT_TRUE(TaskFile::read(path, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->id, 1);
    ASSERT_EQ(back[0]->points.size(), 2u);
    EXPECT_EQ(back[0]->points[0].name, "A}\ntask {\n id = 99");
    EXPECT_EQ(back[0]->points[1].name, "B #x");
}

// Whatever a user types as a point name reads back as it was saved: braces, "#", "%",
// control bytes, white space at the ends, and key words of the point block.
TEST(TaskFile, EveryTypedNameRoundTrips)
{
    // Ten names for the first ten rounds, one each as the first point. "%41" matters because a
    // reader that decodes percent escapes would turn it into "A" if the writer left the "%" alone.
    // An eleventh name needs the bound in the loop raised too.
    const char* fixed[] = {" lat 5", "a\tangle1\tb", "oz", "x radius y", "100%", "%41", "  ", "}{", "\r", "n\x7f"};
    // A fixed seed repeats the same names on each run, so a failing round can be reproduced.
    Btk::srand(7315);
    TempDir dir;
    const std::string path = dir.file("tasks.dat");
    for (int round = 0; round < 200; ++round) {
        std::vector<VntTaskPoint> points;
        const int count = 1 + Btk::rand() % 4;
        for (int i = 0; i < count; ++i) {
            std::string name;
            if (round < 10 && i == 0) {
                name = fixed[round];
            } else {
                // Lengths run from 0 to 39, so empty names occur as well.
                const int length = Btk::rand() % 40;
                // Bytes stay below 0x80, where each one is a complete UTF-8 character; a random
                // higher byte could be taken for Latin-1 and come back changed. Zero bytes are
                // included, which std::string can hold.
                for (int k = 0; k < length; ++k)
                    name += static_cast<char>(Btk::rand() % 0x80); // printable and control bytes
            }
            points.push_back(point(name, 47 + i * 0.1, 8));
        }
        const int id = Btk::rand();
        ASSERT_TRUE(TaskFile::write(path, {task(id, points)}));
        std::vector<BtkRefPtr<Task>> back;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(TaskFile::read(path, back));
        // The capture is ended and its text dropped; this test judges only the values read back.
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(back.size(), 1u) << TempDir::read(path);
        EXPECT_EQ(back[0]->id, id);
        ASSERT_EQ(back[0]->points.size(), points.size()) << TempDir::read(path);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(back[0]->points[i].name, points[i].name) << TempDir::read(path);
            EXPECT_DOUBLE_EQ(back[0]->points[i].lat, points[i].lat);
        }
    }
}

// The whole value has to be a number: "1x" is refused rather than read as 1. A plus sign and a
// trailing comment are accepted, and 0 is a real id, so it cannot double as the mark for a missing
// one.
TEST(TaskFile, AnIdThatIsNoNumberIsAMissingId)
{
    TempDir dir;
    struct Case { const char* id; bool kept; int expected; };
    const Case cases[] = {{"int1", false, 0}, {"1x", false, 0}, {"", false, 0}, {"+12", true, 12}, {"5 # old", true, 5}, {"0", true, 0}};
    for (const Case& c : cases) {
        const std::string path = dir.write("tasks.dat", std::string("task {\n   id = ") + c.id +
                                                            "\n   turnpoint {\n      name = A\n      lat = 1\n   }\n}\n");
        std::vector<BtkRefPtr<Task>> back;
        LogCapture log;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(TaskFile::read(path, back));
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(back.size(), c.kept ? 1u : 0u) << c.id;
        if (c.kept)
            EXPECT_EQ(back[0]->id, c.expected) << c.id;
        else
            EXPECT_NE(err.find("Error: missing task id!"), std::string::npos) << c.id;
    }
}

// A file size limit makes the write fail after the file has been opened, much as a full disk
// would. The old file must then still hold its former bytes.
TEST(TaskFile, FailedWriteKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("tasks.dat");
    ASSERT_TRUE(TaskFile::write(path, {task(1, {point("Old", 1, 2)})}));
    const std::string before = TempDir::read(path);

    std::vector<BtkRefPtr<Task>> many;
    for (int i = 0; i < 50; ++i)
        many.push_back(task(i + 1, {point("New point with a long name", 1, 2), point("Another", 1.5, 2)}));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write call fail with an error that TaskFile can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    struct rlimit small = saved;
    small.rlim_cur = 2000; // bytes: the new text is far longer
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    LogCapture log;
    const bool written = TaskFile::write(path, many);
    // The limit holds for the whole process, so it is lifted straight after the write, before any
    // expectation can fail and print to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_TRUE(log.contains("Failed to open task file: " + path));
    EXPECT_EQ(TempDir::read(path), before);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

} // namespace
