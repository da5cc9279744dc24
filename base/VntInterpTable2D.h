// A family of VntInterpTable curves indexed by a second key (a lift curve per Reynolds
// number, a lift profile per relative height). Each curve clamps in its own argument; the
// key is interpolated linearly and extrapolated beyond the first and last curves.
//
// Text form: the count m, then m times a key followed by one VntInterpTable in text form.
// Binary form: int32 m, then m times a double key followed by one binary VntInterpTable.
#pragma once

#include "base/VntInterpTable.h"

#include <cstdio>
#include <iosfwd>
#include <string>
#include <vector>

class VntInterpTable2D
{
public:
    VntInterpTable2D() = default;
    ~VntInterpTable2D() = default;

    // Value of curve family at key a and argument b; updates the consulted curves' caches.
    double lookup(double a, double b) { return lookup(blendAt(a), b); }

    // Which curves a key blends and by how much: lookups at one key for many arguments
    // find it once.
    struct Blend
    {
        size_t lower = 0, upper = 0; // curves; upper == lower for a single curve
        double t = 0.0;              // weight of the upper curve
        bool none = true;            // no curves: every value is 0
    };
    Blend blendAt(double a) const
    {
        Blend blend;
        const size_t m = keys.size() < tables.size() ? keys.size() : tables.size();
        if (m == 0)
            return blend;
        blend.none = false;
        if (m == 1)
            return blend;
        size_t upper = m - 1;
        if (a <= keys[0]) {
            upper = 1;
        } else {
            for (size_t k = 1; k < m; ++k) {
                if (keys[k] > a) {
                    upper = k;
                    break;
                }
            }
        }
        blend.upper = upper;
        blend.lower = upper - 1;
        blend.t = (a - keys[blend.lower]) / (keys[upper] - keys[blend.lower]);
        return blend;
    }
    // The value at argument b of the key the blend was found for (on this table as it was).
    double lookup(const Blend& blend, double b)
    {
        if (blend.none)
            return 0.0;
        if (blend.upper == blend.lower)
            return tables[blend.lower].lookup(b);
        const double p = tables[blend.lower].lookup(b);
        const double q = tables[blend.upper].lookup(b);
        return p + blend.t * (q - p);
    }

    // False, with a log line naming the source, on a short or malformed input, a curve that
    // cannot be looked up, or keys that do not strictly ascend.
    bool read(std::istream& in, const std::string& source = std::string());
    // Stops at the first curve that fails, keeping the curves read so far.
    bool readBinary(FILE* file, const std::string& source = std::string());

    std::vector<double> keys;
    std::vector<VntInterpTable> tables;

private:
    bool checkKeys(const std::string& source) const;
};
