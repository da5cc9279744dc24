// The flight recorder's costs: a 10-hour IGC file of 1 s fixes written and read (as at the
// end of a long flight and in the launcher's analysis), one flight-log record written and
// flushed (twice a second per aircraft), and one fix into the wind estimate of a replay.
#include "aircraft/IGCLib.h"
#include "aircraft/VntFlightLog.h"
#include "aircraft/WindCalc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int tenHours = 36000; // fixes, one per second

std::string benchPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("vt-bench-" + name)).string();
}

// Builds the flight in memory for both IGC benchmarks. The clock runs from 28800 s (08:00:00) to
// 64799 s (17:59:59), so it never crosses midnight and the hour needs no wrapping.
IGCLib longFlight()
{
    IGCLib igc;
    igc.pilot = "Bench Pilot";
    igc.frType = "Ventora";
    for (int i = 0; i < tenHours; ++i) {
        int s = 28800 + i;
        IgcFix fix;
        fix.hour = static_cast<uint8_t>(s / 3600);
        fix.minute = static_cast<uint8_t>(s / 60 % 60);
        fix.second = static_cast<uint8_t>(s % 60);
        // IgcPoint splits decimal degrees into the degree and minute fields that a fix stores. The
        // track is a loop of 0.01 degrees, closed about every 628 fixes.
        IgcPoint p(47.0 + 0.01 * std::sin(i * 0.01), 8.0 + 0.01 * std::cos(i * 0.01), "");
        fix.latDegrees = p.latDegrees;
        fix.latMinutes = p.latMinutes;
        fix.lonDegrees = p.lonDegrees;
        fix.lonMinutes = p.lonMinutes;
        // A sawtooth from 1000 to 2499 m that falls back every 1500 fixes, well within int16_t.
        fix.pressureAltitude = fix.gnssAltitude = static_cast<int16_t>(1000 + i % 1500);
        igc.fixes.push_back(fix);
    }
    return igc;
}

void BM_WriteIgc10Hours(benchmark::State& state)
{
    // Built before the loop, so the timing covers the writing alone; each pass writes to the same
    // path.
    const IGCLib igc = longFlight();
    const std::string path = benchPath("write.igc");
    for (auto _ : state)
        benchmark::DoNotOptimize(igc.writeFile(path));
    state.SetLabel("per 10 h file of 1 s fixes");
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteIgc10Hours)->Unit(benchmark::kMillisecond);

void BM_ReadIgc10Hours(benchmark::State& state)
{
    const std::string path = benchPath("read.igc");
    // The input is written once, untimed. A failed write needs no check here, since the read below
    // then fails or finds a different number of fixes.
    longFlight().writeFile(path);
    for (auto _ : state) {
        // A new object for each pass, so the size check sees the fixes of one read and not a
        // growing total.
        IGCLib igc;
        if (!igc.readFile(path) || igc.fixes.size() != tenHours)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(igc.fixes.data());
    }
    state.SetLabel("per 10 h file of 1 s fixes");
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadIgc10Hours)->Unit(benchmark::kMillisecond);

void BM_FlightLogRecordWrittenAndFlushed(benchmark::State& state)
{
    const std::string path = benchPath("flight.log");
    VntFlightLog log;
    // Opened once outside the loop, so the cost of opening is not spread over the records. The
    // file grows by one record per pass until it is removed below.
    log.open(path, false);
    VntFlightLogRecord record;
    for (auto _ : state) {
        record.time += 0.5f;
        benchmark::DoNotOptimize(log.writeRecord(record));
    }
    state.SetLabel("per record");
    log.close();
    std::remove(path.c_str());
}
BENCHMARK(BM_FlightLogRecordWrittenAndFlushed)->Unit(benchmark::kMicrosecond);

void BM_WindCalcAddFix(benchmark::State& state)
{
    // A circle of 30 s drifting east, one fix per second.
    std::vector<VntTrackFix> fixes(600);
    for (size_t i = 0; i < fixes.size(); ++i) {
        double t = static_cast<double>(i);
        // With a period of 29.99 s, thirty one-second steps turn through about 360.12 degrees, so
        // each circle ends slightly past a full turn instead of repeating the same angles.
        double a = 2.0 * M_PI * t / 29.99;
        fixes[i].time = static_cast<float>(43200.0 + t);
        fixes[i].lat = 47.0 + 95.0 * std::sin(a) / 111195.0;
        // The divisors are metres per degree: 111195 for latitude, about 75800 for longitude at 47
        // degrees north. The circle has a radius of 95 m and its centre moves east at 5 m/s.
        fixes[i].lon = 8.0 + (95.0 * (1.0 - std::cos(a)) + 5.0 * t) / 75800.0;
    }
    WindCalc calc;
    size_t i = 0;
    float dayOffset = 0.0f;
    for (auto _ : state) {
        VntTrackFix fix = fixes[i];
        // The 600 fixes are reused with later times: the first pass ends at 43799 s and the second
        // starts at 43800 s, though the position jumps back to the start. After 72 passes the time
        // reaches 86400 and wraps to 0, as at midnight.
        fix.time = std::fmod(fix.time + dayOffset, 86400.0f);
        calc.addFix(fix);
        if (++i == fixes.size()) {
            i = 0;
            dayOffset += 600.0f;
        }
    }
    benchmark::DoNotOptimize(calc.getTargetWind());
    state.SetLabel("per fix");
}
BENCHMARK(BM_WindCalcAddFix)->Unit(benchmark::kNanosecond);

} // namespace
