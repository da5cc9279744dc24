// The numbers the analysis page and the logbook take from a recorded flight: leg speeds,
// take-off and landing, flight and engine time, the fix times of a barogram and the task
// progress over the track. No widgets here, so benchmarks and tests call it directly.
#pragma once

#include "aircraft/IgcFix.h"
#include "navdata/VntTaskPoint.h"
#include "navdata/VntTrackFix.h"

#include <vector>

namespace FlightAnalysis {

// Take-off above this leg speed (m/s), landing at the end of the last leg above the other.
constexpr double takeoffSpeed = 25.0;
constexpr double landingSpeed = 16.666666666666668; // 60 km/h
// Engine noise level from which an engine (or the tow) counts as running.
constexpr int engineNoiseLevel = 200;

struct FlightTimes
{
    int takeoff = -1; // fix index at the end of the first fast leg
    int landing = -1; // fix index at the end of the last fast leg
    double flightTime = 0; // s
    double engineTime = 0; // s
};

struct TaskResult
{
    double distance = 0; // m achieved
    double speed = -1;   // km/h; -1 when the progress gives none
};

// Great-circle distance (m) of the leg on the sphere of 111195 m per degree. The acos
// argument is clamped, so identical fixes give 0 rather than NaN.
double legDistance(const IgcFix& a, const IgcFix& b);
// Seconds of the clock from a to b; a leg that passes midnight counts forward (+86400).
int legSeconds(const IgcFix& a, const IgcFix& b);
// m/s over the leg; 0 for a leg of no time, which is never fast.
double legSpeed(const IgcFix& a, const IgcFix& b);

// Take-off, landing, flight time and engine time; false (times 0) with fewer than two
// fixes or without a take-off or landing leg.
bool analyzeFlight(const std::vector<IgcFix>& fixes, FlightTimes& times);

// Seconds of the day of every fix, rising past 86400 after midnight.
std::vector<double> fixTimes(const std::vector<IgcFix>& fixes);
// One progress fix per IGC fix: rising times, position, altitude 0, the engine flag.
std::vector<VntTrackFix> progressFixes(const std::vector<IgcFix>& fixes);
// The progress over the whole track of a task of these points; false with fewer than
// two points (the result is left alone).
bool analyzeTask(const std::vector<IgcFix>& fixes, const std::vector<VntTaskPoint>& points, TaskResult& result);

} // namespace FlightAnalysis
