/*
 * Times intervals and reads the wall clock. Interval methods share nowNs(), which takes the steady
 * clock, or the replacement source that all timers share, so setting the system time does not
 * stretch a lap. The wall-clock functions start from 100-ns system ticks instead.
 */
#include "base/BtkTimer.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {
std::atomic<BtkTimer::TimeSource> timeSource{nullptr};
} // namespace

void BtkTimer::setTimeSource(TimeSource source)
{
    timeSource.store(source);
}

uint64_t BtkTimer::nowNs()
{
    // Loaded once, so that a change between the test and the call cannot leave a null pointer to
    // call.
    if (TimeSource source = timeSource.load())
        return source();
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t BtkTimer::start()
{
    startNs_ = nowNs();
    return startNs_;
}

double BtkTimer::elapsed() const
{
    return static_cast<double>(nowNs() - startNs_) / 1e6;
}

double BtkTimer::lap()
{
    // One reading ends this lap and begins the next, so successive laps leave no gap.
    uint64_t now = nowNs();
    double ms = static_cast<double>(now - startNs_) / 1e6;
    startNs_ = now;
    return ms;
}

namespace Btk {

namespace {
// System time in 100-ns units since 1970.
int64_t systemTicks()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}
} // namespace

double currentTimeMs()
{
    return static_cast<double>(systemTicks()) / 10000.0;
}

TimeOfDay timeOfDay()
{
    int64_t ticks = systemTicks();
    time_t seconds = static_cast<time_t>(ticks / 10000000);
    struct tm local;
    localtime_r(&seconds, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1; // let the C library find the offset in force at midnight
    time_t midnight = mktime(&local);
    TimeOfDay result;
    // 15000000 ticks past midnight give 1500 ms.
    result.ms = static_cast<double>(ticks - static_cast<int64_t>(midnight) * 10000000) / 1e4;
    return result;
}

} // namespace Btk
