// The multiplayer login's reply and the server lists: one SERVER_INFO with 10 wind layers
// and 8 turn points decoded and applied to the pages of the demo data (per message), a
// plain web list of 1,000 servers parsed (per list) and one local network scan (per scan,
// at least 100 ms by design: ten polls with 10 ms sleeps).
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "bench/launcher/LauncherBenchApp.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/MainWindow.h"
#include "launcher/app/MultiplayerServerList.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "navdata/VntOptions.h"
#include "net/protocol/VntNetSession.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Only the first of the three benchmarks needs a launcher. It builds a shown MainWindow over a
// temporary user folder, encodes one server reply that names the scenery this window has selected,
// and hands copies of it to parsePacket. The other two call free functions and create no window:
// one parses a text built before the loop, the other scans the loopback address. Qt needs its
// application object before any widget, so Launcher's constructor asks for it first.
QApplication& application() { return launcherBenchApplication("multiplayer_bench"); }

struct Launcher
{
    Launcher()
    {
        application();
        // The argument is kept in a named string because argv points into its buffer, which has to
        // live until initApplicationPaths returns.
        std::string userArg = "-userdir=" + user.path().toStdString();
        char name[] = "vt_gui";
        char* argv[] = {name, userArg.data(), nullptr};
        initApplicationPaths(2, argv);
        VntOptions().write(user.filePath("options.dat").toStdString());
        // Installed before the window exists, so that prompts raised while it is built or
        // initialised already reach the member object.
        LauncherPrompts::setHandler(&prompts);
        window = std::make_unique<MainWindow>(nullptr);
        window->show();
        window->init(user.filePath("situation/VUVozivori.stn"));
    }
    ~Launcher()
    {
        // The window goes first, while the prompt handler is still installed. The handler is
        // cleared next, because it points to a member that dies after this body.
        window.reset();
        LauncherPrompts::setHandler(nullptr);
        // The log is moved to /dev/null while the temporary folder still exists; the folder is
        // removed only when the members are destroyed.
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
    }
    QTemporaryDir user;
    QuietPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

VntNetMessage serverInfo(const std::string& scenery)
{
    VntNetServerInfo info;
    info.playerId = 4;
    info.month = 7;
    info.day = 14;
    info.serverTime = 45000;
    info.sceneryId = scenery;
    info.thermalStrength = 2.5;
    info.thermalRadius = 300;
    info.thermalCeiling = 2200;
    info.cloudBase = 2000;
    info.maxThermals = 3000;
    info.windStrength = 40;
    info.windDirection = 260;
    // The ten layers run from {500, 250, 3} to {4100, 259, 12}.
    for (int i = 0; i < 10; ++i)
        info.windLayers.push_back({500.0 + 400 * i, 250.0 + i, 3.0 + i});
    for (int i = 0; i < 8; ++i) {
        VntTaskPoint point;
        point.name = "Point " + std::to_string(i);
        point.lat = 47.0 + 0.02 * i;
        // The longitude cycles through 10.10, 10.13 and 10.16 while the latitude climbs, so the
        // points zigzag instead of lying on one line.
        point.lon = 10.1 + 0.03 * (i % 3);
        point.oz = i % 3;
        point.radius = 500;
        info.task.push_back(point);
    }
    VntNetMessage message;
    writeServerInfo(message, info);
    return message;
}

void BM_ParseServerInfo(benchmark::State& state)
{
    Launcher launcher;
    LocationSelect* scenery = launcher.window->locationDialog()->currentScenery();
    if (!scenery) {
        state.SkipWithError("no demo scenery");
        return;
    }
    const VntNetMessage message = serverInfo(scenery->name().toStdString());
    for (auto _ : state) {
        // Reading moves a message's position, so each pass parses its own rewound copy. The
        // copying is part of the measured time.
        VntNetMessage copy = message;
        copy.rewind();
        // Cleared before each parse, so that the check after the loop tells whether the last reply
        // set it again.
        launcher.window->mpConnected = false;
        benchmark::DoNotOptimize(launcher.window->parsePacket(copy));
    }
    if (!launcher.window->mpConnected)
        state.SkipWithError("the reply was not applied");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseServerInfo)->Unit(benchmark::kMicrosecond);

void BM_ParsePlainServerList(benchmark::State& state)
{
    // Built once outside the timed loop. Row 999, for example, gets a last address octet of 249,
    // port 16999, then 7 and 99.5 in the fields filled from %4 and %5.
    QString body;
    for (int i = 0; i < 1000; ++i)
        body += QString("%1:#:Server %1:#:192.0.2.%2:#:%3:#:Alps:#:%4:#:16:#:task:#:%5.5\r\n")
                    .arg(i)
                    .arg(i % 250)
                    .arg(16000 + i)
                    .arg(i % 16)
                    .arg(i % 300);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseServerList(body));
    // An item is a whole list of 1,000 rows, not a single server.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParsePlainServerList)->Unit(benchmark::kMillisecond);

void BM_LocalNetworkScan(benchmark::State& state)
{
    // A loopback port nobody answers: the scan's own duration.
    for (auto _ : state)
        benchmark::DoNotOptimize(scanLocalNetwork("127.0.0.1", 9));
    state.SetItemsProcessed(state.iterations());
}
// The count is fixed because each scan lasts at least 100 ms: five of them take half a second or
// more.
BENCHMARK(BM_LocalNetworkScan)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
