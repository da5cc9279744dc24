// A UDP receiver on 127.0.0.1 (a port the system picks) for the link tests, with bounded
// waits so a lost datagram fails the test instead of hanging it.
#pragma once

#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

class UdpReceiver
{
public:
    UdpReceiver()
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        port_ = bindLoopback(fd_);
    }
    ~UdpReceiver() { close(fd_); }
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    int port() const { return port_; }
    // One datagram, or false when none came within the time.
    bool receive(std::string& out, int timeoutMs = 2000)
    {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) != 1)
            return false;
        char bytes[65536];
        ssize_t got = recv(fd_, bytes, sizeof bytes, 0);
        if (got < 0)
            return false;
        out.assign(bytes, static_cast<size_t>(got));
        return true;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Sends one datagram to 127.0.0.1:port.
inline bool sendUdp(int port, const std::string& bytes)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ssize_t sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
    return sent == static_cast<ssize_t>(bytes.size());
}

// True when some socket holds the UDP port on 127.0.0.1 (or on every address): a server
// started on it is listening.
inline bool udpPortTaken(int port)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = loopbackAddress(port);
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    close(fd);
    return taken;
}
