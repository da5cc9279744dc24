/*
 * Reads, writes and interpolates a colour ramp held as two parallel vectors, heights and colours.
 * Reading sizes both through resize before filling them, so a bad height leaves the table partly
 * filled, whereas a bad count leaves it untouched. Lookup relies on ascending heights, which
 * reading does not check.
 */
#include "weather/VntCloudColorTable.h"

#include "weather/VntCloudBytes.h"

#include <cmath>

bool VntCloudColorTable::read(VntCloudBytesIn& in, std::string& error)
{
    int32_t n = 0;
    if (!in.readI32(n)) {
        error = "no colour count";
        return false;
    }
    // Dividing the bytes left avoids an overflowing product and bounds the allocation: 20 bytes
    // left admit 2 entries.
    if (n < 0 || size_t(n) > in.remaining() / entryBytes) {
        error = "colour count " + std::to_string(n) + " does not fit the file";
        return false;
    }
    resize(size_t(n));
    for (size_t i = 0; i < size_t(n); ++i) {
        uint8_t rgba[4] = {}; // readBytes fills it; the size was checked above
        in.readF32(keys[i]);
        in.readBytes(rgba, 4);
        if (!std::isfinite(keys[i])) {
            error = "colour height " + std::to_string(i) + " is not a number";
            return false;
        }
        for (int c = 0; c < 4; ++c)
            colours[i][size_t(c)] = float(rgba[c]) / 255.0f;
    }
    return true;
}

void VntCloudColorTable::write(std::string& out) const
{
    VntCloudBytesOut::putI32(out, int32_t(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        VntCloudBytesOut::putF32(out, keys[i]);
        // Rounding restores the byte that was read; fmax turns a channel that is not a number into
        // 0.
        for (float channel : colours[i])
            VntCloudBytesOut::putU8(out, uint8_t(std::lround(std::fmin(std::fmax(channel, 0.0f), 1.0f) * 255.0f)));
    }
}

VntCloudColorTable::Colour VntCloudColorTable::lookup(float height) const
{
    const size_t n = keys.size();
    if (n == 0)
        return Colour{0, 0, 0, 0};
    if (height <= keys[0])
        return colours[0];
    for (size_t i = 1; i < n; ++i) {
        // The first greater key ends the scan, so the divisor is above 0 even with duplicate keys.
        // Keys 0 and 200 at height 50 give t = 0.25.
        if (height < keys[i]) {
            const float t = (height - keys[i - 1]) / (keys[i] - keys[i - 1]);
            Colour c;
            for (size_t k = 0; k < 4; ++k)
                c[k] = colours[i - 1][k] + (colours[i][k] - colours[i - 1][k]) * t;
            return c;
        }
    }
    return colours[n - 1];
}

void VntCloudColorTable::resize(size_t n)
{
    keys.resize(n, 0.0f);
    colours.resize(n, Colour{0, 0, 0, 0});
}

VntCloudColorTable::Colour VntCloudColorTable::colourOr(size_t i) const
{
    if (colours.empty())
        return Colour{0, 0, 0, 0};
    return colours[i < colours.size() ? i : colours.size() - 1];
}
