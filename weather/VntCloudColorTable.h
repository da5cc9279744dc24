// A cloud's colour by height above its base: entries in ascending order of height, linear
// between them, the end colours beyond them. Models store it with bytes per channel; the
// table keeps each channel as the byte / 255.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class VntCloudBytesIn;

class VntCloudColorTable
{
public:
    using Colour = std::array<float, 4>; // red, green, blue, alpha, 0..1

    // The count (i32) and the entries (f32 height, four bytes). False, with the reason in
    // error, when the count is negative or larger than the bytes left can hold.
    bool read(VntCloudBytesIn& in, std::string& error);
    void write(std::string& out) const;

    // Colour at a height (m above the cloud's origin); transparent black for an empty table.
    Colour lookup(float height) const;
    // n entries; new ones are height 0 and colour 0.
    void resize(size_t n);
    size_t size() const { return keys.size(); }
    // Entry i, or the last one when the table is shorter; transparent black when empty.
    Colour colourOr(size_t i) const;

    std::vector<float> keys;     // m, ascending
    std::vector<Colour> colours; // as many as keys

    static constexpr size_t entryBytes = 8;
};
