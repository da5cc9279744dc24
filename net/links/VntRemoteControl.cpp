/*
 * Runs a listener thread that collects received bytes into lines and hands them to the frame
 * thread. run() serves one socket until stop(); its loops feed addBytes(), which assembles a line
 * in buffer_ and moves it to queue_, where runPendingLines() picks it up. Only the queue and the
 * stop flag are shared under the lock, while the two descriptors' values are atomic. The address
 * is read without a lock, so setAddress() must come before the thread starts. The stop flag is not
 * cleared again, so an object serves one run.
 */
#include "net/links/VntRemoteControl.h"

#include "base/BtkLogger.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

VntRemoteControl::VntRemoteControl(int modeValue, int portValue) : mode(modeValue), port(portValue)
{
    address_.sin_family = AF_INET;
    address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
}

VntRemoteControl::~VntRemoteControl() { shutdown(); }

// Only these two spellings match; "Tcp" gives UDP.
int VntRemoteControl::modeOf(const std::string& text) { return text == "TCP" || text == "tcp" ? 1 : 0; }

bool VntRemoteControl::setAddress(const std::string& address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return false;
    address_.sin_addr = parsed;
    return true;
}

void VntRemoteControl::addBytes(char byte)
{
    if (overlong_) {
        // the rest of a line that was too long goes with it
        if (byte == '\n')
            overlong_ = false;
        return;
    }
    // The newline counts towards the limit: 4095 bytes and a newline are queued, while a 4096th
    // byte other than a newline drops the line and everything up to its end.
    buffer_ += byte;
    if (byte == '\n') {
        BtkScopedLock hold(lock_);
        queue_.push_back(buffer_);
        buffer_.clear();
    } else if (buffer_.size() >= maximumLine) {
        logPrintf(LOG_WARNING, "VntRemoteControl: line longer than %zu bytes dropped", maximumLine);
        buffer_.clear();
        overlong_ = true;
    }
}

int VntRemoteControl::pendingLines()
{
    BtkScopedLock hold(lock_);
    return static_cast<int>(queue_.size());
}

// A queued line holds at least its newline, so an empty result can only mean an empty queue.
std::string VntRemoteControl::popLine()
{
    BtkScopedLock hold(lock_);
    if (queue_.empty())
        return {};
    std::string line = std::move(queue_.front());
    queue_.pop_front();
    return line;
}

int VntRemoteControl::runPendingLines(const std::function<void(const std::string& line)>& command)
{
    if (socket_.load() < 0)
        return 0;
    int run = 0;
    // Lines that arrive while a command runs are taken in the same call. The count and the pop
    // lock separately, which relies on a single consumer.
    while (pendingLines() > 0) {
        // the lock is not held while the command runs: the listener never waits for it
        command(popLine());
        ++run;
    }
    return run;
}

void VntRemoteControl::stop()
{
    BtkScopedLock hold(lock_);
    stop_ = true;
}

void VntRemoteControl::shutdown()
{
    stop();
    if (isStarted())
        join();
}

bool VntRemoteControl::stopping()
{
    BtkScopedLock hold(lock_);
    return stop_;
}

// An interrupted poll counts as not ready, so the caller gets back to its stop check. A hang-up
// alone counts as readable, which lets recv() report the end of the stream.
int VntRemoteControl::waitReadable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    int ready = poll(&entry, 1, pollMs);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    return (entry.revents & (POLLERR | POLLNVAL)) && !(entry.revents & POLLIN) ? -1 : 1;
}

bool VntRemoteControl::bindSocket(int type)
{
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        logPrintf(LOG_ERROR, "VntRemoteControl: socket() failed: %s", strerror(errno));
        return false;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = address_;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        logPrintf(LOG_ERROR, type == SOCK_DGRAM ? "VntRemoteControl::openUDP: bind() failed"
                                                : "VntRemoteControl: bind() failed");
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof address;
    // With port 0 the system picks one, so the number is read back. It is stored before socket_,
    // so whoever sees the socket also finds the port.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        boundPort_ = ntohs(address.sin_port);
    socket_ = fd;
    return true;
}

void VntRemoteControl::run()
{
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address_.sin_addr, text, sizeof text);
    if (address_.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
        logPrintf(LOG_WARNING, "VntRemoteControl: listening on %s:%d, any sender there controls the simulator",
                  text, port);
    if (mode == 1)
        runTcp();
    else
        runUdp();
    // The one place that closes the listening socket, whichever way the loops returned. The
    // exchange comes first, so the frame thread no longer sees a descriptor that is about to
    // close.
    int fd = socket_.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void VntRemoteControl::runTcp()
{
    if (!bindSocket(SOCK_STREAM))
        return;
    const int listener = socket_;
    if (listen(listener, 1) != 0) {
        logPrintf(LOG_ERROR, "VntRemoteControl: listen() failed: %s", strerror(errno));
        return;
    }
    bool acceptReported = false;
    while (!stopping()) {
        int ready = waitReadable(listener);
        if (ready <= 0) {
            if (ready < 0)
                return;
            continue;
        }
        int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (!acceptReported)
                logPrintf(LOG_ERROR, "VntRemoteControl: accept() failed!");
            acceptReported = true;
            usleep(pollMs * 1000); // a persistent failure must not spin
            continue;
        }
        acceptReported = false;
        char bytes[512];
        // The next client is accepted only after this loop ends, which keeps the bytes of two
        // clients apart.
        while (!stopping()) {
            int readable = waitReadable(client);
            if (readable == 0)
                continue;
            ssize_t got = readable > 0 ? recv(client, bytes, sizeof bytes, 0) : -1;
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (got <= 0) {
                logPrintf(LOG_WARNING, "VntRemoteControl: lost connection");
                break;
            }
            for (ssize_t i = 0; i < got; ++i)
                addBytes(bytes[i]);
        }
        ::close(client);
        // a line the client left unfinished is not continued by the next one
        buffer_.clear();
        // Left set, the flag would swallow the next client's first line.
        overlong_ = false;
    }
}

// Only a newline ends a line, not the end of a datagram: "ab" followed by "c" and a newline queues
// "abc".
void VntRemoteControl::runUdp()
{
    if (!bindSocket(SOCK_DGRAM))
        return;
    const int fd = socket_;
    char datagram[maximumDatagram];
    while (!stopping()) {
        int ready = waitReadable(fd);
        if (ready < 0)
            return;
        if (ready == 0)
            continue;
        // A datagram can vanish between poll() and recv(), for instance on a bad checksum, so the
        // read must not block. The resulting -1 skips the loop below.
        ssize_t got = recv(fd, datagram, sizeof datagram, MSG_DONTWAIT);
        for (ssize_t i = 0; i < got; ++i)
            addBytes(datagram[i]);
    }
}
