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
    double lookup(double a, double b)
    {
        const size_t m = keys.size() < tables.size() ? keys.size() : tables.size();
        if (m == 0)
            return 0.0;
        if (m == 1)
            return tables[0].lookup(b);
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
        const size_t lower = upper - 1;
        const double t = (a - keys[lower]) / (keys[upper] - keys[lower]);
        const double p = tables[lower].lookup(b);
        const double q = tables[upper].lookup(b);
        return p + t * (q - p);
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
