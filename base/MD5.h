// MD5 message digest (RFC 1321) over data given in pieces: memory, a stream or a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>

class MD5
{
public:
    MD5();

    void update(const void* buffer, uint32_t length);
    void update(std::istream& stream);
    // Adds the file's whole content, then closes it.
    void update(FILE* file);
    void finalize();
    // 32 lower-case hex digits in a new array the caller frees with delete[]; empty
    // before finalize().
    char* hex_digest() const;
    // The same as a string.
    std::string hexDigest() const;

private:
    void transform(const uint8_t block[64]);

    uint32_t state_[4];
    uint32_t count_[2]; // bits added, low word first
    uint8_t buffer_[64];
    uint8_t digest_[16];
    bool finalized_ = false;
};
