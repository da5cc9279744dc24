// The scenery's thermal map: how readily each cell of ground starts thermals (0..1), from the
// binary file "terrain.thm" beside the scenery's terrain. Without a map every point reads 0.5.
//
// File, little-endian, no padding:
//   char[4] "THM1"
//   double  south-west latitude, south-west longitude, north-east latitude, north-east longitude
//   int32   columns, rows
//   uint8   rows x columns values, the southernmost row first, each row west to east
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class VntThermalMap
{
public:
    // Loads the file; on any failure (missing, bad magic, bad size or corners, short file) a
    // line on standard error names the file and the map stays as it was.
    bool read(const std::string& path);
    // Writes the map in the same form (to a temporary name, then renamed).
    bool write(const std::string& path) const;
    // Value 0..1 at the point; 0.5 outside the map or without one.
    double lookup(double latitude, double longitude) const;

    bool empty() const { return data.empty(); }

    std::vector<uint8_t> data; // rows x columns
    double swLatitude = 999, swLongitude = 999;   // degrees
    double neLatitude = -999, neLongitude = -999; // degrees
    double cellHeight = 0; // degrees of latitude
    double cellWidth = 0;  // degrees of longitude
    int32_t columns = 0;
    int32_t rows = 0;

    static constexpr size_t headerSize = 44;

private:
    bool readOpen(FILE* file, const std::string& path);
};
