// A piecewise-linear curve y(x) given by points: the shape of every tabulated curve of the
// simulator (standard atmosphere, airfoil coefficients, thermal profiles, instrument scales).
// Lookups clamp to the end values and walk from the segment of the previous lookup, so a
// run of slowly changing arguments costs one or two comparisons each. A lookup moves that
// cached segment: one table must not be looked up from two threads at once.
//
// Text form (whitespace-separated):      Binary form (little-endian, no header):
//   3                                      int32  n
//   0 1.2255                               n x (double x, double y)
//   500 1.1677
//   1000 1.112
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <string>
#include <vector>

class VntInterpTable
{
public:
    VntInterpTable() = default;
    ~VntInterpTable() = default;

    // Appends without an ordering check; append in ascending x or call sort() afterwards.
    void addPoint(double xValue, double yValue);
    // New points are (0, 0); surplus points are dropped.
    void resize(size_t n);
    // Orders the points by x, each y staying with its x; the cached segment is kept.
    void sort();

    double lookup(double xValue)
    {
        // Most lookups of a run end in the cached segment or a neighbour of it: those take
        // the walk's first step here, without a call.
        int32_t i = cachedIndex;
        const int32_t n = static_cast<int32_t>(x.size());
        if (i < 1 || i >= n)
            return lookupBeyondCachedSegment(xValue);
        if (x[i - 1] > xValue) {
            if (i < 2 || x[i - 2] > xValue)
                return lookupBeyondCachedSegment(xValue);
            cachedIndex = --i;
        } else if (xValue > x[i]) {
            if (i + 1 >= n || xValue > x[i + 1])
                return lookupBeyondCachedSegment(xValue);
            cachedIndex = ++i;
        }
        return y[i - 1] + (y[i] - y[i - 1]) * (xValue - x[i - 1]) / (x[i] - x[i - 1]);
    }

    // Text input. False, with a log line naming the source, when the numbers run out or
    // the table could not be looked up (fewer than two points, x not strictly ascending).
    bool read(std::istream& in, const std::string& source = std::string());
    // Text output: the count and then "x y" per line, each line flushed.
    void write(std::ostream& out) const;
    // Binary input from an open file; false on a short file, a negative count or a table
    // that could not be looked up.
    bool readBinary(FILE* file, const std::string& source = std::string());

    // True when the table has at least two points with strictly ascending x.
    bool isLookupReady() const;

    size_t size() const { return x.size(); }

    std::vector<double> x;
    std::vector<double> y;
    int32_t cachedIndex = 1; // segment [x[i-1], x[i]] where the last lookup ended

private:
    // The walk and search of lookup() from the cached segment.
    double lookupBeyondCachedSegment(double xValue);
    bool checkReady(const std::string& source) const;
};
