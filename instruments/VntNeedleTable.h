// The scale of a needle: display values in, needle angles (degrees) out, linear between
// the points of the panel file's args and vals. A table that cannot be looked up (fewer
// than two points, inputs not ascending) says so once when set and leaves its needle still.
#pragma once

#include "base/VntInterpTable.h"

#include <string>
#include <vector>

class VntNeedleTable
{
public:
    // False (with one warning naming the owner) when the table cannot be looked up.
    bool set(const std::vector<double>& args, const std::vector<double>& vals, const std::string& owner);
    bool ready() const { return ready_; }
    // The angle (degrees) for the value; ready() must hold.
    double lookup(double value) { return table_.lookup(value); }

private:
    VntInterpTable table_;
    bool ready_ = false;
};
