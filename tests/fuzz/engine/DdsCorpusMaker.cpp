// Writes the smoke corpus of the DDS fuzz harness into a folder: a few small DDS files
// that load, a few that lie in their header, and gzip-compressed copies.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Builds a DDS header as 32 words, 128 bytes in all: the magic in word 0 and the fields after it.
// Words the constructor leaves alone stay zero.
struct Header
{
    uint32_t words[32] = {};
    Header(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipCount)
    {
        std::memcpy(&words[0], "DDS ", 4);
        words[1] = 124;
        words[2] = 0x81007;
        words[3] = height;
        words[4] = width;
        words[7] = mipCount;
        words[19] = 32;
        // A null fourCC selects plain 32-bit pixels, so a 2x2 image needs 2 * 2 * 4 = 16 bytes
        // after the header.
        words[20] = fourCC ? 0x4 : 0x1;
        if (fourCC)
            std::memcpy(&words[21], fourCC, 4);
        words[22] = fourCC ? 0 : 32;
        words[27] = 0x1000;
    }
    std::string bytes() const
    {
        std::string out(128, '\0');
        // Shifting the words out low byte first fixes the file's byte order: a height of 16 in
        // word 3 becomes 16, 0, 0, 0 at offsets 12 to 15.
        for (int i = 0; i < 32; ++i)
            for (int k = 0; k < 4; ++k)
                out[size_t(4 * i + k)] = char(words[i] >> (8 * k));
        return out;
    }
};

// Gives repeatable filler: bytes 0, 1 and 2 are 11, 48 and 85, and byte 7 is 270, cut to 14.
std::string pixels(size_t size)
{
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = char(i * 37 + 11);
    return out;
}

bool writePlain(const std::string& path, const std::string& contents)
{
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = fwrite(contents.data(), 1, contents.size(), out) == contents.size();
    // fclose comes before the test of ok, so the file is closed even after a short write, and
    // buffered data that fails to reach the disk still counts as an error. Empty contents succeed,
    // which the stamp relies on.
    return fclose(out) == 0 && ok;
}

bool writeGzip(const std::string& path, const std::string& contents)
{
    gzFile out = gzopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = gzwrite(out, contents.data(), unsigned(contents.size())) == int(contents.size());
    // gzclose writes out what zlib still holds, so its result matters as much as that of gzwrite.
    return gzclose(out) == Z_OK && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_dds_corpus <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir);
    struct Entry
    {
        const char* name;
        std::string contents;
    };
    // Block formats round each side up to 4 pixels. The 16x16 DXT5 chain has 16 blocks of 16
    // bytes, then 4, then one each for 4x4, 2x2 and 1x1, hence 256 + 64 + 16 + 16 + 16.
    const Entry entries[] = {
        {"dxt1_4x4", Header("DXT1", 4, 4, 1).bytes() + pixels(8)},
        {"dxt5_16x16_chain", Header("DXT5", 16, 16, 5).bytes() + pixels(256 + 64 + 16 + 16 + 16)},
        {"dxt3_8x4_no_count", Header("DXT3", 8, 4, 0).bytes() + pixels(32)},
        {"rgba32_2x2", Header(nullptr, 2, 2, 1).bytes() + pixels(16)},
        {"dxt2", Header("DXT2", 4, 4, 1).bytes() + pixels(16)},
        {"dxt1_12x16_chain", Header("DXT1", 12, 16, 5).bytes() + pixels(160)},
        {"dxt1_huge_count", Header("DXT1", 4, 4, 0xFFFFFFFFu).bytes() + pixels(8)},
    };
    for (const Entry& e : entries) {
        if (!writePlain(dir + "/" + e.name + ".dds", e.contents) ||
            !writeGzip(dir + "/" + e.name + ".dds.gz", e.contents)) {
            fprintf(stderr, "make_dds_corpus: cannot write %s\n", e.name);
            return 1;
        }
    }
    // The stamp comes last, so a run that fails on an entry returns without writing it.
    return writePlain(dir + "/corpus.stamp", "") ? 0 : 1;
}
