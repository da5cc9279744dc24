/*
 * Loads, saves and samples a grid of one-byte values laid over a latitude and longitude rectangle.
 * Reading opens the file, checks the header, then the size, then the values, and only then
 * replaces the members, so lookups see either the old map or the complete new one. Writing emits
 * the same fields in the order the reader's fixed offsets expect. Lookups divide by the cell sizes
 * derived on reading, so a map filled in by hand needs those set too.
 */
#include "weather/VntThermalMap.h"

#include "base/BtkFileUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

template <class T>
T readAt(const std::string& bytes, size_t offset)
{
    // Copying avoids a misaligned access: the doubles start at offset 4. The caller must ensure
    // that offset plus the size of T lies within the string.
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value); // little-endian host
    return value;
}

template <class T>
void append(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

constexpr int32_t maximumSide = 65536;          // cells a side
constexpr size_t maximumCells = size_t(1) << 28; // 256 MB of map

} // namespace

bool VntThermalMap::read(const std::string& path)
{
    // Only a regular file: a link to a device would otherwise be read for ever.
    FILE* file = Btk::fopenRegularFile(path);
    if (!file) {
        std::fprintf(stderr, "VntThermalMap: failed to open %s\n", path.c_str());
        return false;
    }
    // The parsing is split off so that its early returns all pass through the one fclose below.
    const bool ok = readOpen(file, path);
    std::fclose(file);
    return ok;
}

bool VntThermalMap::readOpen(FILE* file, const std::string& path)
{
    std::string header(headerSize, '\0');
    const size_t headerRead = std::fread(&header[0], 1, headerSize, file);
    // A file of under 4 bytes counts as bad magic; one that starts correctly but ends before 44
    // bytes is reported as a short header.
    if (headerRead < 4 || header.compare(0, 4, "THM1") != 0) {
        std::fprintf(stderr, "Invalid thermal map file %s: bad magic!\n", path.c_str());
        return false;
    }
    if (headerRead < headerSize) {
        std::fprintf(stderr, "Invalid thermal map file %s: short header (%zu bytes)!\n", path.c_str(), headerRead);
        return false;
    }
    const double south = readAt<double>(header, 4), west = readAt<double>(header, 12);
    const double north = readAt<double>(header, 20), east = readAt<double>(header, 28);
    const int32_t cols = readAt<int32_t>(header, 36), rowCount = readAt<int32_t>(header, 40);
    std::fprintf(stderr, "Thermal Map:\n  SW corner..: %gN, %gE\n  NE corner..: %gN, %gE\n  pixels.....: %d x %d\n",
                 south, west, north, east, cols, rowCount);
    // The negated comparisons also reject NaN corners. The signs are checked before the casts to
    // size_t, where a negative count would become huge. Both sides may pass and the product still
    // fail: 65536 x 65536 is 2^32 cells, over the limit of 2^28.
    if (cols <= 0 || rowCount <= 0 || cols > maximumSide || rowCount > maximumSide || !(north > south) ||
        !(east > west) || !std::isfinite(north - south) || !std::isfinite(east - west) ||
        size_t(cols) * size_t(rowCount) > maximumCells) {
        std::fprintf(stderr, "Invalid thermal map file %s: bad size or corners!\n", path.c_str());
        return false;
    }
    // The file's own size bounds what is allocated, not the header's claim.
    const size_t cells = size_t(cols) * size_t(rowCount);
    struct stat info{};
    // A failed fstat gives 0 and so ends as a short file. Bytes beyond the expected cells are
    // ignored.
    const size_t valueBytes = fstat(fileno(file), &info) == 0 && size_t(info.st_size) > headerSize
                                  ? size_t(info.st_size) - headerSize
                                  : 0;
    std::vector<uint8_t> values(std::min(cells, valueBytes));
    const size_t valuesRead = values.empty() ? 0 : std::fread(values.data(), 1, values.size(), file);
    if (valuesRead < cells) {
        std::fprintf(stderr, "Invalid thermal map file %s: short file (%zu of %zu value bytes)!\n", path.c_str(),
                     valuesRead, cells);
        return false;
    }
    // Nothing above has touched the members, which is what keeps the old map after a failure.
    swLatitude = south;
    swLongitude = west;
    neLatitude = north;
    neLongitude = east;
    columns = cols;
    rows = rowCount;
    cellHeight = (north - south) / rows;
    cellWidth = (east - west) / columns;
    std::fprintf(stderr, "  pixel size.: %g x %g\n", cellWidth, cellHeight);
    data.swap(values);
    return true;
}

bool VntThermalMap::write(const std::string& path) const
{
    std::string bytes("THM1");
    append(bytes, swLatitude);
    append(bytes, swLongitude);
    append(bytes, neLatitude);
    append(bytes, neLongitude);
    append(bytes, columns);
    append(bytes, rows);
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    return Btk::writeFileAtomic(path, bytes);
}

double VntThermalMap::lookup(double latitude, double longitude) const
{
    if (data.empty() || cellHeight <= 0.0 || cellWidth <= 0.0)
        return 0.5;
    // Truncation towards zero: up to one cell south or west of the map reads its edge.
    const double row = std::trunc((latitude - swLatitude) / cellHeight);
    // Tested as doubles, before any cast, so NaN and huge values fail here. A point half a cell
    // south truncates to -0.0, which passes as row 0.
    if (!(row >= 0.0 && row < rows))
        return 0.5;
    const double column = std::trunc((longitude - swLongitude) / cellWidth);
    if (!(column >= 0.0 && column < columns))
        return 0.5;
    // With 4 columns, row 2 and column 1 give index 9; a stored 51 reads as 0.2.
    return data[size_t(row) * size_t(columns) + size_t(column)] / 255.0;
}
