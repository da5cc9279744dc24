/*
 * Pulls a file through one 64 KiB buffer and hands it out line by line. getLine copies from the
 * unread span between begin_ and end_ and calls fill when that span is empty. done_ stops reading
 * for whatever reason, while failed_ marks the early endings and stays set until the next open.
 */
#include "base/BtkLineReader.h"

#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t bufferSize = 65536;

} // namespace

BtkLineReader::BtkLineReader(const std::string& path, size_t maxLineLength, size_t maxFileBytes)
{
    open(path, maxLineLength, maxFileBytes);
}

BtkLineReader::~BtkLineReader()
{
    close();
}

bool BtkLineReader::open(const std::string& path, size_t maxLineLength, size_t maxFileBytes)
{
    close();
    path_ = path;
    maxLine_ = maxLineLength;
    maxFile_ = maxFileBytes;
    bytesRead_ = 0;
    // Drops bytes still buffered from a previously opened file.
    begin_ = end_ = 0;
    failed_ = cut_ = false;
    lineNumber_ = 0;
    openError_.clear();
    int fd = Btk::openRegularFile(path, &openError_);
    if (fd < 0)
        return false;
    struct stat info{};
    // Refuses an oversized file before reading any of it; fill checks again, since the file may
    // grow meanwhile.
    if (maxFile_ != noFileBound && fstat(fd, &info) == 0 && size_t(info.st_size) > maxFile_) {
        openError_ = "larger than " + std::to_string(maxFile_) + " bytes";
        logWarning() << "Refused to read " << path << ": " << openError_;
        ::close(fd);
        return false;
    }
    if (!buffer_)
        buffer_.reset(new char[bufferSize]);
    fd_ = fd;
    done_ = false;
    return true;
}

void BtkLineReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    done_ = true;
}

// False means either the end of the file or a failure; getLine tells them apart by failed_.
bool BtkLineReader::fill()
{
    ssize_t n;
    do
        n = ::read(fd_, buffer_.get(), bufferSize);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        giveUp(std::string("read error: ") + strerror(errno));
        return false;
    }
    begin_ = 0;
    end_ = size_t(n);
    bytesRead_ += end_;
    if (maxFile_ != noFileBound && bytesRead_ > maxFile_) {
        giveUp("grew past " + std::to_string(maxFile_) + " bytes");
        return false;
    }
    return n > 0;
}

// Leaves the descriptor to close(), so isOpen() stays true after a failure.
void BtkLineReader::giveUp(const std::string& reason)
{
    logWarning() << "Stopped reading " << path_ << " after line " << lineNumber_ << ": " << reason;
    failed_ = true;
    done_ = true;
}

bool BtkLineReader::getLine(std::string& line)
{
    line.clear();
    cut_ = false;
    if (done_)
        return false;
    size_t length = 0; // of the whole line, the skipped part too
    // Separates a last line without a line end from a plain end: "a\nb" yields "a" and "b", "a\n"
    // only "a".
    bool any = false;
    for (;;) {
        if (begin_ == end_ && !fill()) {
            if (failed_ || !any) {
                done_ = true;
                return false;
            }
            done_ = true; // a last line without a line end
            ++lineNumber_;
            return true;
        }
        any = true;
        const char* start = buffer_.get() + begin_;
        const size_t available = end_ - begin_;
        const char* lineEnd = static_cast<const char*>(memchr(start, '\n', available));
        const size_t taken = lineEnd ? size_t(lineEnd - start) : available;
        // With a bound of 5, "abcdefgh" keeps "abcde" while length reaches 8, which sets cut_; the
        // rest is consumed so that the next call starts on the next line.
        if (line.size() < maxLine_)
            line.append(start, std::min(taken, maxLine_ - line.size()));
        length += taken;
        cut_ = length > maxLine_;
        begin_ += taken + (lineEnd ? 1 : 0);
        if (lineEnd) {
            ++lineNumber_;
            return true;
        }
        // Tested only after a chunk without a line end, so a long line that ends in the current
        // chunk is still returned, cut.
        if (length > giveUpBytes) {
            giveUp("no line end in " + std::to_string(giveUpBytes) + " bytes");
            line.clear();
            return false;
        }
    }
}
