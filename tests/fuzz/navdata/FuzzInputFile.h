// The readers take paths: each input is written to one private temporary file first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Owns the temporary file: the constructor creates it, the destructor deletes it.
class FuzzInputFile
{
public:
    FuzzInputFile()
    {
        char pattern[] = "/tmp/vt-fuzz-XXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        path_ = pattern;
    }
    ~FuzzInputFile() { unlink(path_.c_str()); }

    // Replaces the whole content, so nothing of the previous input remains.
    const std::string& write(const uint8_t* data, size_t size) const
    {
        FILE* file = fopen(path_.c_str(), "wb");
        if (file) {
            if (size)
                fwrite(data, 1, size, file);
            fclose(file);
        }
        return path_;
    }

private:
    std::string path_;
};

// The static object is created on the first call and removed at normal process exit; the returned
// path stays valid between calls.
inline const std::string& fuzzInputFile(const uint8_t* data, size_t size)
{
    static const FuzzInputFile file;
    return file.write(data, size);
}
