/*
 * Writes text to two output descriptors without making the caller wait. The constructor sorts each
 * descriptor into a mode, and writeSome() uses it to choose a call that returns at once. write()
 * adds text to the stream's pending buffer and drain() pushes out what the descriptor takes.
 * trace() sits on top: it passes on a few texts per source and kind and counts the rest in
 * windows, which flush(), forget() and finish() turn into summary lines. flush() has to be called
 * regularly, or leftover text waits for the next write. Nothing is locked, so all calls belong on
 * one thread.
 */
#include "server/VntSrvConsole.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double windowMs = 1000;
constexpr size_t polledChunkBytes = 512; // what a writable terminal or pipe takes at once

std::string leftOutNote(uint64_t lines)
{
    return "(console: " + std::to_string(lines) + " lines left out, the output was not read in time)\n";
}

} // namespace

VntSrvConsole::VntSrvConsole(int outFd, int errFd)
{
    open(targets[OUT], outFd);
    open(targets[ERR], errFd);
}

// PLAIN, SOCKET and POLLED descriptors are the caller's and stay open; OWN ones were opened here
// and are closed after the last write attempt.
VntSrvConsole::~VntSrvConsole()
{
    finish();
    for (Target& target : targets)
        if (target.mode == Target::OWN)
            ::close(target.fd);
}

void VntSrvConsole::open(Target& target, int fd)
{
    struct stat info;
    // The target stays CLOSED, and write() then ignores all text for it.
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return;
    target.fd = fd;
    // A file never waits for a reader; a socket takes a per-call flag.
    if (S_ISREG(info.st_mode)) {
        target.mode = Target::PLAIN;
        return;
    }
    if (S_ISSOCK(info.st_mode)) {
        target.mode = Target::SOCKET;
        return;
    }
    // Pipes and terminals: a description of our own, non-blocking, so that the flag does not
    // reach the shell or the parent that shares the original one.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // Opening through /proc makes a new open file description, whereas dup() would share the flags
    // of the old one. O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int own = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own >= 0) {
        target.fd = own;
        target.mode = Target::OWN;
    } else {
        target.mode = Target::POLLED;
    }
}

// Reports as write(2) does: the bytes taken, or -1 with errno set. drain() relies on errno to tell
// a full descriptor from a dead one, so every path that returns -1 must set it.
long VntSrvConsole::writeSome(Target& target, const char* data, size_t size)
{
    switch (target.mode) {
    case Target::PLAIN:
    case Target::OWN: return long(::write(target.fd, data, size));
    // MSG_NOSIGNAL turns a reader that has gone into an EPIPE error; without it SIGPIPE would end
    // the process by default.
    case Target::SOCKET: return long(::send(target.fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL));
    case Target::POLLED: {
        // This descriptor may still be a blocking one, so it is asked first with a zero timeout
        // and then given a small piece only. A large write could block even after poll() reported
        // room.
        pollfd ready{target.fd, POLLOUT, 0};
        if (::poll(&ready, 1, 0) != 1 || !(ready.revents & POLLOUT)) {
            errno = EAGAIN;
            return -1;
        }
        return long(::write(target.fd, data, std::min(size, polledChunkBytes)));
    }
    case Target::CLOSED: break;
    }
    errno = EBADF;
    return -1;
}

void VntSrvConsole::drain(Target& target)
{
    size_t done = 0;
    while (done < target.pending.size()) {
        const long n = writeSome(target, target.pending.data() + done, target.pending.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN means full for now, and the text is kept. Other errors are final: the target is
        // closed and its text thrown away.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            target.mode = Target::CLOSED; // nobody will ever read it
            done = target.pending.size();
        }
        break;
    }
    target.pending.erase(0, done);
    // The note goes behind the text that was waiting when lines were left out, so it stands where
    // the gap is. If it does not fit yet, the count is kept for a later drain.
    if (target.linesLeftOut > 0) {
        const std::string note = leftOutNote(target.linesLeftOut);
        if (target.pending.size() + note.size() <= maxPendingBytes) {
            target.pending += note;
            target.linesLeftOut = 0;
        }
    }
}

void VntSrvConsole::write(Stream stream, const std::string& text)
{
    Target& target = targets[stream];
    if (target.mode == Target::CLOSED)
        return;
    // A text is taken whole or not at all, so no line is cut by the limit. With 65000 bytes
    // waiting, a text of 600 would pass 65536 and is only counted, by its newlines but as one line
    // at least.
    if (target.pending.size() + text.size() > maxPendingBytes) {
        target.linesLeftOut += uint64_t(std::max<long>(1, std::count(text.begin(), text.end(), '\n')));
        return;
    }
    target.pending += text;
    drain(target);
}

void VntSrvConsole::trace(Stream stream, const void* source, const char* kind, const std::string& sourceName,
                          const std::string& text, double nowMs)
{
    // The kind is compared by its characters, since equal literals need not share an address.
    auto found = std::find_if(windows.begin(), windows.end(), [&](const Window& w) {
        return w.source == source && std::strcmp(w.kind, kind) == 0;
    });
    // The old window's summary is written before the new trace, which keeps the output in order.
    if (found != windows.end() && nowMs - found->startMs >= windowMs) {
        summarise(*found);
        windows.erase(found);
        found = windows.end();
    }
    if (found == windows.end()) {
        // Only the pointer to kind is stored, so the string must outlive the window, as a literal
        // does.
        windows.push_back(Window{source, kind, sourceName, stream, nowMs, 0, 0});
        found = windows.end() - 1;
    }
    // Of ten traces within a second, three are written and the summary says "7 more".
    if (found->written < tracesPerSecond) {
        ++found->written;
        write(stream, text);
    } else {
        ++found->leftOut;
    }
}

void VntSrvConsole::summarise(const Window& window)
{
    if (window.leftOut == 0)
        return;
    write(window.stream, std::string(window.kind) + ": " + std::to_string(window.leftOut) + " more from " +
                             window.sourceName + " within a second, not shown\n");
}

void VntSrvConsole::flush(double nowMs)
{
    for (size_t i = 0; i < windows.size();) {
        if (nowMs - windows[i].startMs >= windowMs) {
            summarise(windows[i]);
            // The next window moves into position i, so the index must not advance here.
            windows.erase(windows.begin() + long(i));
        } else {
            ++i;
        }
    }
    for (Target& target : targets)
        if (!target.pending.empty() || target.linesLeftOut > 0)
            drain(target);
}

void VntSrvConsole::forget(const void* source)
{
    for (size_t i = 0; i < windows.size();) {
        if (windows[i].source == source) {
            summarise(windows[i]);
            windows.erase(windows.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void VntSrvConsole::finish()
{
    // Summaries are queued before the drain, so they get a chance to go out as well. The drain
    // does not wait: what the reader does not take now stays unwritten.
    for (const Window& window : windows)
        summarise(window);
    windows.clear();
    for (Target& target : targets)
        if (target.mode != Target::CLOSED)
            drain(target);
}
