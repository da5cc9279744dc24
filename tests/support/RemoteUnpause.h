// Lets a paused flight of a simulator process go through its remote control (UDP on
// 127.0.0.1) and watches its flight log grow. The word "PAUSE 0" goes again whenever the
// log has not grown for 2 s: a datagram may come before the listener is up, or before the
// start's own pause.
#pragma once

#include "net/UdpTestSupport.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

// A UDP port on 127.0.0.1 that was free a moment ago: bound, read and released.
inline int freeUdpPort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int port = bindLoopback(fd);
    close(fd);
    return port;
}

inline long fileSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : long(size);
}

class RemoteUnpause
{
public:
    RemoteUnpause(int port, std::string flightLog) : port_(port), flightLog_(std::move(flightLog)) {}

    // One look: sends the word when it is due; the flight log's size in bytes (-1 missing).
    long poll()
    {
        const long size = fileSize(flightLog_);
        const auto now = std::chrono::steady_clock::now();
        if (size != lastSize_) {
            lastSize_ = size;
            grewAt_ = now;
        } else if (now - grewAt_ > std::chrono::seconds(2)) {
            sendUdp(port_, "PAUSE 0\n");
            grewAt_ = now;
        }
        return size;
    }

private:
    int port_;
    std::string flightLog_;
    long lastSize_ = -2;
    std::chrono::steady_clock::time_point grewAt_ = std::chrono::steady_clock::now() - std::chrono::seconds(10);
};
