// The files a resume and the launcher read back ("lastflight.stn", "options.dat") are
// written through the atomic writer: a writer killed at any moment leaves the earlier
// file whole, and the next write leaves no temporary file behind.
#include "base/BtkFileUtils.h"
#include "base/BtkRandom.h"
#include "navdata/VntOptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Two situations of a few hundred kilobytes, so that a kill often lands inside a write.
std::string situationText(char fill)
{
    std::string text = "aircraft_id = vt-trainer\nterrain_id = demo\n";
    for (int i = 0; i < 4000; ++i)
        text += "# " + std::string(60, fill) + "\n";
    return text;
}

VntOptions optionsWith(const std::string& pilot)
{
    VntOptions options;
    options.scenery_path = pilot + std::string(3000, 'p');
    return options;
}

// The child writes both files over and over, alternating two versions of each, until killed.
[[noreturn]] void writeForever(const TempDir& dir, int ready)
{
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2); // the options writer names its file on standard error
    const VntOptions versions[] = {optionsWith("A"), optionsWith("B")};
    const char* sources[] = {"a.stn", "b.stn"};
    for (unsigned i = 0;; ++i) {
        Btk::copyFileAtomic(dir.file(sources[i % 2]), dir.file("lastflight.stn"));
        versions[i % 2].write(dir.file("options.dat"));
        if (i == 0 && write(ready, "x", 1) != 1)
            _exit(1);
    }
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, timeoutMs) == 1;
}

std::vector<std::string> temporaries(const TempDir& dir)
{
    std::vector<std::string> names;
    Btk::listDirectory(dir.path(), ".tmp", names);
    return names;
}

} // namespace

TEST(UserFiles, KilledWriterLeavesTheEarlierFileWholeAndNoTemporaryAfterTheNextWrite)
{
    TempDir dir;
    const std::string stations[] = {dir.write("a.stn", situationText('a')), dir.write("b.stn", situationText('b'))};
    const std::string situations[] = {TempDir::read(stations[0]), TempDir::read(stations[1])};
    const std::string options[] = {optionsWith("A").toText(), optionsWith("B").toText()};
    ASSERT_TRUE(Btk::copyFileAtomic(stations[0], dir.file("lastflight.stn")));
    ASSERT_TRUE(optionsWith("A").write(dir.file("options.dat")));
    Btk::srand(73);
    int leftBehind = 0;
    for (int run = 0; run < 100; ++run) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            writeForever(dir, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        EXPECT_TRUE(waitReadable(pipeEnds[0], 20000)) << "the writer did not start";
        close(pipeEnds[0]);
        usleep(static_cast<useconds_t>(Btk::rand() % 20000)); // the random moment of the kill
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string situation = TempDir::read(dir.file("lastflight.stn"));
        EXPECT_TRUE(situation == situations[0] || situation == situations[1])
            << "run " << run << ": torn lastflight.stn of " << situation.size() << " bytes";
        const std::string written = TempDir::read(dir.file("options.dat"));
        EXPECT_TRUE(written == options[0] || written == options[1])
            << "run " << run << ": torn options.dat of " << written.size() << " bytes";
        leftBehind += temporaries(dir).empty() ? 0 : 1;

        ASSERT_TRUE(Btk::copyFileAtomic(stations[run % 2], dir.file("lastflight.stn")));
        ASSERT_TRUE(optionsWith("A").write(dir.file("options.dat")));
        EXPECT_EQ(temporaries(dir), std::vector<std::string>()) << "run " << run;
    }
    RecordProperty("killsThatLeftATemporary", leftBehind);
}
