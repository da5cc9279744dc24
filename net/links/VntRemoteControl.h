// Listens for text command lines from another program, over TCP (one client at a time) or
// UDP datagrams, and queues each line, newline included, for the flight screen to run
// after its step. Binds to 127.0.0.1 unless another address is set: whoever can reach the
// port steers the simulator as the player does.
#pragma once

#include "base/BtkMutex.h"
#include "base/BtkThread.h"

#include <netinet/in.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>

class VntRemoteControl : public BtkThread
{
public:
    static constexpr size_t maximumLine = 4096;      // bytes, newline included
    static constexpr size_t maximumDatagram = 4096;  // bytes
    static constexpr int pollMs = 100;               // how soon the thread sees the stop flag

    VntRemoteControl(int mode, int port);
    ~VntRemoteControl() override;

    bool canDelete() override { return true; }
    void run() override;
    // TCP for "TCP" or "tcp", else UDP.
    static int modeOf(const std::string& text);
    // Dotted IPv4 address to listen on; false (nothing changed) when it does not parse.
    bool setAddress(const std::string& address);

    void addBytes(char byte);
    int pendingLines();
    // The oldest line; empty when none is queued.
    std::string popLine();
    void stop();
    // Stops and waits for the thread; safe to call more than once.
    void shutdown();

    // The socket once the thread has made it (-1 before and after).
    int socketFd() const { return socket_.load(); }
    // The frame thread's side, after the step has released the simulation lock: while the
    // listener's socket exists, runs each queued line through the command, oldest first.
    // Returns the number of lines run.
    int runPendingLines(const std::function<void(const std::string& line)>& command);

    // The port actually bound (differs from the configured one when that is 0); 0 until bound.
    int boundPort() const { return boundPort_.load(); }

    int mode;
    int port;

private:
    bool stopping();
    bool bindSocket(int type);
    void runTcp();
    void runUdp();
    // Waits up to pollMs for the descriptor to become readable: 1 readable, 0 not yet, -1 error.
    static int waitReadable(int fd);

    BtkMutex lock_;
    std::deque<std::string> queue_;
    std::string buffer_;
    bool overlong_ = false;
    std::atomic<int> socket_{-1};
    std::atomic<int> boundPort_{0};
    sockaddr_in address_{};
    bool stop_ = false;
};
