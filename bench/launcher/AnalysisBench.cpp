// The analysis of a long flight: a 10-hour IGC file with a fix every second over the demo
// scenery loaded onto the analysis page, its take-off, landing and engine time, and its
// progress over a three-point task; and a logbook of 5,000 rows loaded.
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "bench/launcher/LauncherBenchApp.h"
#include "launcher/analysis/AnalysisDialog.h"
#include "launcher/analysis/LogBook.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskListDialog.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// Measures how long the analysis page takes to read and evaluate a generated flight, and how long
// a saved logbook takes to load. The flight is written to a file in a temporary user folder and
// read back by the page. The benchmarks share the state made by setup() on its first call. Those
// that analyse the flight load the file before their loop, so each can run alone and its timing
// leaves the parsing out.
constexpr int flightSeconds = 10 * 3600;

// Laps of a 20 km triangle from the demo field, at 30 m/s, with the engine for the first
// ten minutes.
std::string longFlight()
{
    const double corners[][2] = {{47.0898, 10.1649}, {47.21, 10.1}, {47.02, 10.25}};
    std::string text = "AXXX001\nHFDTE150625\nHFPLTPILOT:Bench\nI013638ENL\n";
    char line[80];
    for (int s = 0; s < flightSeconds; ++s) {
        // A leg lasts 2400 s, so a lap takes 7200 s and the flight makes five. At s = 3000, lap is
        // 1.25: leg 1, a quarter of the way from corners[1] to corners[2].
        const double lap = std::fmod(s / 2400.0, 3.0);
        const int leg = static_cast<int>(lap);
        const double f = lap - leg;
        const double* a = corners[leg];
        const double* b = corners[(leg + 1) % 3];
        const double lat = a[0] + (b[0] - a[0]) * f, lon = a[1] + (b[1] - a[1]) * f;
        // Runs from 08:00:00 to 17:59:59, so the time of day never wraps past midnight.
        const int t = 8 * 3600 + s;
        const int latDeg = static_cast<int>(lat), lonDeg = static_cast<int>(lon);
        // Positions are whole degrees, then thousandths of a minute: longitude 10.125 leaves 0.125
        // * 60000 = 7500, written 01007500E. N and E are fixed, so the corners must stay north and
        // east.
        snprintf(line, sizeof line, "B%02d%02d%02d%02d%05dN%03d%05dEA%05d%05d%03d\n", t / 3600, t / 60 % 60, t % 60,
                 latDeg, static_cast<int>((lat - latDeg) * 60000), lonDeg, static_cast<int>((lon - lonDeg) * 60000),
                 1000 + (s % 600), 1020 + (s % 600), s < 600 ? 300 : 0);
        text += line;
    }
    return text;
}

struct AnalysisSetup
{
    AnalysisSetup()
    {
        launcherBenchApplication("analysis_bench");
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
        LauncherPrompts::setHandler(&prompts);
        Btk::dataDir = VT_BENCH_DATA_DIR;
        Btk::userDir = user.path().toStdString();
        launcherOptions.scenery_path = Btk::dataDir + "/scenery";
        location = std::make_unique<LocationDialog>(&tasks);
        location->loadSceneries();
        page = std::make_unique<AnalysisDialog>(location.get());
        igcPath = user.path() + "/long.igc";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a benchmark loads it.
        std::ofstream(igcPath.toStdString()) << longFlight();
        std::vector<VntTaskPoint> points(3);
        // Must match the corners in longFlight(), so that the task's points lie on the flown
        // track.
        const double corners[][2] = {{47.0898, 10.1649}, {47.21, 10.1}, {47.02, 10.25}};
        for (int i = 0; i < 3; ++i) {
            points[static_cast<size_t>(i)].lat = corners[i][0];
            points[static_cast<size_t>(i)].lon = corners[i][1];
        }
        task = new Task(points, 1);
        task->calcSectorAngles();
    }
    QuietPrompts prompts;
    QTemporaryDir user;
    TaskListDialog tasks;
    std::unique_ptr<LocationDialog> location;
    std::unique_ptr<AnalysisDialog> page;
    QString igcPath;
    BtkRefPtr<Task> task;
};

// Builds the setup on the first call and hands out the same one afterwards, so what one benchmark
// changes on the page is still there for the next.
AnalysisSetup& setup()
{
    static AnalysisSetup* made = new AnalysisSetup(); // lives until the process ends
    return *made;
}

void BM_LoadIGC(benchmark::State& state)
{
    AnalysisSetup& s = setup();
    for (auto _ : state)
        if (!s.page->loadIGC(s.igcPath))
            state.SkipWithError("the flight did not load");
    state.counters["fixes"] = flightSeconds;
    // The inverted rate is seconds per million fixes, which equals microseconds per fix: 72 ms for
    // one load of 0.036 million fixes gives 2.
    state.counters["us/fix"] = benchmark::Counter(double(flightSeconds) * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadIGC)->Unit(benchmark::kMillisecond);

void BM_AnalyzeFlight(benchmark::State& state)
{
    AnalysisSetup& s = setup();
    s.page->loadIGC(s.igcPath);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.page->analyzeFlight());
    state.counters["flight h"] = s.page->flightTime() / 3600;
}
BENCHMARK(BM_AnalyzeFlight)->Unit(benchmark::kMillisecond);

void BM_AnalyzeTask(benchmark::State& state)
{
    AnalysisSetup& s = setup();
    s.page->loadIGC(s.igcPath);
    s.page->setTask(s.task.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(s.page->analyzeTask());
    state.counters["task km"] = s.page->taskDistance() / 1000;
}
BENCHMARK(BM_AnalyzeTask)->Unit(benchmark::kMillisecond);

void BM_LogbookLoad(benchmark::State& state)
{
    setup(); // the application and the user folder
    {
        // This scope ends the writing book before the timing starts; the loop reads only what
        // save() stored.
        LogBook book;
        for (int i = 0; i < 5000; ++i)
            book.addEntry("15.06.25", "VT Trainer", "D-VTTR", "Demo Valley - Ridge North - Lake", "3:12", "0:07",
                          "61.4 km", "82.3 km/h", QString("VT20250615_%1.igc").arg(i, 4, 10, QChar('0')));
        book.save();
    }
    for (auto _ : state) {
        // A new book for each pass keeps rows from adding up; making and destroying it is part of
        // the time.
        LogBook book;
        if (!book.load() || book.rowCount() != 5000)
            state.SkipWithError("the logbook did not load");
    }
    state.counters["rows"] = 5000;
}
BENCHMARK(BM_LogbookLoad)->Unit(benchmark::kMillisecond);

} // namespace
