// The one process-wide log of a program. A line reads "<ctime> [<level>]: <text>" and is
// flushed at once; messages below the minimum level are dropped; before open() lines go
// to standard error. Printf form: logPrintf / BtkLogger::printf; stream form: logInfo() << ...
#pragma once

#include "base/BtkObject.h"

#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>

class QString;

enum BtkLogLevel { LOG_DEBUG = 0, LOG_INFO = 1, LOG_WARNING = 2, LOG_ERROR = 3, LOG_FATAL = 4 };

class BtkLogger : public BtkObject
{
public:
    BtkLogger();
    ~BtkLogger() override;

    // The process-wide logger, alive from before main until after it returns.
    static BtkLogger& instance();

    bool open(const char* path, int minimumLevel, bool append);
    // Closes the log file and drops every later line, until the next open: a program that
    // hands its log over to a new run of itself, which truncates the file, must not write
    // on at its old offset.
    void handOver();
    void write(int level, const char* text);
    void printf(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

    int minimumLevel() const;
    static const char* levelWord(int level);

    // Longest message text of the printf forms (a 4096-byte buffer with its zero).
    static constexpr int maxMessage = 4095;

private:
    mutable std::recursive_mutex mutex_;
    FILE* out_ = stderr;
    int minLevel_ = LOG_INFO;
};

// One stream-form log statement; written when flushed, ended or destroyed.
class BtkLogLine
{
public:
    BtkLogLine(int level, BtkLogger* logger) : level_(level), logger_(logger) {}
    BtkLogLine(BtkLogLine&& other) noexcept;
    BtkLogLine(const BtkLogLine&) = delete;
    BtkLogLine& operator=(const BtkLogLine&) = delete;
    ~BtkLogLine() { flush(); }

    template <class T>
    BtkLogLine& operator<<(const T& value)
    {
        text_ << value;
        return *this;
    }
    BtkLogLine& operator<<(const QString& value);
    BtkLogLine& operator<<(BtkLogLine& (*manip)(BtkLogLine&)) { return manip(*this); }
    BtkLogLine& operator<<(std::ostream& (*manip)(std::ostream&))
    {
        text_ << manip;
        return *this;
    }
    BtkLogLine& operator<<(std::ios_base& (*manip)(std::ios_base&))
    {
        text_ << manip;
        return *this;
    }

    static BtkLogLine& endl(BtkLogLine& line)
    {
        line.flush();
        return line;
    }
    void flush();

private:
    int level_;
    BtkLogger* logger_;
    std::ostringstream text_;
};

void logPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
BtkLogLine logDebug();
BtkLogLine logInfo();
BtkLogLine logWarning();
BtkLogLine logError();
