/*
 * Loads a family of curves, each a key followed by a complete one-dimensional table. The text and
 * binary readers run the same course: read the count, clear the old curves, let each
 * VntInterpTable read and check itself, then check the keys together. Keys and tables grow in
 * step, so index k means the same curve in both.
 */
#include "base/VntInterpTable2D.h"

#include "base/BtkLogger.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>

bool VntInterpTable2D::checkKeys(const std::string& source) const
{
    if (keys.empty()) {
        logPrintf(LOG_ERROR, "VntInterpTable2D: %s: no curve", source.c_str());
        return false;
    }
    // blendAt() takes the first larger key as the upper curve and divides by the gap between
    // neighbours, so equal or falling keys would spoil the blend; the negated test also catches
    // NaN beside another key.
    for (size_t k = 1; k < keys.size(); ++k) {
        if (!(keys[k] > keys[k - 1])) {
            logPrintf(LOG_ERROR, "VntInterpTable2D: %s: keys must strictly ascend (%g after %g)",
                      source.c_str(), keys[k], keys[k - 1]);
            return false;
        }
    }
    return true;
}

bool VntInterpTable2D::read(std::istream& in, const std::string& source)
{
    long long count = -1;
    if (!(in >> count) || count < 0) {
        logPrintf(LOG_ERROR, "VntInterpTable2D: %s: missing or negative curve count", source.c_str());
        return false;
    }
    keys.clear();
    tables.clear();
    for (long long i = 0; i < count; ++i) {
        double key = 0.0;
        if (!(in >> key)) {
            logPrintf(LOG_ERROR, "VntInterpTable2D: %s: file ends before curve %lld of %lld",
                      source.c_str(), i, count);
            return false;
        }
        VntInterpTable table;
        // The table logs its own failure, so no second message is needed here.
        if (!table.read(in, source))
            return false;
        // The key is stored only after its table has been read, so a failure never leaves a key
        // without a curve.
        keys.push_back(key);
        tables.push_back(std::move(table));
    }
    return checkKeys(source);
}

bool VntInterpTable2D::readBinary(FILE* file, const std::string& source)
{
    unsigned char bytes[8];
    if (!file || std::fread(bytes, 1, 4, file) != 4) {
        logPrintf(LOG_ERROR, "VntInterpTable2D: %s: file ends before the curve count", source.c_str());
        return false;
    }
    // The bytes are joined as unsigned, low byte first, and only then made signed: FF FF FF FF
    // becomes -1 and is refused below.
    const int32_t count = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                               uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    if (count < 0) {
        logPrintf(LOG_ERROR, "VntInterpTable2D: %s: negative curve count %d", source.c_str(), count);
        return false;
    }
    keys.clear();
    tables.clear();
    for (int32_t i = 0; i < count; ++i) {
        if (std::fread(bytes, 1, 8, file) != 8) {
            logPrintf(LOG_ERROR, "VntInterpTable2D: %s: file ends before key %d of %d", source.c_str(), i,
                      count);
            return false;
        }
        uint64_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= uint64_t(bytes[b]) << (8 * b);
        double key = 0.0;
        static_assert(sizeof key == sizeof bits, "IEEE 754 double expected");
        std::memcpy(&key, &bits, 8);
        VntInterpTable table;
        // The table's reader stops just after its last point, where the next key begins.
        if (!table.readBinary(file, source))
            return false;
        keys.push_back(key);
        tables.push_back(std::move(table));
    }
    // Checked last, so a false result here leaves all the curves loaded; a count of 0 also ends
    // here, as a failure.
    return checkKeys(source);
}
