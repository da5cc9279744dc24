// The server's console: traces go to a pipe the test reads (or does not read); nothing may
// wait for the reader, and what a peer repeats is summarised.
#include "server/VntSrvConsole.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// A pipe closed with its scope. Only the read end is non-blocking, so readAll() can take what has
// arrived and return; the write end keeps the default mode.
struct Pipe
{
    Pipe()
    {
        EXPECT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    std::string readAll() const
    {
        std::string text;
        char chunk[8192];
        // An empty pipe makes the non-blocking read return -1, which ends the loop just as end of
        // file (0) would.
        for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
            text.append(chunk, size_t(n));
        return text;
    }
    int fds[2] = {-1, -1};
};

int countOf(const std::string& text, const std::string& word)
{
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(VntSrvConsole, ReaderThatNeverReadsHoldsUpNothingAndLearnsWhatItMissed)
{
    Pipe out;
    // Both console streams get the same write end, so OUT and ERR arrive in one pipe.
    VntSrvConsole console(out.fds[1], out.fds[1]);
    const std::string line = std::string(99, 'x') + "\n";
    const int lines = 10000; // 1 MB: far more than the pipe and the buffer hold
    for (int i = 0; i < lines; ++i)
        console.write(VntSrvConsole::ERR, line);
    EXPECT_LE(console.pendingBytes(VntSrvConsole::ERR), VntSrvConsole::maxPendingBytes);

    std::string seen;
    // Reading makes room in the pipe and flush() moves more of the backlog into it, so it takes
    // repeated rounds to drain both.
    for (int round = 0; round < 100; ++round) { // the reader catches up at last
        seen += out.readAll();
        console.flush(0);
    }
    seen += out.readAll();
    const size_t note = seen.find("(console: ");
    ASSERT_NE(note, std::string::npos);
    // The ten characters of "(console: " are skipped; stoi then reads the count and stops at the
    // first non-digit.
    const int leftOut = std::stoi(seen.substr(note + 10));
    // Each line is either read whole or counted in the note, so the two add up to the 10000
    // written.
    EXPECT_EQ(countOf(seen, line) + leftOut, lines);
    EXPECT_GT(leftOut, 0);
    EXPECT_EQ(seen.compare(seen.size() - 1, 1, "\n"), 0) << "whole lines only";
}

TEST(VntSrvConsole, TracesOneSourceRepeatsAreSummarisedOncePerSecond)
{
    Pipe out;
    VntSrvConsole console(out.fds[1], out.fds[1]);
    int flood = 0, other = 0;
    // The times run from 0 to 495 ms, so all 100 traces fall within one second.
    for (int i = 0; i < 100; ++i)
        console.trace(VntSrvConsole::OUT, &flood, "LOGIN", "10.0.0.9:7", "LOGIN: flood\n", i * 5.0);
    console.trace(VntSrvConsole::OUT, &other, "LOGIN", "10.0.0.2:7", "LOGIN: other\n", 10);
    console.trace(VntSrvConsole::OUT, &flood, "CONNECT", "10.0.0.9:7", "CONNECT: flood\n", 20);
    std::string seen = out.readAll();
    EXPECT_EQ(countOf(seen, "LOGIN: flood\n"), VntSrvConsole::tracesPerSecond);
    EXPECT_EQ(countOf(seen, "LOGIN: other\n"), 1);
    EXPECT_EQ(countOf(seen, "CONNECT: flood\n"), 1) << "each kind on its own";
    EXPECT_EQ(countOf(seen, "more from"), 0) << "not before the second is over";

    console.flush(1000);
    seen = out.readAll();
    // 100 traces were made and 3 shown, which leaves 97 for the summary.
    EXPECT_NE(seen.find("LOGIN: 97 more from 10.0.0.9:7 within a second, not shown\n"), std::string::npos);
    EXPECT_EQ(countOf(seen, "more from"), 1);

    // The exact comparison below also proves that no second summary comes with the trace.
    console.trace(VntSrvConsole::OUT, &flood, "LOGIN", "10.0.0.9:7", "LOGIN: flood\n", 1500);
    EXPECT_EQ(out.readAll(), "LOGIN: flood\n") << "a new second";
}
