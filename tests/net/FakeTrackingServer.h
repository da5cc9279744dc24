// A stand-in for the tracking web service: a TCP listener on 127.0.0.1 (a port the system
// picks) that records each request's raw bytes and answers with the canned reply whose
// path prefix matches, or holds the connection open without data while `hold` is set.
// Every wait is bounded.
#pragma once

#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeTrackingServer
{
public:
    FakeTrackingServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        port = bindLoopback(listener_);
        ::listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeTrackingServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    // Whole answer (status line, headers, body) for paths starting with prefix.
    void answer(const std::string& prefix, const std::string& body, const std::string& status = "200 OK")
    {
        std::lock_guard<std::mutex> guard(mutex_);
        answers_[prefix] = "HTTP/1.0 " + status + "\r\nContent-Type: text/plain\r\n\r\n" + body;
    }
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return requests_.size() >= n; });
    }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }
    // Path of request i ("GET <path> HTTP/1.0").
    std::string path(size_t i)
    {
        const std::string r = requests().at(i);
        const size_t a = r.find(' ') + 1;
        return r.substr(a, r.find(' ', a) - a);
    }

    uint16_t port = 0;
    std::atomic<bool> hold{false};

private:
    void serve()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            handle(connection);
            ::close(connection);
        }
    }
    void handle(int connection)
    {
        std::string data;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop_ && std::chrono::steady_clock::now() < deadline && data.find("\r\n\r\n") == std::string::npos) {
            pollfd p{connection, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            data.append(buffer, size_t(n));
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            requests_.push_back(data);
            changed_.notify_all();
            const size_t a = data.find(' ') + 1;
            const std::string path = data.substr(a, data.find(' ', a) - a);
            size_t best = 0;
            for (const auto& entry : answers_)
                if (path.compare(0, entry.first.size(), entry.first) == 0 && entry.first.size() >= best) {
                    best = entry.first.size();
                    reply = entry.second;
                }
        }
        // Held: accepted, read, never answered; released only by the end of the test.
        while (hold && !stop_)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
    }

    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> answers_;
    std::vector<std::string> requests_;
};
