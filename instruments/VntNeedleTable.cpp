/*
 * Builds a needle's lookup table from two lists and remembers whether it can be used.
 */
#include "instruments/VntNeedleTable.h"

#include "base/BtkLogger.h"

bool VntNeedleTable::set(const std::vector<double>& args, const std::vector<double>& vals, const std::string& owner)
{
    table_ = VntInterpTable();
    // Unpaired entries are dropped: five args with four vals give four points.
    const size_t n = std::min(args.size(), vals.size());
    for (size_t i = 0; i < n; ++i)
        table_.addPoint(args[i], vals[i]);
    ready_ = table_.isLookupReady();
    if (!ready_)
        logWarning() << owner << ": needle table needs two or more points in ascending order, the needle stays still";
    return ready_;
}
