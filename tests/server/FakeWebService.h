// A stand-in for the multiplayer web service: an HTTP endpoint on 127.0.0.1 (a port the
// system picks) that records each request and answers it with the next scripted body, or
// holds it unanswered while `hang` is set. Every wait is bounded.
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
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs one background thread that accepts connections one at a time, reads a whole HTTP request,
// stores it as a WebRequest and then sends a scripted body. The test's thread queues bodies with
// reply(), waits with waitFor() and looks at what came in through requests(). The mutex guards the
// request and reply lists, and one condition variable signals both a new request and the end of a
// hold. Destruction stops the thread before the listening socket is closed.
struct WebRequest
{
    std::string path, contentType, body;
};

class FakeWebService
{
public:
    FakeWebService()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        port = bindLoopback(listener_);
        ::listen(listener_, 8);
        // Started in the body, not the initialiser list, because serve() uses stop_ and the mutex,
        // which are declared after thread_, and needs the socket already listening.
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeWebService()
    {
        // stop_ comes before release() so that a held handle() wakes, sees it and returns without
        // answering. The join precedes the close because serve() polls listener_ until it ends.
        stop_ = true;
        release();
        thread_.join();
        ::close(listener_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    void reply(const std::string& body)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        replies_.push_back(body);
    }
    void release()
    {
        hang = false;
        changed_.notify_all();
    }
    // Waits up to 10 s for at least n requests to have arrived.
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(10), [&] { return requests_.size() >= n; });
    }
    std::vector<WebRequest> requests()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

    uint16_t port = 0;
    // Atomic because the test sets it without the mutex while the service thread reads it.
    std::atomic<bool> hang{false};

private:
    void serve()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop notice stop_ when nobody connects.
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
        size_t headerEnd = std::string::npos, need = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{connection, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            // The peer closed or failed before its request was complete, so nothing is recorded.
            if (n <= 0)
                return;
            data.append(buffer, size_t(n));
            // The body starts 4 bytes after headerEnd: with headerEnd at 100 and a Content-Length
            // of 20, 124 bytes are needed.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos)
                need = headerEnd + 4 + contentLength(data.substr(0, headerEnd));
            if (headerEnd != std::string::npos && data.size() >= need)
                break;
        }
        if (headerEnd == std::string::npos)
            return;
        WebRequest request;
        const size_t space = data.find(' ');
        // For "POST /api HTTP/1.1" the spaces are at 4 and 9, so 4 characters from position 5 are
        // taken: "/api".
        request.path = data.substr(space + 1, data.find(' ', space + 1) - space - 1);
        request.contentType = header(data.substr(0, headerEnd), "content-type");
        request.body = data.substr(headerEnd + 4);
        std::string body;
        {
            std::unique_lock<std::mutex> guard(mutex_);
            // Recorded before the hold, so waitFor() succeeds while the answer is still pending;
            // wait_for() gives up the mutex meanwhile.
            requests_.push_back(request);
            changed_.notify_all();
            changed_.wait_for(guard, std::chrono::seconds(10), [&] { return !hang || stop_; });
            if (stop_)
                return;
            // With no scripted reply left the answer is still 200, with an empty body.
            if (!replies_.empty()) {
                body = replies_.front();
                replies_.pop_front();
            }
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    static std::string header(const std::string& headers, const std::string& lowerName)
    {
        std::string lower = headers;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The leading line break ties the match to the start of a header line. Lowering keeps the
        // length, so the position also fits the original text.
        const size_t at = lower.find("\r\n" + lowerName + ":");
        if (at == std::string::npos)
            return "";
        size_t begin = at + lowerName.size() + 3;
        while (begin < headers.size() && headers[begin] == ' ')
            ++begin;
        // On the last header find() gives npos, and substr() then runs to the end.
        return headers.substr(begin, headers.find("\r\n", begin) - begin);
    }
    static size_t contentLength(const std::string& headers)
    {
        const std::string value = header(headers, "content-length");
        return value.empty() ? 0 : size_t(std::stoul(value));
    }

    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> replies_;
    std::vector<WebRequest> requests_;
};
