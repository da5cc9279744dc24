// The tasks file of a well-used scenery (1,000 five-point tasks) read and written, and the
// sector orientation the list computes for every task it shows.
#include "base/BtkLogger.h"
#include "launcher/setup/TaskFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Times saving and loading the tasks file and recalculating sector angles, all on tasks generated
// here. The two file benchmarks use a path in /tmp that they remove after their loops, and the
// load benchmark writes the file first. Sector angles are computed once for each generated task
// before anything is timed.
std::vector<BtkRefPtr<Task>> manyTasks(int count)
{
    std::vector<BtkRefPtr<Task>> tasks;
    for (int t = 0; t < count; ++t) {
        std::vector<VntTaskPoint> points;
        for (int i = 0; i < 5; ++i) {
            VntTaskPoint p;
            p.name = "Point " + std::to_string(t) + "-" + std::to_string(i);
            p.lat = 46 + 0.3 * i + 0.001 * t;
            // (i * 3) % 5 gives 0, 3, 1, 4, 2, so the longitudes are 7, 8.2, 7.4, 8.6 and 7.8 and
            // the course bends at each inner point.
            p.lon = 7 + 0.4 * ((i * 3) % 5);
            p.elevation = 400 + i;
            p.oz = i % 3;
            p.radius = 500 + 100 * i;
            points.push_back(p);
        }
        BtkRefPtr<Task> task(new Task(points, t + 1));
        task->calcSectorAngles();
        tasks.push_back(task);
    }
    return tasks;
}

std::string benchPath()
{
    // The process id keeps runs at the same time from sharing a file.
    return "/tmp/vt-task-bench-" + std::to_string(getpid()) + ".dat";
}

void BM_TasksFileSave(benchmark::State& state)
{
    BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
    const auto tasks = manyTasks(1000);
    const std::string path = benchPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(TaskFile::write(path, tasks));
    std::remove(path.c_str());
}
BENCHMARK(BM_TasksFileSave)->Unit(benchmark::kMillisecond);

void BM_TasksFileLoad(benchmark::State& state)
{
    BtkLogger::instance().open("/dev/null", LOG_ERROR, false);
    const std::string path = benchPath();
    TaskFile::write(path, manyTasks(1000));
    std::vector<BtkRefPtr<Task>> tasks;
    for (auto _ : state) {
        TaskFile::read(path, tasks);
        benchmark::DoNotOptimize(tasks.data());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_TasksFileLoad)->Unit(benchmark::kMillisecond);

void BM_CalcSectorAngles(benchmark::State& state)
{
    auto tasks = manyTasks(1);
    // The reference stays valid because the vector holds the task until the function ends.
    Task& task = *tasks[0];
    for (auto _ : state) {
        task.calcSectorAngles();
        benchmark::DoNotOptimize(task.points.data());
    }
    // Items are points, five per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(task.points.size()));
}
BENCHMARK(BM_CalcSectorAngles);

} // namespace
