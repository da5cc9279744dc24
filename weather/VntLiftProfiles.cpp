#include "weather/VntLiftProfiles.h"

#include <initializer_list>
#include <utility>

namespace {

using Curve = std::initializer_list<std::pair<double, double>>;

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
    static VntInterpTable2D table = build({
        {0.0, {{0, 0}, {1, 0}}},
        {0.2, {{0, -1.0}, {0.3, -0.6}, {0.6, -0.9}, {0.8, -0.5}, {1, 0}}},
        {0.8, {{0, -1.0}, {0.3, -0.6}, {0.6, -0.9}, {0.8, -0.5}, {1, 0}}},
        {1.0, {{0, 0}, {1, 0}}},
    });
    return table;
}

} // namespace Vnt
