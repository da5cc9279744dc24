// Sends the program's log to a temporary file for the life of one test, at debug level,
// so the test can read which lines were written.
#pragma once

#include "base/BtkLogger.h"
#include "support/TempDir.h"

#include <string>

class LogCapture
{
public:
    LogCapture() { BtkLogger::instance().open(dir_.file("log.txt").c_str(), LOG_DEBUG, false); }
    ~LogCapture() { BtkLogger::instance().open("/dev/stderr", LOG_INFO, true); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return TempDir::read(dir_.file("log.txt")); }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
    int count(const std::string& part) const
    {
        const std::string all = text();
        int found = 0;
        for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size()))
            ++found;
        return found;
    }

private:
    TempDir dir_;
};
