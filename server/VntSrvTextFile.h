// A text file of the server's operator in the servers folder (the message of the day, the
// kill file), read as a file others write is read: only a regular file whose resolved
// path lies inside the folder, opened without waiting on a FIFO or a device, at most
// `maxBytes` of it, each line cut to `maxLineBytes` and read as Latin-1 when it is not
// UTF-8 (an editor of the 8-bit era saved it).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class VntSrvTextFile
{
public:
    static constexpr size_t maxLineBytes = 1023;
    static constexpr size_t maxBytes = 64 * 1024;

    VntSrvTextFile() = default;
    ~VntSrvTextFile();
    VntSrvTextFile(const VntSrvTextFile&) = delete;
    VntSrvTextFile& operator=(const VntSrvTextFile&) = delete;

    // Opens folder + "/" + name; false with the reason when it is missing or refused.
    bool open(const std::string& folder, const std::string& name, std::string& refusal);
    // The next line without its line end, as UTF-8; `cut` when it was longer than the
    // limit (the rest of it is skipped). False at the end of the file or of `maxBytes`.
    bool readLine(std::string& line, bool& cut);
    // The reading stopped at `maxBytes` before the file's end.
    bool truncated() const { return stoppedAtLimit; }

private:
    int next();

    FILE* file = nullptr;
    size_t bytesRead = 0;
    bool stoppedAtLimit = false;
};
