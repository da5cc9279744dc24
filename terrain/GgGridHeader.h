// Header of a terrain grid file (".grd"): magic "GGFX", version, south-west corner,
// vertex spacing, cell counts and tile levels, followed by an extension that depends on
// the version. Layout (little-endian):
//   "GGFX" u16 major u16 minor f64 lat0 f64 lon0 f64 dlat f64 dlon i32 rows i32 cols u32 levels
//   then, for major 0 or minor < 2, 64 bytes to skip; otherwise u32 product number, two
//   zero-terminated strings (each padded to an even size), and 16 bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class GgGridHeader
{
public:
    // Reads the header from the file's current position; false on a short read or a wrong
    // magic ("Invalid magic in file header!" on standard error).
    bool read(FILE* file);

    // Whether the numbers can describe a grid the terrain can hold: positive finite
    // spacing, 2^(levels - 1) cells in each direction, levels 1 to 16. Otherwise false
    // with the reason in `problem`.
    bool isUsable(std::string& problem) const;

    // Tile files of version 1.1 and later carry vertex normals (the comparison is done in
    // single precision, as the files were made with it).
    bool hasNormals() const;

    uint16_t versionMajor = 0, versionMinor = 0;
    double lat0 = 0, lon0 = 0; // degrees, south-west vertex
    double dlat = 0, dlon = 0; // degrees between vertex rows / columns
    int32_t rows = 0, cols = 0; // cells
    uint32_t levels = 0;        // tile levels L
    uint32_t productNumber = 0;
    std::string productName, productInfo;
};
