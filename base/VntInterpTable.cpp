/*
 * Loads, checks, orders and searches the points of a piecewise-linear curve. Both readers append
 * points to the parallel arrays x and y and finish with checkReady(), so a true result means that
 * a lookup can divide by every segment's width. The inline lookup() hands over to the search here
 * when the cached segment and its neighbour do not hold the argument. The cached index is only a
 * hint: changing the points does not reset it, and the search corrects it when it falls outside
 * the table.
 */
#include "base/VntInterpTable.h"

#include "base/BtkLogger.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <numeric>
#include <ostream>

void VntInterpTable::addPoint(double xValue, double yValue)
{
    x.push_back(xValue);
    y.push_back(yValue);
}

void VntInterpTable::resize(size_t n)
{
    x.resize(n, 0.0);
    y.resize(n, 0.0);
}

// Sorts a list of indices rather than the points, then builds both arrays from it, which keeps the
// pairs together. Points with equal x keep their order but still fail isLookupReady().
void VntInterpTable::sort()
{
    std::vector<size_t> order(x.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return x[a] < x[b]; });
    std::vector<double> sortedX(x.size()), sortedY(y.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sortedX[i] = x[order[i]];
        sortedY[i] = y[order[i]];
    }
    x.swap(sortedX);
    y.swap(sortedY);
}

// Expects ascending x. For x = 0, 500, 1000, an argument of 1200 runs off the end, caches segment
// 2 and returns the last y. A NaN argument fails both comparisons and yields NaN.
double VntInterpTable::lookupBeyondCachedSegment(double xValue)
{
    const int32_t n = static_cast<int32_t>(x.size());
    if (n < 2) // tables built in code always have two points; never read past the end
        return n == 1 ? y[0] : 0.0;
    // Segment i lies between points i - 1 and i, so valid values are 1 to n - 1; an index left
    // over from a larger table restarts at 1.
    int32_t i = cachedIndex;
    if (i < 1 || i > n - 1)
        i = cachedIndex = 1;
    // Walk a few segments from the cached one; farther, search the rest by halves. Both
    // end on the segment the walk alone would reach, so the result does not depend on the
    // way there.
    constexpr int kWalk = 4;
    if (x[i - 1] > xValue) {
        for (int step = 0; x[i - 1] > xValue; ++step) {
            if (step == kWalk) {
                // The first x above xValue among x[0..i-2]; the segment ends there.
                i = int32_t(std::upper_bound(x.begin(), x.begin() + (i - 1), xValue) - x.begin());
                break;
            }
            --i;
            if (i < 1)
                break;
        }
        // An argument below the first x arrives here with i = 0, from the walk or the search. The
        // cache must stay a valid segment, so it is set to 1.
        if (i < 1) {
            cachedIndex = 1;
            return y[0];
        }
    } else if (xValue > x[i]) {
        for (int step = 0; xValue > x[i]; ++step) {
            if (step == kWalk) {
                // The first x at or above xValue among x[i+1..n-1].
                i = int32_t(std::lower_bound(x.begin() + (i + 1), x.end(), xValue) - x.begin());
                break;
            }
            ++i;
            if (i >= n)
                break;
        }
        if (i >= n) {
            cachedIndex = n - 1;
            return y[n - 1];
        }
    }
    cachedIndex = i;
    return y[i - 1] + (y[i] - y[i - 1]) * (xValue - x[i - 1]) / (x[i] - x[i - 1]);
}

bool VntInterpTable::isLookupReady() const
{
    if (x.size() < 2 || y.size() != x.size())
        return false;
    // Written as a negated "greater" so that a NaN fails as well as a repeated x, which would make
    // the segment width zero.
    for (size_t i = 1; i < x.size(); ++i)
        if (!(x[i] > x[i - 1]))
            return false;
    return true;
}

bool VntInterpTable::checkReady(const std::string& source) const
{
    // Tested separately, though isLookupReady() covers it, so that the log can give the number of
    // points.
    if (x.size() < 2) {
        logPrintf(LOG_ERROR, "VntInterpTable: %s: a table needs at least two points, found %zu",
                  source.c_str(), x.size());
        return false;
    }
    if (!isLookupReady()) {
        logPrintf(LOG_ERROR, "VntInterpTable: %s: x values must strictly ascend", source.c_str());
        return false;
    }
    return true;
}

// A bad count leaves the old points in place. Once the count is read they are gone, and a later
// failure keeps the points read so far, so use the table only after true.
bool VntInterpTable::read(std::istream& in, const std::string& source)
{
    long long count = -1;
    if (!(in >> count) || count < 0) {
        logPrintf(LOG_ERROR, "VntInterpTable: %s: missing or negative point count", source.c_str());
        return false;
    }
    // Grow as the points arrive so that a hostile count cannot allocate by itself.
    x.clear();
    y.clear();
    for (long long i = 0; i < count; ++i) {
        double xValue = 0.0, yValue = 0.0;
        if (!(in >> xValue >> yValue)) {
            logPrintf(LOG_ERROR, "VntInterpTable: %s: %lld points announced, %lld found",
                      source.c_str(), count, i);
            return false;
        }
        addPoint(xValue, yValue);
    }
    return checkReady(source);
}

// Produces the text form that read() takes, with the precision set on the stream.
void VntInterpTable::write(std::ostream& out) const
{
    out << x.size() << std::endl;
    for (size_t i = 0; i < x.size(); ++i)
        out << x[i] << ' ' << y[i] << std::endl;
}

namespace {

// Size must be 4 or 8. The value is built by shifts, so the host's byte order does not matter, and
// copied bytewise into the caller's variable. On a short read the variable is untouched.
bool readLittleEndian(FILE* file, void* value, size_t size)
{
    unsigned char bytes[8];
    if (std::fread(bytes, 1, size, file) != size)
        return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < size; ++i)
        bits |= uint64_t(bytes[i]) << (8 * i);
    if (size == 4) {
        uint32_t narrow = static_cast<uint32_t>(bits);
        std::memcpy(value, &narrow, 4);
    } else {
        std::memcpy(value, &bits, 8);
    }
    return true;
}

// Bytes left from the current position, or -1 when the file cannot tell.
long remainingBytes(FILE* file)
{
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(file);
    // Puts the position back, as the caller goes on reading points from there.
    std::fseek(file, here, SEEK_SET);
    return end < here ? -1 : end - here;
}

} // namespace

bool VntInterpTable::readBinary(FILE* file, const std::string& source)
{
    int32_t count = 0;
    if (!file || !readLittleEndian(file, &count, 4)) {
        logPrintf(LOG_ERROR, "VntInterpTable: %s: file ends before the point count", source.c_str());
        return false;
    }
    long left = remainingBytes(file);
    // A point takes 16 bytes: 3 points need 48, and with 47 left 47 / 16 = 2 refuses them. When
    // the size is unknown (-1) the test is skipped and the loop finds a short file.
    if (count < 0 || (left >= 0 && left / 16 < count)) {
        logPrintf(LOG_ERROR, "VntInterpTable: %s: %d points announced, the file holds %ld bytes of them",
                  source.c_str(), count, left);
        return false;
    }
    resize(0);
    for (int32_t i = 0; i < count; ++i) {
        double xValue = 0.0, yValue = 0.0;
        if (!readLittleEndian(file, &xValue, 8) || !readLittleEndian(file, &yValue, 8)) {
            logPrintf(LOG_ERROR, "VntInterpTable: %s: file ends at point %d of %d", source.c_str(), i,
                      count);
            return false;
        }
        addPoint(xValue, yValue);
    }
    return checkReady(source);
}
