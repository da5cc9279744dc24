/*
 * Runs the socket client against a real one-shot server on the loopback interface, and checks line
 * reading, reading to close, timeouts and the texts thrown on failure. The server sends its reply
 * only after its first recv() returns, so a test has to send something before it can expect data.
 * Each server must also get a client, because its destructor joins a thread that waits in
 * accept().
 */
#include "base/BtkSocket.h"
#include "tests/support/LoopbackPort.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A one-shot loopback server: accepts one client, reads what it sends, writes a reply
// and closes.
class LoopbackServer
{
public:
    explicit LoopbackServer(std::string reply) : reply_(std::move(reply))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        port_ = bindLoopback(listener_);
        // Listening before the thread starts lets a client connect before accept() is reached; the
        // kernel queues the connection.
        listen(listener_, 1);
        thread_ = std::thread([this] {
            int client = accept(listener_, nullptr, nullptr);
            char buffer[256];
            ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n > 0)
                received_.assign(buffer, static_cast<size_t>(n));
            send(client, reply_.data(), reply_.size(), 0);
            close(client);
        });
    }
    ~LoopbackServer()
    {
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }
    // Joining first guarantees that the thread has finished writing received_. The empty thread
    // put in its place keeps thread_ joinable for the destructor, where joining a finished and
    // joined thread would throw.
    std::string received() { thread_.join(); thread_ = std::thread([] {}); return received_; }

private:
    std::string reply_;
    std::string received_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

TEST(BtkSocket, ReceiveLineReturnsWhatArrivesBeforeClose)
{
    LoopbackServer server("abc");
    BtkSocketClient client("127.0.0.1", server.port());
    client.sendLine("GET / HTTP/1.0");
    EXPECT_EQ(client.waitForData(0), 1);
    EXPECT_EQ(client.receiveLine(), "abc");
    EXPECT_EQ(server.received(), "GET / HTTP/1.0\r\n");
}

TEST(BtkSocket, ReceiveLineStopsAfterLineFeedAndBytesReadToClose)
{
    LoopbackServer server("HTTP/1.0 200 OK\r\nbody\nmore");
    BtkSocketClient client("127.0.0.1", server.port());
    client.sendLine("q");
    EXPECT_EQ(client.receiveLine(), "HTTP/1.0 200 OK\r\n");
    EXPECT_EQ(client.receiveBytes(), "body\nmore");
    BtkSocket copy = client; // the last copy closes the socket
    EXPECT_EQ(copy.receiveLine(), "");
}

TEST(BtkSocket, FailuresThrowTheirTexts)
{
    // A port nobody listens on: bind one, then close it.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which asks bind() for a free one; getsockname() then reports the number
    // chosen.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t len = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &len);
    int port = ntohs(address.sin_port);
    close(probe);

    testing::internal::CaptureStderr();
    try {
        BtkSocketClient client("127.0.0.1", port);
        ADD_FAILURE() << "connected to a closed port";
    } catch (const char* text) {
        EXPECT_STREQ(text, "connect() failed!");
    }
    // This name can't resolve, since the .invalid domain is reserved, so the failure comes before
    // there is an address to connect to.
    try {
        BtkSocketClient client("no-such-host.invalid", 80);
        ADD_FAILURE() << "resolved an invalid name";
    } catch (const char* text) {
        EXPECT_STREQ(text, "gethostbyname() failed!");
    }
    testing::internal::GetCapturedStderr();
}

TEST(BtkSocket, WaitForDataTimesOut)
{
    LoopbackServer server("late");
    BtkSocketClient client("127.0.0.1", server.port());
    EXPECT_EQ(client.waitForData(20), 0); // the server waits for our line first
    client.sendLine("go");
    // The 2000 ms is an upper limit; the call returns as soon as the reply arrives.
    EXPECT_EQ(client.waitForData(2000), 1);
}
