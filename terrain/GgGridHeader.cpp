/*
 * Reads the header of a terrain grid file and judges whether its numbers are usable. read takes
 * the fields in file order and stops at the first short read, leaving the fields read so far
 * changed. It does not check their values, so isUsable has to be asked before the counts and
 * spacing are relied on.
 */
#include "terrain/GgGridHeader.h"

#include "terrain/GgBinaryIO.h"

#include <cmath>
#include <cstring>

namespace {

// A zero-terminated string padded to an even field size; longer names are not a grid.
bool readEvenString(FILE* file, std::string& out)
{
    constexpr size_t maxLength = 4096;
    out.clear();
    for (;;) {
        int c = std::fgetc(file);
        if (c == EOF)
            return false;
        if (c == 0)
            break;
        if (out.size() == maxLength)
            return false;
        out.push_back(char(c));
    }
    // The zero byte counts towards the even size: "abc" takes 4 bytes and has no padding, "abcd"
    // takes 5 and is followed by one more. An empty string takes 2.
    if (out.size() % 2 == 0 && std::fgetc(file) == EOF)
        return false;
    return true;
}

} // namespace

bool GgGridHeader::read(FILE* file)
{
    char magic[4];
    if (!GgBinary::readArray(file, magic, 4))
        return false;
    if (std::memcmp(magic, "GGFX", 4) != 0) {
        std::fprintf(stderr, "Invalid magic in file header!\n");
        return false;
    }
    if (!GgBinary::read(file, versionMajor) || !GgBinary::read(file, versionMinor) || !GgBinary::read(file, lat0) ||
        !GgBinary::read(file, lon0) || !GgBinary::read(file, dlat) || !GgBinary::read(file, dlon) ||
        !GgBinary::read(file, rows) || !GgBinary::read(file, cols) || !GgBinary::read(file, levels))
        return false;
    // Version 1.1 takes this branch and leaves the product fields as they were; version 1.2 goes
    // on to read them.
    if (versionMajor == 0 || versionMinor < 2) {
        char reserved[64];
        return GgBinary::readArray(file, reserved, sizeof(reserved));
    }
    uint32_t trailer[4];
    return GgBinary::read(file, productNumber) && readEvenString(file, productName) &&
           readEvenString(file, productInfo) && GgBinary::readArray(file, trailer, 4);
}

bool GgGridHeader::isUsable(std::string& problem) const
{
    // Written as !(dlat > 0) so that NaN is refused along with zero and negative spacing.
    if (!std::isfinite(lat0) || !std::isfinite(lon0) || !(dlat > 0) || !(dlon > 0) || !std::isfinite(dlat) ||
        !std::isfinite(dlon)) {
        problem = "bad corner or spacing";
        return false;
    }
    if (levels < 1 || levels > 16) {
        problem = "levels out of range: " + std::to_string(levels);
        return false;
    }
    // The range check above keeps the shift between 0 and 15: 5 levels need 16 x 16 cells, 16
    // levels need 32768 x 32768.
    int32_t cells = int32_t(1) << (levels - 1);
    if (rows != cells || cols != cells) {
        problem = "grid of " + std::to_string(rows) + " x " + std::to_string(cols) + " cells does not fit " +
                  std::to_string(levels) + " levels";
        return false;
    }
    return true;
}

bool GgGridHeader::hasNormals() const
{
    // For 1.1 the float is about 1.10000002, which passes the comparison with the double 1.1; 1.0
    // does not.
    float version = float(versionMajor + versionMinor / 10.0);
    return double(version) >= 1.1;
}
