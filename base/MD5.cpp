/*
 * Computes an MD5 digest from data that arrives in pieces of any size. The update() overloads for
 * streams and files feed blocks to the memory one, which counts bits, gathers bytes in a 64-byte
 * buffer and passes each full block to transform(). That mixes the block into the four state
 * words. finalize() pads the message through the same update() path and stores the digest, so it
 * must come after the last update() and before the hex methods; an object serves one message only.
 */
#include "base/MD5.h"

#include <cstring>
#include <iostream>

namespace {

// n must be 1 to 31, since a shift by 32 is undefined; the amounts in S run from 4 to 23.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

const uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotation of step i: each group of 16 steps repeats its own four amounts.
const int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const char* const finalizedUpdate = "MD5::update:  Can't update a finalized digest!";

} // namespace

MD5::MD5()
{
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    count_[0] = count_[1] = 0;
    memset(buffer_, 0, sizeof buffer_);
    memset(digest_, 0, sizeof digest_);
}

void MD5::transform(const uint8_t block[64])
{
    uint32_t x[16];
    // Words are assembled low byte first whatever the host's byte order: bytes 01 02 03 04 give
    // 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // Each group of 16 steps uses every word of the block once, in its own order: in the second
    // group i = 16 takes word 1 and i = 17 word 6.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0: f = F(b, c, d); g = i; break;
        case 1: f = G(b, c, d); g = (5 * i + 1) % 16; break;
        case 2: f = H(b, c, d); g = (3 * i + 5) % 16; break;
        default: f = I(b, c, d); g = (7 * i) % 16; break;
        }
        uint32_t next = b + rotl(a + f + K[i] + x[g], S[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The result is added to the old state, not stored over it, so the digest depends on all
    // earlier blocks and their order.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void MD5::update(const void* data, uint32_t length)
{
    if (finalized_) {
        std::cerr << finalizedUpdate << std::endl;
        return;
    }
    auto* input = static_cast<const uint8_t*>(data);
    // Bytes already waiting in the buffer: the bit count divided by 8, modulo 64. It must be taken
    // before the count moves.
    uint32_t index = (count_[0] >> 3) & 0x3F;
    uint32_t bitsLow = length << 3;
    count_[0] += bitsLow;
    // A sum smaller than what was added means the low word wrapped, so one is carried.
    if (count_[0] < bitsLow)
        ++count_[1];
    // The top three bits of length, which the shift by 3 pushed out of bitsLow.
    count_[1] += length >> 29;

    uint32_t partLen = 64 - index;
    uint32_t i = 0;
    // With 10 bytes waiting and length 100, 54 bytes complete the buffer, no whole block follows,
    // and the last 46 are kept for the next call.
    if (length >= partLen) {
        memcpy(buffer_ + index, input, partLen);
        transform(buffer_);
        for (i = partLen; i + 63 < length; i += 64)
            transform(input + i);
        index = 0;
    }
    memcpy(buffer_ + index, input + i, length - i);
}

void MD5::update(std::istream& stream)
{
    char block[1024];
    // A short last read sets the fail state but still delivers its bytes, so they are added before
    // the loop ends.
    while (stream.good()) {
        stream.read(block, sizeof block);
        std::streamsize n = stream.gcount();
        if (n > 0)
            update(block, static_cast<uint32_t>(n));
    }
}

void MD5::update(FILE* file)
{
    if (!file)
        return;
    uint8_t block[1024];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        update(block, static_cast<uint32_t>(n));
    fclose(file);
}

void MD5::finalize()
{
    if (finalized_) {
        std::cerr << "MD5::finalize:  Already finalized this digest!" << std::endl;
        return;
    }
    // The message length is saved first, because the padding below goes through update() and
    // raises the count.
    uint8_t bits[8];
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<uint8_t>(count_[0] >> (8 * i));
        bits[i + 4] = static_cast<uint8_t>(count_[1] >> (8 * i));
    }
    static const uint8_t padding[64] = {0x80};
    uint32_t index = (count_[0] >> 3) & 0x3F;
    // Pads to 56 modulo 64, leaving 8 bytes for the length. With 3 bytes waiting it adds 53; with
    // 60 there is no room left, so it adds 60 and fills a second block.
    uint32_t padLen = index < 56 ? 56 - index : 120 - index;
    update(padding, padLen);
    update(bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest_[i * 4 + j] = static_cast<uint8_t>(state_[i] >> (8 * j));
    memset(buffer_, 0, sizeof buffer_);
    // Set last, since update() refuses data once this is true and the padding needs it.
    finalized_ = true;
}

char* MD5::hex_digest() const
{
    if (!finalized_) {
        std::cerr << "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!" << std::endl;
        // Even the empty result is a new array, so the caller can use delete[] in both cases.
        char* empty = new char[1];
        empty[0] = 0;
        return empty;
    }
    static const char digits[] = "0123456789abcdef";
    char* text = new char[33];
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = digits[digest_[i] >> 4];
        text[2 * i + 1] = digits[digest_[i] & 0xF];
    }
    text[32] = 0;
    return text;
}

std::string MD5::hexDigest() const
{
    char* text = hex_digest();
    std::string out(text);
    delete[] text;
    return out;
}
