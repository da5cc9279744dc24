// The server's console traces on standard output and standard error, written so that the
// main loop never waits for a reader: a slow or stopped reader (a terminal on hold, a pipe
// nobody empties) holds up only the traces, which wait in a bounded buffer per stream and
// past it are left out with a count. Traces a peer can cause at its packet rate (one per
// LOGIN, CONNECT, ...) are summarised: the first few of a kind from one peer in a second
// are written, the rest counted into one line when the second is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VntSrvConsole
{
public:
    enum Stream { OUT = 0, ERR = 1 };

    static constexpr size_t maxPendingBytes = 64 * 1024; // per stream
    static constexpr int tracesPerSecond = 3;            // per peer and kind

    // The program's standard output and error; tests hand in pipes of their own.
    explicit VntSrvConsole(int outFd = 1, int errFd = 2);
    ~VntSrvConsole();
    VntSrvConsole(const VntSrvConsole&) = delete;
    VntSrvConsole& operator=(const VntSrvConsole&) = delete;

    // Whole lines; what the stream takes now is written, the rest waits.
    void write(Stream stream, const std::string& text);
    // A trace of `kind` caused by `source` (named `sourceName` in the summary), at nowMs
    // on the server's tick clock.
    void trace(Stream stream, const void* source, const char* kind, const std::string& sourceName,
               const std::string& text, double nowMs);
    // Once per tick: the summaries of seconds that are over, then what the streams take.
    void flush(double nowMs);
    // The source has gone (ENet gives its record to the next connection): its summary now.
    void forget(const void* source);
    // At the end: every summary now and what the streams take of the rest.
    void finish();

    size_t pendingBytes(Stream stream) const { return targets[stream].pending.size(); }

private:
    struct Target
    {
        enum Mode { PLAIN, SOCKET, OWN, POLLED, CLOSED };
        int fd = -1;
        Mode mode = CLOSED;
        std::string pending;
        uint64_t linesLeftOut = 0;
    };
    struct Window
    {
        const void* source;
        const char* kind;
        std::string sourceName;
        Stream stream;
        double startMs;
        int written;
        uint64_t leftOut;
    };

    static void open(Target& target, int fd);
    static long writeSome(Target& target, const char* data, size_t size);
    void drain(Target& target);
    void summarise(const Window& window);

    Target targets[2];
    std::vector<Window> windows;
};
