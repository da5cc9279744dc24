// A small blocking TCP client for HTTP/1.0 queries. The one place of the system that
// reports failure by throwing: it throws C strings ("connect() failed!" and so on).
#pragma once

#include <string>

class BtkSocket
{
public:
    BtkSocket();
    BtkSocket(const BtkSocket& other);
    BtkSocket& operator=(const BtkSocket& other);
    virtual ~BtkSocket();

    std::string receiveBytes();
    std::string receiveLine();
    void sendLine(const std::string& text);
    // -1 on error, 1 when data (or the peer's close) waits, 0 at the time limit (ms, 0 = none).
    int waitForData(int timeoutMs);

protected:
    int handle_ = -1;

private:
    void release();
    int* useCount_ = nullptr;
};

class BtkSocketClient : public BtkSocket
{
public:
    BtkSocketClient(const std::string& host, int port);
};
