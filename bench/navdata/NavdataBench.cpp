// Reading a scenery's waypoint file and evaluating task progress, as the simulator does at
// start-up and after every recorded fix of every aircraft.
#include "base/BtkGeodesy.h"
#include "navdata/VntAirspace.h"
#include "navdata/VntTask.h"
#include "navdata/VntWaypointList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A ".cup" file of `count` waypoints spread over a few degrees, written once.
std::string cupFile(int count)
{
    // The count is part of the name, so the 10,000 and 17,000 point runs use different files.
    std::string path = (std::filesystem::temp_directory_path() / ("vt-bench-" + std::to_string(count) + ".cup")).string();
    std::ofstream out(path);
    out << "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n";
    for (int i = 0; i < count; ++i) {
        char line[256];
        // Row 1 reads "Point 00001, hill",P00001,CH,4600.700N,00701.300E,201m,2 and so on: degrees
        // directly followed by minutes. The modulo of 600 keeps the minutes at 59.9 or less. The
        // comma inside the quoted name makes the reader honour the quotes.
        snprintf(line, sizeof line, "\"Point %05d, hill\",P%05d,CH,%02d%06.3fN,%03d%06.3fE,%dm,%d,,,,\"Description %d\"\n",
                 i, i, 45 + i % 4, (i * 7 % 600) / 10.0, 6 + i % 5, (i * 13 % 600) / 10.0, 200 + i % 3000, 1 + i % 7,
                 i);
        out << line;
    }
    return path;
}

// An OpenAir file of about `bytes` bytes as national files mix their zones: polygons of
// points with an arc or two, and circles, with limits written the ways those files write them.
std::string openAirFile(size_t bytes)
{
    std::string path = (std::filesystem::temp_directory_path() / "vt-bench-airspace.txt").string();
    std::ofstream out(path);
    size_t written = 0;
    // The size is checked before each zone, so the file ends with a complete zone and may exceed
    // the requested size by less than one.
    for (int i = 0; written < bytes; ++i) {
        char zone[1024];
        // Minutes start at 49 or less and the largest offset added below is 5, so they stay under
        // 60.
        int lat = 45 + i % 5, lon = 6 + i % 7, minute = i % 50;
        int n = snprintf(zone, sizeof zone, "AC %s\nAN Zone %d\nAL %s\nAH FL 95\nV X=%02d:%02d:00 N %03d:%02d:00 E\n",
                         i % 3 ? "D" : "CTR", i, i % 2 ? "1000ft AGL" : "GND", lat, minute + 5, lon, minute);
        // Every fourth zone is a circle around the centre set by V X, with a radius from 2.0 to
        // 6.0.
        if (i % 4 == 3) {
            n += snprintf(zone + n, sizeof zone - n, "DC %.1f\n", 2.0 + i % 5);
        } else {
            // The latitude minute rises after every second point and the longitude minute cycles
            // through three values. Seconds are taken modulo 60: for k = 6 they are 42 and 6.
            for (int k = 0; k < 8; ++k)
                n += snprintf(zone + n, sizeof zone - n, "DP %02d:%02d:%02d N %03d:%02d:%02d E\n", lat, minute + k / 2,
                              (k * 7) % 60, lon, minute + 1 + k % 3, (k * 11) % 60);
            // Circles took i % 4 == 3, so the odd zones left here have i % 4 == 1 and get a DA arc
            // of radius 4.0. Even zones get a DB arc given by its two end points.
            if (i % 2)
                n += snprintf(zone + n, sizeof zone - n, "V D=-\nDA %.1f, 10, 170\n", 3.0 + i % 4);
            else
                n += snprintf(zone + n, sizeof zone - n, "DB %02d:%02d:00 N %03d:%02d:00 E, %02d:%02d:00 N %03d:%02d:00 E\n",
                              lat, minute + 2, lon, minute + 3, lat, minute, lon, minute + 5);
        }
        // A zone needs only a few hundred of its 1,024 bytes, so n is the full length and not a
        // truncated one.
        out.write(zone, n);
        written += static_cast<size_t>(n);
    }
    return path;
}

// The benchmark's loop: a fresh airspace reads the file once per iteration.
void readAirspaceEachIteration(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        // The pointer releases the airspace at the end of the pass, so freeing the zones is timed
        // too.
        BtkRefPtr<VntAirspace> airspace = new VntAirspace;
        // An empty result counts as a failure as well; otherwise a reader that gave up early would
        // look fast.
        if (!airspace->readOpenAir(path) || airspace->items().empty())
            state.SkipWithError("airspace not read");
        benchmark::DoNotOptimize(airspace);
    }
}

void BM_ReadOpenAirFile(benchmark::State& state)
{
    const std::string path = openAirFile(2 * 1024 * 1024);
    // Measured from the file, because the generator overshoots the size it is asked for.
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    readAirspaceEachIteration(state, path);
    state.SetBytesProcessed(state.iterations() * bytes);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadOpenAirFile)->Unit(benchmark::kMillisecond);

// An OpenAir file of exactly `lines` lines in the extended format as national files write
// it: type records, centres, arcs in both directions, polygons and circles. Every record
// reads without a message, so the time is reading alone.
std::string openAirLines(int lines)
{
    std::string path = (std::filesystem::temp_directory_path() / "vt-bench-airspace-lines.txt").string();
    std::ofstream out(path);
    static const char* const types[] = {"CTR", "RESTRICTED", "FIS", "TMZ", "DANGER", "RMZ"};
    static const char* const classes[] = {"D", "R", "UNC", "UNC", "Q", "E"};
    int written = 0;
    // Lines beyond the limit are dropped, which makes the count exact even when it falls in the
    // middle of a zone.
    auto line = [&](const char* text) {
        if (written < lines) {
            out << text << '\n';
            ++written;
        }
    };
    char text[160];
    // A polygon zone takes 17 lines and a circle 7, so four zones take 58. For 90,000 lines, 1,551
    // such groups fill 89,958; the last 42 hold two whole polygons and the first eight lines of a
    // third.
    for (int i = 0; written < lines; ++i) {
        const int lat = 45 + i % 5, lon = 6 + i % 7, minute = i % 50;
        // Classes and types are picked with the same index, so they come in fixed pairs such as D
        // with CTR and Q with DANGER.
        snprintf(text, sizeof text, "AC %s", classes[i % 6]);
        line(text);
        snprintf(text, sizeof text, "AY %s", types[i % 6]);
        line(text);
        snprintf(text, sizeof text, "AN Zone %d", i);
        line(text);
        line(i % 2 ? "AL 1000ft AGL" : "AL GND");
        line("AH FL 95");
        snprintf(text, sizeof text, "V X=%02d:%02d:00 N %03d:%02d:00 E", lat, minute + 5, lon, minute);
        line(text);
        if (i % 4 == 3) {
            snprintf(text, sizeof text, "DC %.1f", 2.0 + i % 5);
            line(text);
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            snprintf(text, sizeof text, "DP %02d:%02d:%02d N %03d:%02d:%02d E", lat, minute + k / 2, (k * 7) % 60, lon,
                     minute + 1 + k % 3, (k * 11) % 60);
            line(text);
        }
        // The direction is set once and precedes both arcs below, so the DA and the DB of a zone
        // run the same way.
        line(i % 2 ? "V D=-" : "V D=+");
        snprintf(text, sizeof text, "DA %.1f, 10, 170", 3.0 + i % 4);
        line(text);
        snprintf(text, sizeof text, "DB %02d:%02d:00 N %03d:%02d:00 E, %02d:%02d:00 N %03d:%02d:00 E", lat, minute + 2,
                 lon, minute + 3, lat, minute, lon, minute + 5);
        line(text);
    }
    return path;
}

void BM_ReadOpenAir90000Lines(benchmark::State& state)
{
    constexpr int lines = 90000;
    const std::string path = openAirLines(lines);
    readAirspaceEachIteration(state, path);
    // Valid as a line count because the generator writes exactly this many.
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetLabel("per 90,000-line file (items/s: lines)");
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadOpenAir90000Lines)->Unit(benchmark::kMillisecond);

void BM_ReadCupFile(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = cupFile(count);
    for (auto _ : state) {
        VntWaypointList list;
        int read = list.readCup(path);
        // Comparing with the exact count catches a reader that drops rows.
        if (read != count)
            state.SkipWithError("wrong number of waypoints read");
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * count);
    // The file size is read here, after the loop and before the file is removed.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadCupFile)->Arg(10000)->Arg(17000)->Unit(benchmark::kMillisecond);

// Start line, three 500 m cylinders and a 1 km finish on a 200 km pentagon; the track flies
// it at 40 m/s with a fix every 4 s.
void BM_UpdateProgressPerFix(benchmark::State& state)
{
    VntTask task;
    double lat = 47.0, lon = 8.0;
    // Each bearing is 72 degrees less than the one before (90, 18, then -54, which is 306), and
    // five legs of 40 km close the figure.
    const double legBearing[] = {90, 18, 306, 234, 162};
    std::vector<VntTaskPoint> points;
    for (int i = 0; i < 5; ++i) {
        VntTaskPoint p;
        p.lat = lat;
        p.lon = lon;
        p.radius = i == 0 || i == 4 ? 1000 : 500;
        p.oz = i == 0 ? VntTaskPoint::LINE : VntTaskPoint::CYLINDER;
        p.angle1 = 90;
        task.addTurnPoint(p);
        // Writes the next corner back into lat and lon, which the next pass stores as its point.
        destinationPoint(lat, lon, legBearing[i], 40000, lat, lon);
    }
    std::vector<VntTrackFix> track;
    // Steps of 4 s from 36000 are whole numbers that a float holds exactly, so no rounding error
    // builds up.
    float time = 36000;
    double fixLat = 0, fixLon = 0;
    // The track starts 500 m west of the first point and heads east, so it crosses the start line
    // on its way.
    destinationPoint(task.points[0].lat, task.points[0].lon, 270, 500, fixLat, fixLon);
    // Four legs lead to points 1 to 4; the closing side of the pentagon is not flown. At 160 m per
    // fix a 40 km leg takes about 250 fixes, so the track has roughly 1,000.
    for (int leg = 0; leg < 4; ++leg) {
        const VntTaskPoint& to = task.points[static_cast<size_t>(leg) + 1];
        for (;;) {
            VntTrackFix fix;
            fix.time = time;
            fix.lat = fixLat;
            fix.lon = fixLon;
            fix.alt = 1200;
            track.push_back(fix);
            time += 4;
            double distance = 0, bearing = 0;
            to.bearingFrom(fixLat, fixLon, distance, bearing);
            // Within 100 m the aircraft is well inside a 500 m cylinder. The position is kept, so
            // the next leg's first fix repeats it 4 s later.
            if (distance < 100)
                break;
            // The step is capped at the remaining distance: from 130 m out it lands on the point
            // instead of flying past and turning back.
            destinationPoint(fixLat, fixLon, bearing, std::min(160.0, distance), fixLat, fixLon);
        }
    }
    const size_t fixCount = track.size();
    for (auto _ : state) {
        // Progress is stored in the task, so each pass starts from an untouched copy.
        VntTask run = task;
        std::vector<VntTrackFix> fixes;
        fixes.reserve(fixCount);
        // Fixes are added one at a time, so each update sees the track only up to its own fix, as
        // in flight.
        for (const VntTrackFix& fix : track) {
            fixes.push_back(fix);
            run.updateProgress(fix.time, fixes, -1);
        }
        // Guards against timing a run that stopped making progress on the way.
        if (!run.finished)
            state.SkipWithError("task not finished");
        benchmark::DoNotOptimize(run);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fixCount));
    state.counters["fixes"] = static_cast<double>(fixCount);
    // The rate flag multiplies the fixes by the iterations and divides by the elapsed time; the
    // invert flag turns that into seconds per fix.
    state.counters["time_per_fix"] = benchmark::Counter(static_cast<double>(fixCount),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateProgressPerFix)->Unit(benchmark::kMicrosecond);

} // namespace
