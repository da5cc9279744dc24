/*
 * Opens an IPv4 TCP connection and exchanges text over it with blocking calls. Copies of a socket
 * share one handle and a heap-allocated use count, and the last owner to let go closes the handle.
 * The client class resolves and connects in its constructor, so a constructed client is ready for
 * sending and receiving.
 */
#include "base/BtkSocket.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Live socket objects; POSIX needs no library start, the count is kept for symmetry.
std::atomic<int> liveSockets{0};
} // namespace

BtkSocket::BtkSocket()
{
    ++liveSockets;
    handle_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (handle_ < 0) {
        // The destructor does not run for an object whose constructor throws, so the count is
        // taken back here.
        --liveSockets;
        throw "INVALID_SOCKET";
    }
    useCount_ = new int(1);
}

BtkSocket::BtkSocket(const BtkSocket& other) : handle_(other.handle_), useCount_(other.useCount_)
{
    ++liveSockets;
    ++*useCount_;
}

BtkSocket& BtkSocket::operator=(const BtkSocket& other)
{
    if (this != &other) {
        ++*other.useCount_;
        release();
        handle_ = other.handle_;
        useCount_ = other.useCount_;
    }
    return *this;
}

BtkSocket::~BtkSocket()
{
    release();
    --liveSockets;
}

void BtkSocket::release()
{
    if (useCount_ && --*useCount_ == 0) {
        ::close(handle_);
        delete useCount_;
    }
    useCount_ = nullptr;
}

std::string BtkSocket::receiveBytes()
{
    std::string out;
    char c;
    for (;;) {
        // The loop collects bytes until the peer closes (n is 0) or an error ends it; what arrived
        // before that is still returned.
        ssize_t n = ::recv(handle_, &c, 1, 0);
        if (n == 1) {
            out += c;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            fprintf(stderr, "BtkSocket::receiveBytes() Error: %d\n", errno);
        return out;
    }
}

std::string BtkSocket::receiveLine()
{
    std::string out;
    char c;
    for (;;) {
        // Reading single bytes leaves everything after the newline in the socket for the next
        // receive call. The line keeps its line ending, and an empty result means a close or error
        // came first.
        ssize_t n = ::recv(handle_, &c, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return out;
        out += c;
        if (c == '\n')
            return out;
    }
}

void BtkSocket::sendLine(const std::string& text)
{
    // MSG_NOSIGNAL makes sending to a closed connection return an error instead of raising
    // SIGPIPE, which would by default end the process.
    std::string line = text + "\r\n";
    (void)::send(handle_, line.data(), line.size(), MSG_NOSIGNAL);
}

int BtkSocket::waitForData(int timeoutMs)
{
    pollfd fd{handle_, POLLIN, 0};
    int n;
    do {
        // Zero or a negative limit becomes -1, poll's endless wait. After an interrupting signal
        // the full time limit starts again.
        n = ::poll(&fd, 1, timeoutMs > 0 ? timeoutMs : -1);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    return n > 0 ? 1 : 0;
}

// The base constructor has already opened the handle; when this one throws, the base destructor
// closes it.
BtkSocketClient::BtkSocketClient(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) {
        fprintf(stderr, "DEBUG: throw 1\n");
        throw "gethostbyname() failed!";
    }
    // The address is copied out because freeaddrinfo releases the list it lives in. No service was
    // asked for, so the port is filled in afterwards.
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(result->ai_addr);
    freeaddrinfo(result);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(handle_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fprintf(stderr, "DEBUG: throw 2\n");
        throw "connect() failed!";
    }
}
