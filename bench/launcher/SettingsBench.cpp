// The settings dialog opened with all six pages loaded over fake device lists, and
// "joystick.dat" with eight device blocks read and written by the joystick page.
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "bench/launcher/LauncherBenchApp.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/LauncherStartup.h"
#include "launcher/settings/ConfigDialog.h"
#include "launcher/settings/ConfigJoystickWidget.h"
#include "navdata/VntOptions.h"
#include "tests/launcher/SettingsFakes.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times the settings dialog and the joystick page's file code in a temporary folder that serves as
// both user and data folder. Setting asks for the application, points the Btk folders at its own
// folder and writes the eight-block file there. The dialog benchmark loads its pages over fake
// devices, the read benchmark parses the file into a new page each time, and the write benchmark
// reads it once and writes the records out under another name.
QApplication& application()
{
    // The lambda runs on the first call only; later calls return the same application without
    // opening the log again.
    static QApplication& app = [] () -> QApplication& {
        QApplication& made = launcherBenchApplication("settings_bench");
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
        return made;
    }();
    return app;
}

QString stickId(int i)
{
    // The first group is i + 1 in hexadecimal, padded to eight digits, and the last two digits are
    // i in decimal. Stick 0 starts with 00000001 and ends in 00, stick 7 starts with 00000008 and
    // ends in 07, so the ids differ for all eight devices.
    return QString("%1-0000-0000-0000-0000000000%2").arg(i + 1, 8, 16, QChar('0')).arg(i, 2, 10, QChar('0'));
}

// Eight blocks, each with four axes and six buttons bound and an entry only the simulator knows.
QByteArray eightDeviceFile()
{
    QByteArray text = "# joystick.dat: Ventora joystick definition.\n# This file is auto-generated.\n\n";
    for (int i = 0; i < 8; ++i) {
        text += "device {\n   id = " + stickId(i).toUtf8() + "\n   name = Stick " + QByteArray::number(i) +
                "\n   disable_hats = true\n";
        // The four axes of a block share id 1 and its six buttons share id 3. Over eight blocks
        // that makes 32 axis and 48 button entries to parse.
        for (const char* func : {"ailerons", "elevator", "rudder", "airbrakes"})
            text += QByteArray("   axis {\n       func    = ") + func +
                    "\n       id      = 1\n       reverse = false\n       exponential = true\n"
                    "       deadzone    = 0.05\n   }\n";
        for (const char* func : {"zoom_in", "zoom_out", "reset_view", "cycle_view", "gear", "speak"})
            text += QByteArray("   button {\n       func   = ") + func +
                    "\n       id     = 3\n       repeat = true\n   }\n";
        text += "}\n\n";
    }
    return text;
}

struct Setting
{
    Setting()
    {
        application();
        // Both globals have to be set before a dialog or page is built, so each benchmark creates
        // its Setting first.
        Btk::userDir = folder.path().toStdString();
        Btk::dataDir = folder.path().toStdString();
        LauncherPrompts::setHandler(&prompts);
        path = folder.path() + "/joystick.dat";
        // The local QFile closes at the end of the constructor, which puts the data on disk before
        // a benchmark opens the path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(eightDeviceFile());
    }
    // The handler points to the prompts member, so it is cleared here, before the members are
    // destroyed.
    ~Setting() { LauncherPrompts::setHandler(nullptr); }

    QTemporaryDir folder;
    QuietPrompts prompts;
    QString path;
};

void BM_OpenSettingsDialogWithAllPages(benchmark::State& state)
{
    Setting setting;
    FakeDisplayModes display({{800, 600, 32, 60}, {1024, 768, 32, 60}, {1920, 1080, 32, 60}, {1920, 1080, 32, 144}});
    FakeSoundDevices sound({"OpenAL Soft", "USB Headset"});
    FakeSerialPorts ports({"COM1", "COM3"});
    // These ids equal those of the first two blocks in joystick.dat; the other six blocks have no
    // matching fake stick.
    FakeJoysticks sticks({flightStick("Stick 0", stickId(0).toStdString()), flightStick("Stick 1", stickId(1).toStdString())});
    VntOptions options;
    for (auto _ : state) {
        // The dialog leaves scope inside the loop, so its destruction is timed along with
        // construction and loading.
        ConfigDialog dialog(nullptr);
        dialog.loadModules(options);
        benchmark::DoNotOptimize(dialog.module(ConfigDialog::Joystick));
    }
    state.SetLabel("per dialog, constructed and loaded");
}
BENCHMARK(BM_OpenSettingsDialogWithAllPages)->Unit(benchmark::kMillisecond);

void BM_ReadJoystickFileEightDevices(benchmark::State& state)
{
    Setting setting;
    FakeJoysticks none;
    for (auto _ : state) {
        // Building and destroying the page stay outside the timing. Each read gets a new page, so
        // no records from an earlier pass are present.
        state.PauseTiming();
        auto page = std::make_unique<ConfigJoystickWidget>(nullptr, nullptr);
        state.ResumeTiming();
        page->readJoystickFile(setting.path);
        benchmark::DoNotOptimize(page->records().size());
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    state.SetLabel("per file of 8 device blocks");
}
BENCHMARK(BM_ReadJoystickFileEightDevices)->Unit(benchmark::kMicrosecond);

void BM_WriteJoystickFileEightDevices(benchmark::State& state)
{
    Setting setting;
    FakeJoysticks none;
    ConfigJoystickWidget page(nullptr, nullptr);
    // The records are loaded once, before timing, so the loop measures writing alone.
    page.readJoystickFile(setting.path);
    // A separate name leaves the input file as it was. From the second iteration on, the write
    // replaces an existing file.
    const QString out = setting.folder.path() + "/written.dat";
    for (auto _ : state)
        benchmark::DoNotOptimize(page.writeJoystickFile(out));
    state.SetLabel("per file of 8 device blocks, temporary name and rename");
}
BENCHMARK(BM_WriteJoystickFileEightDevices)->Unit(benchmark::kMicrosecond);

} // namespace
