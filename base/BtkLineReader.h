// Reads the lines of a text file from outside (waypoints, airspace, IGC, help, messages)
// with bounded memory. Only a regular file opens (Btk::openRegularFile: links followed, a
// FIFO or a device refused without blocking). A line keeps at most its bound and the rest
// of a longer line is skipped in chunks; a file that runs giveUpBytes without a line end
// is given up with a log line, so a damaged download or a link to a device costs neither
// memory nor time. A reader that keeps the whole file also bounds the file's size.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class BtkLineReader
{
public:
    // Bytes without a line end after which the rest of a file is given up.
    static constexpr size_t giveUpBytes = size_t(4) << 20;
    static constexpr size_t noFileBound = 0;

    BtkLineReader() = default;
    BtkLineReader(const std::string& path, size_t maxLineLength, size_t maxFileBytes = noFileBound);
    ~BtkLineReader();
    BtkLineReader(const BtkLineReader&) = delete;
    BtkLineReader& operator=(const BtkLineReader&) = delete;

    // False (the reason in openError) when the file is missing, not a regular file or,
    // with a file bound, larger than it.
    bool open(const std::string& path, size_t maxLineLength, size_t maxFileBytes = noFileBound);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& openError() const { return openError_; }

    // The next line without its "\n" (a "\r" before it stays), at most maxLineLength
    // characters. False at the end, after a read error and once the file is given up.
    bool getLine(std::string& line);
    // The last line was longer than the bound and has been cut to it.
    bool lineCut() const { return cut_; }
    // Reading stopped before the end (a read error, a file given up): what was read is
    // not the whole file.
    bool failed() const { return failed_; }
    int lineNumber() const { return lineNumber_; }
    const std::string& path() const { return path_; }

private:
    bool fill();
    void giveUp(const std::string& reason);

    int fd_ = -1;
    std::string path_;
    std::string openError_;
    size_t maxLine_ = 0;
    size_t maxFile_ = noFileBound;
    size_t bytesRead_ = 0;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool done_ = true;
    bool failed_ = false;
    bool cut_ = false;
    int lineNumber_ = 0;
};
