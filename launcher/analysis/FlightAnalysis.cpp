/*
 * Works on a flight's fixes in recorded order, with no state kept between calls. Sailplane times
 * come from single legs, through legDistance, legSeconds and legSpeed; foot-launched times come
 * from sliding windows over the rising clock of fixTimes, which progressFixes also uses to feed
 * the task progress. The name and speed tests give a caller grounds to choose between the two
 * routes. Both routes store take-off and landing as the index of a leg's end, so the fix before
 * either index exists.
 */
#include "launcher/analysis/FlightAnalysis.h"

#include "aircraft/IGCLib.h"
#include "navdata/VntTask.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

namespace FlightAnalysis {

namespace {
constexpr double degToRad = M_PI / 180.0;
constexpr double radToDeg = 57.29577951308232;
constexpr double metresPerDegree = 111195.0;
constexpr int day = 86400;

bool engineOn(const IgcFix& fix)
{
    return fix.enl >= engineNoiseLevel;
}
} // namespace

double legDistance(const IgcFix& a, const IgcFix& b)
{
    const double latA = a.latitude() * degToRad, lonA = a.longitude() * degToRad;
    const double latB = b.latitude() * degToRad, lonB = b.longitude() * degToRad;
    // Spherical law of cosines: c is the cosine of the angle between the fixes. Two fixes 0.01
    // degree of latitude apart give about 1112 m.
    const double c = std::cos(latB) * std::cos(latA) * std::cos(lonA - lonB) + std::sin(latB) * std::sin(latA);
    return std::acos(std::clamp(c, -1.0, 1.0)) * radToDeg * metresPerDegree;
}

int legSeconds(const IgcFix& a, const IgcFix& b)
{
    // From 86398 (23:59:58) to 3 the difference is -86395, which becomes 5 s.
    const int dt = b.secondsOfDay() - a.secondsOfDay();
    return dt < 0 ? dt + day : dt;
}

double legSpeed(const IgcFix& a, const IgcFix& b)
{
    const int dt = legSeconds(a, b);
    return dt > 0 ? legDistance(a, b) / dt : 0.0;
}

bool analyzeFlight(const std::vector<IgcFix>& fixes, FlightTimes& times)
{
    if (fixes.size() < 2)
        return false;
    // The search loops run only while their index is negative, so a reused struct must be reset
    // first.
    times = FlightTimes();
    const int n = static_cast<int>(fixes.size());
    for (int i = 1; i < n && times.takeoff < 0; ++i)
        if (legSpeed(fixes[i - 1], fixes[i]) > takeoffSpeed)
            times.takeoff = i;
    if (times.takeoff < 0)
        return false;
    // Searches backwards from the last fix. landingSpeed is below takeoffSpeed, so the take-off
    // leg itself qualifies and landing is never before takeoff.
    for (int j = n - 1; j >= 1 && times.landing < 0; --j)
        if (legSpeed(fixes[j - 1], fixes[j]) > landingSpeed)
            times.landing = j;
    if (times.landing < 0)
        return false;
    // Starts with the leg that ends at takeoff, which flightTime leaves out. Both ends of a leg
    // must be loud, so a single noisy fix adds nothing.
    for (int k = times.takeoff; k <= times.landing; ++k)
        if (engineOn(fixes[k - 1]) && engineOn(fixes[k]))
            times.engineTime += legSeconds(fixes[k - 1], fixes[k]);
    int flight = fixes[times.landing].secondsOfDay() - fixes[times.takeoff].secondsOfDay();
    if (flight < 0)
        flight += day;
    times.flightTime = flight;
    return true;
}

std::vector<double> fixTimes(const std::vector<IgcFix>& fixes)
{
    std::vector<double> times;
    times.reserve(fixes.size());
    double days = 0;
    for (const IgcFix& fix : fixes) {
        double t = fix.secondsOfDay() + days;
        // Compares with the last stored time, which already holds the days added so far; a second
        // midnight is therefore found like the first.
        if (!times.empty() && t <= times.back() - IGCLib::midnightStepBack) {
            days += day;
            t += day;
        }
        // A fix at 100 after one at 102 is stored as 102, so times can repeat but never fall.
        times.push_back(times.empty() ? t : std::max(t, times.back()));
    }
    return times;
}

bool namesFootLaunchedGlider(const std::string& text)
{
    std::string lower = text;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of accented letters can have.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const words[] = {"paraglid", "parapente", "gleitschirm", "hang glid", "hang-glid",
                                        "hangglid", "deltaplane"};
    return std::any_of(std::begin(words), std::end(words),
                       [&](const char* word) { return lower.find(word) != std::string::npos; });
}

namespace {

// For each fix k the window from k to the first fix at least footWindow later (the next
// fix when they lie further apart); calls visit(k, end, seconds) for every whole window.
template <class Visit> void forEachWindow(const std::vector<double>& times, Visit visit)
{
    // end is kept from one k to the next. Times never fall, so it only moves forward and the whole
    // pass stays linear.
    size_t end = 0;
    for (size_t k = 0; k + 1 < times.size(); ++k) {
        end = std::max(end, k + 1);
        while (end + 1 < times.size() && times[end] - times[k] < footWindow)
            ++end;
        const double seconds = times[end] - times[k];
        // Repeated times can give a window of no length, and the visitor divides by seconds.
        if (seconds > 0)
            visit(k, end, seconds);
    }
}

} // namespace

bool hasFootLaunchedSpeeds(const std::vector<IgcFix>& fixes)
{
    // Leg by leg, not over windows: a sailplane's windows across a thermal circle are
    // short chords of it, its legs are its speed.
    std::vector<double> speeds;
    for (size_t i = 1; i < fixes.size(); ++i) {
        const double speed = legSpeed(fixes[i - 1], fixes[i]);
        if (speed > movingSpeed)
            speeds.push_back(speed);
    }
    if (speeds.empty())
        return false;
    // Only the middle element is needed, so no full sort. With an even count it is the upper one:
    // 8, 10, 20, 30 gives 20, which is not below the limit.
    std::nth_element(speeds.begin(), speeds.begin() + speeds.size() / 2, speeds.end());
    return speeds[speeds.size() / 2] < footCruiseLimit;
}

bool analyzeFootLaunchedFlight(const std::vector<IgcFix>& fixes, const std::vector<double>& altitudes,
                               FlightTimes& times)
{
    if (fixes.size() < 2 || altitudes.size() != fixes.size())
        return false;
    times = FlightTimes();
    const std::vector<double> clock = fixTimes(fixes);
    forEachWindow(clock, [&](size_t k, size_t end, double seconds) {
        const double speed = legDistance(fixes[k], fixes[end]) / seconds;
        // Height change counts alone: 20 m in 10 s is 2 m/s and passes, even when circling brings
        // the window's ends close together.
        const double vertical = std::fabs(altitudes[end] - altitudes[k]) / seconds;
        if (times.takeoff < 0 && (speed > footTakeoffSpeed || vertical > footVerticalSpeed))
            times.takeoff = static_cast<int>(k) + 1;
        // Overwritten by each later window that qualifies, so the last one stands. A window that
        // sets takeoff passes here too, as its speed limit is the higher one.
        if (speed > footLandingSpeed || vertical > footVerticalSpeed)
            times.landing = static_cast<int>(end);
    });
    if (times.takeoff < 0 || times.landing < times.takeoff) {
        times = FlightTimes();
        return false;
    }
    for (int k = times.takeoff; k <= times.landing; ++k)
        if (engineOn(fixes[k - 1]) && engineOn(fixes[k]))
            times.engineTime += clock[k] - clock[k - 1];
    times.flightTime = clock[times.landing] - clock[times.takeoff];
    return true;
}

std::vector<VntTrackFix> progressFixes(const std::vector<IgcFix>& fixes)
{
    const std::vector<double> times = fixTimes(fixes);
    std::vector<VntTrackFix> track(fixes.size());
    for (size_t i = 0; i < fixes.size(); ++i) {
        // Whole seconds stay exact in a float up to 16777216, far beyond a flight that passes
        // midnight.
        track[i].time = static_cast<float>(times[i]);
        track[i].lat = fixes[i].latitude();
        track[i].lon = fixes[i].longitude();
        track[i].alt = 0;
        track[i].flags = engineOn(fixes[i]) ? VntTrackFix::ENGINE_RUNNING : 0;
    }
    return track;
}

bool analyzeTask(const std::vector<IgcFix>& fixes, const std::vector<VntTaskPoint>& points, TaskResult& result)
{
    if (points.size() < 2)
        return false;
    const std::vector<VntTrackFix> track = progressFixes(fixes);
    VntTask progress;
    for (const VntTaskPoint& point : points)
        progress.addTurnPoint(point);
    // The turn points must be in place before the track is run through them; back() needs at least
    // one fix.
    if (!track.empty())
        progress.updateProgress(track.back().time, track, 0);
    result.distance = progress.distanceAchieved;
    result.speed = track.empty() ? -1.0 : progress.averageSpeed;
    return true;
}

} // namespace FlightAnalysis
