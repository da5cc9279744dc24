// Ids of our own demo assets that the records name by default.
#pragma once

namespace VntDefaultIds {
constexpr const char* glider = "vt-trainer";     // the demo two-seat trainer glider
constexpr const char* towplane = "vt-tug";       // the demo towplane
constexpr const char* aiModel = "vt-trainer";    // aircraft of a new AI flight
constexpr const char* winchModel = "vt-winch.gng";
} // namespace VntDefaultIds
