#include "weather/VntThermalMap.h"

#include "base/BtkFileUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

template <class T>
T readAt(const std::string& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value); // little-endian host
    return value;
}

template <class T>
void append(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

constexpr int32_t maximumSide = 65536; // cells a side

} // namespace

bool VntThermalMap::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "VntThermalMap: failed to open %s\n", path.c_str());
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 4 || bytes.compare(0, 4, "THM1") != 0) {
        std::fprintf(stderr, "Invalid thermal map file %s: bad magic!\n", path.c_str());
        return false;
    }
    if (bytes.size() < headerSize) {
        std::fprintf(stderr, "Invalid thermal map file %s: short header (%zu bytes)!\n", path.c_str(), bytes.size());
        return false;
    }
    const double south = readAt<double>(bytes, 4), west = readAt<double>(bytes, 12);
    const double north = readAt<double>(bytes, 20), east = readAt<double>(bytes, 28);
    const int32_t cols = readAt<int32_t>(bytes, 36), rowCount = readAt<int32_t>(bytes, 40);
    std::fprintf(stderr, "Thermal Map:\n  SW corner..: %gN, %gE\n  NE corner..: %gN, %gE\n  pixels.....: %d x %d\n",
                 south, west, north, east, cols, rowCount);
    if (cols <= 0 || rowCount <= 0 || cols > maximumSide || rowCount > maximumSide || !(north > south) ||
        !(east > west) || !std::isfinite(north - south) || !std::isfinite(east - west)) {
        std::fprintf(stderr, "Invalid thermal map file %s: bad size or corners!\n", path.c_str());
        return false;
    }
    const size_t cells = size_t(cols) * size_t(rowCount);
    if (bytes.size() - headerSize < cells) {
        std::fprintf(stderr, "Invalid thermal map file %s: short file (%zu of %zu value bytes)!\n", path.c_str(),
                     bytes.size() - headerSize, cells);
        return false;
    }
    swLatitude = south;
    swLongitude = west;
    neLatitude = north;
    neLongitude = east;
    columns = cols;
    rows = rowCount;
    cellHeight = (north - south) / rows;
    cellWidth = (east - west) / columns;
    std::fprintf(stderr, "  pixel size.: %g x %g\n", cellWidth, cellHeight);
    data.assign(bytes.begin() + headerSize, bytes.begin() + long(headerSize + cells));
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
    if (!(row >= 0.0 && row < rows))
        return 0.5;
    const double column = std::trunc((longitude - swLongitude) / cellWidth);
    if (!(column >= 0.0 && column < columns))
        return 0.5;
    return data[size_t(row) * size_t(columns) + size_t(column)] / 255.0;
}
