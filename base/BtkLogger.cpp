/*
 * Both message forms end in BtkLogger::write, which drops low levels, stamps the time and writes
 * one flushed line under the mutex. out_ carries the state: a file after a successful open, stderr
 * before it or after a failed one, null once handed over. The stream form collects text in a
 * BtkLogLine and passes it on when flushed or destroyed.
 */
#include "base/BtkLogger.h"

#include <QString>

#include <cstdarg>
#include <cstring>
#include <ctime>

BtkLogger::BtkLogger() = default;

BtkLogger::~BtkLogger()
{
    // Has to come before the file is closed; after a handOver, write drops it.
    printf(LOG_INFO, "Log closing\n");
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (out_ && out_ != stderr)
        fclose(out_);
    out_ = stderr;
}

BtkLogger& BtkLogger::instance()
{
    static BtkLogger logger;
    return logger;
}

bool BtkLogger::open(const char* path, int minimumLevel, bool append)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (out_ && out_ != stderr)
        fclose(out_);
    // Set before the attempt, so a failed open leaves a usable stream and the old minimum level.
    out_ = stderr;
    FILE* file = path ? fopen(path, append ? "a" : "w") : nullptr;
    if (!file)
        return false;
    out_ = file;
    minLevel_ = minimumLevel;
    return true;
}

void BtkLogger::handOver()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (out_ && out_ != stderr)
        fclose(out_);
    out_ = nullptr;
}

int BtkLogger::minimumLevel() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return minLevel_;
}

const char* BtkLogger::levelWord(int level)
{
    static const char* const words[] = {"debug", "info", "warning", "error", "fatal"};
    return (level >= 0 && level <= 4) ? words[level] : "unknown";
}

void BtkLogger::write(int level, const char* text)
{
    if (level < minimumLevel())
        return;
    char timeText[64];
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    if (!asctime_r(&local, timeText))
        timeText[0] = 0;
    // asctime_r ends its text with a newline, which would split the log line.
    timeText[strcspn(timeText, "\r\n")] = 0;

    // Held through the flush, so lines of several threads do not mix and neither open nor handOver
    // can close the file in between.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!out_)
        return; // handed over
    fprintf(out_, "%s [%s]: %s\n", timeText, levelWord(level), text ? text : "");
    fflush(out_);
}

void BtkLogger::printf(int level, const char* format, ...)
{
    if (level < minimumLevel())
        return;
    char buffer[maxMessage + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    write(level, buffer);
}

// Formats before the level is checked, unlike BtkLogger::printf; both cut the text at maxMessage
// characters.
void logPrintf(int level, const char* format, ...)
{
    char buffer[BtkLogger::maxMessage + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    BtkLogger::instance().write(level, buffer);
}

BtkLogLine::BtkLogLine(BtkLogLine&& other) noexcept
    : level_(other.level_), logger_(other.logger_), text_(std::move(other.text_))
{
    // Empties the source, whose destructor could otherwise write the same text again.
    other.text_.str(std::string());
}

BtkLogLine& BtkLogLine::operator<<(const QString& value)
{
    text_ << value.toLocal8Bit().constData();
    return *this;
}

void BtkLogLine::flush()
{
    std::string text = text_.str();
    if (text.empty() || !logger_)
        return;
    logger_->write(level_, text.c_str());
    // Keeps the destructor from repeating the line; text added after endl starts a new one.
    text_.str(std::string());
}

BtkLogLine logDebug() { return BtkLogLine(LOG_DEBUG, &BtkLogger::instance()); }
BtkLogLine logInfo() { return BtkLogLine(LOG_INFO, &BtkLogger::instance()); }
BtkLogLine logWarning() { return BtkLogLine(LOG_WARNING, &BtkLogger::instance()); }
BtkLogLine logError() { return BtkLogLine(LOG_ERROR, &BtkLogger::instance()); }
