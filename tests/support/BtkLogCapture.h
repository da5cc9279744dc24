// Sends the process log into a file of its own while alive, so a test can read what was logged.
#pragma once

#include "base/BtkLogger.h"
#include "support/TempDir.h"

#include <string>

class BtkLogCapture
{
public:
    BtkLogCapture() { BtkLogger::instance().open(dir_.file("log.txt").c_str(), LOG_DEBUG, false); }
    ~BtkLogCapture() { BtkLogger::instance().open("/dev/stderr", LOG_INFO, true); }
    BtkLogCapture(const BtkLogCapture&) = delete;
    BtkLogCapture& operator=(const BtkLogCapture&) = delete;

    std::string text() const { return TempDir::read(dir_.file("log.txt")); }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
    TempDir dir_;
};
