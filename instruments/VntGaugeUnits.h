// Display units of the cockpit gauges: the options' unit system and the conversions.
#pragma once

#include "aircraft/VntFlightContext.h"
#include "navdata/VntOptions.h"

namespace VntGaugeUnits {
constexpr double feetPerMetre = 3.2808399;
constexpr double knotsPerMs = 1.9438446603753485;
constexpr double kmhPerMs = 3.6;

inline bool imperial(const VntFlightContext* flight) { return flight && flight->getOptions().units == 1; }
// m/s as knots (imperial) or km/h.
inline double speed(double ms, bool imperialUnits) { return ms * (imperialUnits ? knotsPerMs : kmhPerMs); }
// m/s as knots (imperial) or m/s.
inline double climb(double ms, bool imperialUnits) { return imperialUnits ? ms * knotsPerMs : ms; }
inline double clamp(double value, double low, double high) { return value < low ? low : value > high ? high : value; }
} // namespace VntGaugeUnits
