// The launcher's start-up on the build's demo data (MainWindow::init with the options file
// present, no prompt shown) and one options file written and read.
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "bench/launcher/LauncherBenchApp.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/LauncherStartup.h"
#include "launcher/app/MainWindow.h"
#include "navdata/VntOptions.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the main window's init() and the writing and reading of an options file. The window
// benchmark needs its steps in order: the application, then the paths and options file from
// Folders, then the prompt handler, and only then a window. The two options benchmarks need none
// of that and work on a file in their own temporary folder.
QApplication& application() { return launcherBenchApplication("launcher_bench"); }

// The build's data folder (found upward from the program) and a fresh user folder.
struct Folders
{
    Folders()
    {
        std::string userArg = "-userdir=" + user.path().toStdString();
        char name[] = "vt_gui";
        char* argv[] = {name, userArg.data(), nullptr};
        initApplicationPaths(2, argv);
        // Written after the paths are set and before any window exists, so that init() finds an
        // options file.
        VntOptions().write(user.filePath("options.dat").toStdString());
    }
    QTemporaryDir user;
};

void BM_MainWindowInit(benchmark::State& state)
{
    application();
    Folders folders;
    QuietPrompts prompts;
    LauncherPrompts::setHandler(&prompts);
    const QString stn = folders.user.filePath("situation/VUVozivori.stn");
    for (auto _ : state) {
        // Only init() is timed. Each pass gets a new window, and the old one is destroyed before
        // the next is made.
        state.PauseTiming();
        auto window = std::make_unique<MainWindow>(nullptr);
        window->show();
        state.ResumeTiming();
        window->init(stn);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    // The handler is a local object, so it is unregistered before it goes out of scope.
    LauncherPrompts::setHandler(nullptr);
    // Done while the user folder still exists; folders deletes it when this function returns.
    BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
}
BENCHMARK(BM_MainWindowInit)->Unit(benchmark::kMillisecond);

void BM_OptionsWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("options.dat").toStdString();
    VntOptions options;
    for (auto _ : state)
        benchmark::DoNotOptimize(options.write(path));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OptionsWrite)->Unit(benchmark::kMicrosecond);

void BM_OptionsRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("options.dat").toStdString();
    VntOptions().write(path);
    for (auto _ : state) {
        // A new object per pass, so no read starts from values left by the one before.
        VntOptions options;
        benchmark::DoNotOptimize(options.read(path));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OptionsRead)->Unit(benchmark::kMicrosecond);

} // namespace
