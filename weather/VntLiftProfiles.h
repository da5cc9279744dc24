// The two shared lift profiles of the airmass items, value by (age as a fraction of the life,
// distance as a fraction of the radius). Built once on first use; main thread only, since a
// lookup moves the tables' cached segments.
#pragma once

#include "base/VntInterpTable2D.h"

namespace Vnt {
// Thermal: a narrow core when young, wide with a ring of sink at 30 % of its life, the whole
// column sinking towards its end.
VntInterpTable2D& thermalProfile();
// Sink: negative through its life, fading in and out at both ends.
VntInterpTable2D& sinkProfile();
// No lookup at a key between the first and the last answers more than this in magnitude
// (a blend of two curves, each clamped to its points); HUGE_VAL for a table that is not
// plainly so.
double largestProfileValue(const VntInterpTable2D& profile);
} // namespace Vnt
