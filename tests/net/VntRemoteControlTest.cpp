/*
 * Tests a listener that takes bytes from UDP or TCP on its own thread, cuts them into lines and
 * queues them for another thread to pop or run as commands. Tests of the line cutting feed
 * addBytes directly and need no socket; the others start a listener on port 0, wait until
 * boundPort is set and then send over loopback. Since lines arrive at no fixed moment, these tests
 * wait for an expected count or log line before draining the queue.
 */
#include "net/links/VntRemoteControl.h"

#include "support/LogCapture.h"
#include "UdpTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Polls a condition for at most two seconds.
template <typename Condition>
bool eventually(Condition condition)
{
    // Polling ends early on success, so the full two seconds are spent only on failure.
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // One more look, for a condition that became true during the last sleep.
    return condition();
}

// Takes only what is queued at the moment, so callers with a live listener first wait for the
// expected count.
std::vector<std::string> drain(VntRemoteControl& remote)
{
    std::vector<std::string> lines;
    while (remote.pendingLines() > 0)
        lines.push_back(remote.popLine());
    return lines;
}

// A listener on a port the system picks, started and bound.
struct Started
{
    // The wait's result goes into a member because gtest's ASSERT macros cannot be used in a
    // constructor; each test asserts on bound itself.
    explicit Started(int mode) : remote(mode, 0)
    {
        remote.start();
        bound = eventually([&] { return remote.boundPort() != 0; });
    }
    VntRemoteControl remote;
    bool bound = false;
};

// Returns a connected socket that the caller must close, or -1, in which case the socket is
// already closed.
int tcpConnect(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// ASSERT needs a void function and leaves only this helper when it fails; the calling test carries
// on.
void tcpSend(int fd, const std::string& bytes) { ASSERT_EQ(send(fd, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size()); }

} // namespace

// All upper or all lower case selects TCP. Mixed case, a trailing space or any other text gives 0,
// which is UDP.
TEST(RemoteControl, ModeTextSelectsTcpOnlyInOneCase)
{
    struct Case { const char* text; int mode; };
    for (const Case& c : {Case{"TCP", 1}, Case{"tcp", 1}, Case{"Tcp", 0}, Case{"tCP", 0}, Case{"UDP", 0},
                          Case{"", 0}, Case{"TCP ", 0}})
        EXPECT_EQ(VntRemoteControl::modeOf(c.text), c.mode) << '"' << c.text << '"';
}

// A partial line is kept between chunks, so where the input is split makes no difference: "THR 0."
// and "5\n" give one line. A carriage return stays in the line, and a lone newline is a line of
// its own.
TEST(RemoteControl, CutsBytesIntoLinesKeepingTheirEnds)
{
    struct Case { std::vector<std::string> chunks; std::vector<std::string> lines; };
    const Case cases[] = {
        {{"THR 0.5\nHUD 2\n"}, {"THR 0.5\n", "HUD 2\n"}},
        {{"THR 0.", "5\n"}, {"THR 0.5\n"}},
        {{"TSK 1\r\n"}, {"TSK 1\r\n"}},
        {{"HUD 1\nHU"}, {"HUD 1\n"}}, // the rest waits for its newline
        {{"\n"}, {"\n"}},
    };
    for (const Case& c : cases) {
        VntRemoteControl remote(0, 0);
        for (const std::string& chunk : c.chunks)
            for (char byte : chunk)
                remote.addBytes(byte);
        EXPECT_EQ(drain(remote), c.lines) << c.chunks.front();
    }
}

TEST(RemoteControl, OverlongLineIsDroppedWithOneWarning)
{
    LogCapture log;
    VntRemoteControl remote(0, 0);
    // Three times the limit, to show that one overlong line warns once and not each time another
    // limit's worth of bytes has come in. Dropping ends at the newline, so the next line is whole.
    const std::string huge(3 * VntRemoteControl::maximumLine, 'x');
    for (char byte : huge + "\nHUD 2\n")
        remote.addBytes(byte);
    EXPECT_EQ(drain(remote), std::vector<std::string>{"HUD 2\n"});
    EXPECT_EQ(log.count("line longer than"), 1);
    // a line just under the limit still passes
    const std::string longest(VntRemoteControl::maximumLine - 1, 'y');
    for (char byte : longest + "\n")
        remote.addBytes(byte);
    EXPECT_EQ(drain(remote), std::vector<std::string>{longest + "\n"});
}

// An empty string can only mean that nothing was queued, because queued lines keep their newline.
TEST(RemoteControl, PopOnEmptyQueueGivesEmptyLine)
{
    VntRemoteControl remote(0, 0);
    EXPECT_EQ(remote.pendingLines(), 0);
    EXPECT_EQ(remote.popLine(), "");
}

TEST(RemoteControl, UdpDatagramsQueueTheirLines)
{
    Started s(0);
    ASSERT_TRUE(s.bound);
    const int port = s.remote.boundPort();
    ASSERT_TRUE(sendUdp(port, "THR 0.5\nHUD 2\n"));
    ASSERT_TRUE(eventually([&] { return s.remote.pendingLines() == 2; }));
    EXPECT_EQ(drain(s.remote), (std::vector<std::string>{"THR 0.5\n", "HUD 2\n"}));
    // Datagram borders do not end a line: the two parts are joined, just as one datagram above
    // held two lines.
    ASSERT_TRUE(sendUdp(port, "TSK"));
    ASSERT_TRUE(sendUdp(port, " 1\r\n"));
    ASSERT_TRUE(eventually([&] { return s.remote.pendingLines() == 1; }));
    EXPECT_EQ(drain(s.remote), std::vector<std::string>{"TSK 1\r\n"});
}

TEST(RemoteControl, ListensOnLoopbackUnlessToldOtherwise)
{
    LogCapture log;
    {
        Started s(0);
        ASSERT_TRUE(s.bound);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // Asks the system for the address actually bound instead of relying on what the object
        // reports.
        ASSERT_EQ(getsockname(s.remote.socketFd(), reinterpret_cast<sockaddr*>(&address), &length), 0);
        EXPECT_EQ(ntohl(address.sin_addr.s_addr), INADDR_LOOPBACK);
    }
    EXPECT_FALSE(log.contains("any sender there controls"));
    VntRemoteControl remote(0, 0);
    // Only numeric addresses are accepted, so even "localhost" is refused. The address is set
    // before start, ahead of the bind.
    EXPECT_FALSE(remote.setAddress("not an address"));
    EXPECT_FALSE(remote.setAddress("localhost"));
    ASSERT_TRUE(remote.setAddress("0.0.0.0"));
    remote.start();
    ASSERT_TRUE(eventually([&] { return remote.boundPort() != 0; }));
    remote.shutdown();
    // The log line shows the port that was asked for, 0, not the one the system picked.
    EXPECT_TRUE(log.contains("VntRemoteControl: listening on 0.0.0.0:0, any sender there controls the simulator"));
}

TEST(RemoteControl, TcpClientLinesAndTheNextClientAfterOneLeaves)
{
    LogCapture log;
    Started s(1);
    ASSERT_TRUE(s.bound);
    const int port = s.remote.boundPort();
    int first = tcpConnect(port);
    ASSERT_GE(first, 0);
    tcpSend(first, "THR 0.");
    std::this_thread::sleep_for(50ms); // two reads on the listener's side
    tcpSend(first, "5\nHUD 2\nunfinished");
    ASSERT_TRUE(eventually([&] { return s.remote.pendingLines() == 2; }));
    close(first);
    // The second client connects only after the listener has noticed the first one leaving, by
    // which time "unfinished" must not be left over for the next client.
    ASSERT_TRUE(eventually([&] { return log.contains("VntRemoteControl: lost connection"); }));
    int second = tcpConnect(port);
    ASSERT_GE(second, 0);
    tcpSend(second, "TSK 0\n");
    // Three, because the first client's two lines have not been drained yet.
    ASSERT_TRUE(eventually([&] { return s.remote.pendingLines() == 3; }));
    close(second);
    // the first client's unfinished line does not run into the second's
    EXPECT_EQ(drain(s.remote), (std::vector<std::string>{"THR 0.5\n", "HUD 2\n", "TSK 0\n"}));
}

TEST(RemoteControl, StopEndsAnIdleListenerInBoundedTime)
{
    for (int mode : {0, 1}) {
        Started s(mode);
        ASSERT_TRUE(s.bound);
        // Run on another thread so that a shutdown that is too slow fails the check after five
        // seconds. The wait below still blocks until it returns, since the lambda uses s by
        // reference.
        auto done = std::async(std::launch::async, [&] { s.remote.shutdown(); });
        EXPECT_EQ(done.wait_for(5s), std::future_status::ready) << "mode " << mode;
        done.wait();
        EXPECT_EQ(s.remote.socketFd(), -1);
    }
}

TEST(RemoteControl, TakenPortLogsOnceAndEnds)
{
    struct Case { int mode; int type; const char* line; };
    for (const Case& c : {Case{0, SOCK_DGRAM, "VntRemoteControl::openUDP: bind() failed"},
                          Case{1, SOCK_STREAM, "VntRemoteControl: bind() failed"}}) {
        LogCapture log;
        // The holder takes a free port and keeps it until the end of the case, so the listener's
        // own bind to the same port must fail.
        int holder = socket(AF_INET, c.type, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (c.type == SOCK_STREAM)
            listen(holder, 1);
        // Passed in as the size of the buffer; getsockname writes the real length back.
        socklen_t length = sizeof address;
        getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
        VntRemoteControl remote(c.mode, ntohs(address.sin_port));
        remote.start();
        // Joins without asking for a stop: after a failed bind the thread must finish on its own,
        // having logged the error once and left no socket open.
        auto done = std::async(std::launch::async, [&] { remote.join(); }); // ends by itself
        EXPECT_EQ(done.wait_for(5s), std::future_status::ready);
        done.wait();
        EXPECT_EQ(log.count(c.line), 1);
        EXPECT_EQ(remote.socketFd(), -1);
        close(holder);
    }
}

TEST(RemoteControl, NoThreadWithoutStart)
{
    VntRemoteControl remote(0, 0);
    EXPECT_FALSE(remote.isStarted());
    EXPECT_EQ(remote.socketFd(), -1);
    remote.shutdown(); // harmless without a thread
}

TEST(RemoteControl, QueuedLinesGoToTheCommandInOrderOnlyWhileListening)
{
    std::vector<std::string> commands;
    auto command = [&](const std::string& line) { commands.push_back(line); };
    {
        // never started: no socket, so nothing is asked for even with lines queued
        VntRemoteControl idle(0, 0);
        for (char byte : std::string("THR 0.5\n"))
            idle.addBytes(byte);
        // The return value is the number of lines handed to the command. Without an open socket it
        // is 0 and the queue is left alone.
        EXPECT_EQ(idle.runPendingLines(command), 0);
        EXPECT_TRUE(commands.empty());
    }
    Started s(0);
    ASSERT_TRUE(s.bound);
    ASSERT_TRUE(sendUdp(s.remote.boundPort(), "THR 0.5\nHUD 2\n"));
    ASSERT_TRUE(sendUdp(s.remote.boundPort(), "TSK 1\r\n"));
    ASSERT_TRUE(eventually([&] { return s.remote.pendingLines() == 3; }));
    // a command may itself ask for the queue (the interpreter runs on the frame thread)
    auto reentrant = [&](const std::string& line) {
        commands.push_back(line);
        s.remote.pendingLines();
    };
    EXPECT_EQ(s.remote.runPendingLines(reentrant), 3);
    EXPECT_EQ(commands, (std::vector<std::string>{"THR 0.5\n", "HUD 2\n", "TSK 1\r\n"}));
    // The first run emptied the queue, so no line is handed out a second time.
    EXPECT_EQ(s.remote.runPendingLines(command), 0);
}

TEST(RemoteControl, FrameThreadDrainsWhileTheListenerReceives)
{
    // the listener thread queues while the frame thread takes lines: every line arrives once
    Started s(0);
    ASSERT_TRUE(s.bound);
    const int port = s.remote.boundPort();
    std::vector<std::string> commands;
    std::thread sender([port] {
        // Each line carries its number, so a loss, a repeat or a change of order shows in the
        // comparison at the end.
        for (int i = 0; i < 200; ++i)
            sendUdp(port, "HUD " + std::to_string(i) + "\n");
    });
    // At most 400 rounds with 5 ms sleeps, at least two seconds in all, so a lost datagram ends in
    // a failed count rather than an endless loop.
    for (int round = 0; round < 400 && commands.size() < 200; ++round) {
        s.remote.runPendingLines([&](const std::string& line) { commands.push_back(line); });
        std::this_thread::sleep_for(5ms);
    }
    // Must come before the ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable terminates the program.
    sender.join();
    ASSERT_EQ(commands.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(commands[i], "HUD " + std::to_string(i) + "\n");
}
