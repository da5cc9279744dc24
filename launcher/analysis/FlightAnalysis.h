// The numbers the analysis page and the logbook take from a recorded flight: leg speeds,
// take-off and landing, flight and engine time, the fix times of a barogram and the task
// progress over the track. No widgets here, so benchmarks and tests call it directly.
#pragma once

#include "aircraft/IgcFix.h"
#include "navdata/VntTaskPoint.h"
#include "navdata/VntTrackFix.h"

#include <string>
#include <vector>

namespace FlightAnalysis {

// Take-off above this leg speed (m/s), landing at the end of the last leg above the other.
constexpr double takeoffSpeed = 25.0;
constexpr double landingSpeed = 16.666666666666668; // 60 km/h
// Engine noise level from which an engine (or the tow) counts as running.
constexpr int engineNoiseLevel = 200;

// Paragliders and hang gliders fly far slower than sailplanes and start on foot: their
// take-off and landing are found over windows of at least this many seconds (so that the
// receiver's noise on the ground is not flight), by ground speed or climb rate.
constexpr double footWindow = 10.0;           // s
constexpr double footTakeoffSpeed = 5.0;      // m/s over ground (18 km/h), above running
constexpr double footLandingSpeed = 3.0;      // m/s, above walking away with the wing
constexpr double footVerticalSpeed = 1.5;     // m/s up or down: leaving the hill, thermals
// A track whose typical speed while moving stays below this is a foot-launched glider's.
constexpr double footCruiseLimit = 18.0;      // m/s (65 km/h)
constexpr double movingSpeed = 3.0;           // m/s, what counts as moving for that median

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

// The glider type or class names a paraglider or a hang glider (any letter case).
bool namesFootLaunchedGlider(const std::string& text);
// The median ground speed of the legs faster than movingSpeed is below footCruiseLimit;
// false for a track that never moves.
bool hasFootLaunchedSpeeds(const std::vector<IgcFix>& fixes);
// The same numbers for a foot-launched flight: take-off at the end of the first window
// faster than footTakeoffSpeed or climbing or sinking faster than footVerticalSpeed,
// landing at the end of the last window faster than footLandingSpeed or as steep.
// altitudes (m) go with the fixes; false (times 0) as analyzeFlight.
bool analyzeFootLaunchedFlight(const std::vector<IgcFix>& fixes, const std::vector<double>& altitudes,
                               FlightTimes& times);

// Seconds of the day of every fix, rising past 86400 after midnight: a step back of
// IGCLib::midnightStepBack or more is midnight, a smaller one a fix out of order, which
// keeps the time before it.
std::vector<double> fixTimes(const std::vector<IgcFix>& fixes);
// One progress fix per IGC fix: rising times, position, altitude 0, the engine flag.
std::vector<VntTrackFix> progressFixes(const std::vector<IgcFix>& fixes);
// The progress over the whole track of a task of these points; false with fewer than
// two points (the result is left alone).
bool analyzeTask(const std::vector<IgcFix>& fixes, const std::vector<VntTaskPoint>& points, TaskResult& result);

} // namespace FlightAnalysis
