/*
 * Builds the two lift tables, each on the first call of its accessor, and finds a bound on a
 * table's values. A table holds one curve over distance for each listed age. The accessors hand
 * out the shared table itself, so a change made through the reference reaches every later user.
 */
#include "weather/VntLiftProfiles.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

using Curve = std::initializer_list<std::pair<double, double>>;

// Keys and tables run in step: tables[i] is the curve at age keys[i]. The rows have to be given in
// ascending age, or largestProfileValue() answers HUGE_VAL.
VntInterpTable2D build(std::initializer_list<std::pair<double, Curve>> rows)
{
    VntInterpTable2D table;
    for (const auto& row : rows) {
        VntInterpTable curve;
        for (const auto& point : row.second)
            curve.addPoint(point.first, point.second);
        table.keys.push_back(row.first);
        table.tables.push_back(curve);
    }
    return table;
}

} // namespace

namespace Vnt {

VntInterpTable2D& thermalProfile()
{
    static VntInterpTable2D table = build({
        {0.0, {{0, 0}, {1, 0}}},
        {0.1, {{0, 0.9}, {0.5, 0.5}, {0.6, -0.5}, {1, 0}}},
        {0.3, {{0, 1.0}, {0.2, 0.9}, {0.3, 1.0}, {0.45, 0.8}, {0.6, 0.9}, {0.7, 0.5}, {0.75, 0},
               {0.8, -0.75}, {0.85, -0.9}, {0.9, -0.75}, {1, 0}}},
        {0.9, {{0, -0.3}, {0.3, -0.6}, {0.6, -0.5}, {0.8, 0}, {1, 0}}},
        {1.0, {{0, 0}, {1, 0}}},
    });
    return table;
}

VntInterpTable2D& sinkProfile()
{
    // The curves at 0.2 and 0.8 are equal, so the sink keeps one shape through the middle of its
    // life.
    static VntInterpTable2D table = build({
        {0.0, {{0, 0}, {1, 0}}},
        {0.2, {{0, -1.0}, {0.3, -0.6}, {0.6, -0.9}, {0.8, -0.5}, {1, 0}}},
        {0.8, {{0, -1.0}, {0.3, -0.6}, {0.6, -0.9}, {0.8, -0.5}, {1, 0}}},
        {1.0, {{0, 0}, {1, 0}}},
    });
    return table;
}

} // namespace Vnt

namespace Vnt {

double largestProfileValue(const VntInterpTable2D& profile)
{
    // Keys ascending from 0 or below to 1 or above: an age fraction of 0 to 1 blends two
    // neighbouring curves and never extrapolates.
    const std::vector<double>& keys = profile.keys;
    // The comparisons are negated so that a NaN key fails them too.
    if (keys.empty() || keys.size() != profile.tables.size() || !(keys.front() <= 0.0) || !(keys.back() >= 1.0))
        return HUGE_VAL;
    for (size_t i = 1; i < keys.size(); ++i)
        if (!(keys[i] > keys[i - 1]))
            return HUGE_VAL;
    // Magnitudes count, so the sink's -1.0 weighs as 1.0. Both tables above give a bound just over
    // 1, and an all-zero table still gives a positive one.
    double largest = 0.0;
    for (const VntInterpTable& curve : profile.tables) {
        if (curve.y.empty())
            return HUGE_VAL;
        for (double y : curve.y) {
            // This also refuses NaN and infinite values, which std::max could otherwise pass over
            // or carry along.
            if (!(std::fabs(y) <= 1e6))
                return HUGE_VAL;
            largest = std::max(largest, std::fabs(y));
        }
    }
    // Each interpolation lands within its ends but for a few units in the last place.
    return largest * (1.0 + 1e-9) + 1e-300;
}

} // namespace Vnt
