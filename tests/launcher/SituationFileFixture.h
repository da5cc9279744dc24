// The main window over the build's demo data (aircraft, the demo scenery) and a scenery
// without airfields, with a temporary user folder, in a fixed page state: an aerotow from
// the demo field behind the demo tug, a three-point task, fixed weather and join fields.
#pragma once

#include "LauncherTestSupport.h"

#include "base/BtkLogger.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/MainWindow.h"
#include "launcher/app/MultiplayerWidget.h"
#include "launcher/setup/AirportDialog.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/LocationSelect.h"
#include "launcher/setup/Task.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/WeatherDialog.h"
#include "navdata/VntOptions.h"
#include "terrain/TerrainFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

// Each test gets its own window, built over settings that SetUp puts back to a known state because
// they are global and outlast a window. setFixedState is not part of SetUp, so a test that needs
// the fixed pages calls it itself.
class SituationWindow : public testing::Test
{
public: // the case tables reach the fixture through lambdas
    void SetUp() override
    {
        launcherApplication();
        launcherOptions = VntOptions();
        displayUnits = 0;
        Btk::dataDir = std::string(VT_BINARY_DIR) + "/data";
        addBareScenery();
        window = std::make_unique<MainWindow>(nullptr);
        window->show();
        // Two scenery roots, separated by a semicolon: the build's data and the temporary folder
        // that addBareScenery has just filled. Both are in place before init.
        launcherOptions.scenery_path = Btk::dataDir + "/scenery;" + folders.root.file("more");
        window->init(QString::fromStdString(folders.userFile("situation/none.stn")));
    }
    void TearDown() override
    {
        // The window goes first, while the folders and prompts it works with still exist.
        window.reset();
        // The logger is one object for the whole process, so it is pointed at /dev/null and later
        // tests do not log into a file of this one.
        BtkLogger::instance().open("/dev/null", LOG_ERROR, true);
    }

    // A scenery folder with a small terrain and no airfields, in a second scenery root.
    void addBareScenery()
    {
        const std::string folder = "more/bare";
        QImage icon(20, 20, QImage::Format_RGB32);
        icon.fill(Qt::gray);
        // The empty write puts the folder in place, which QImage::save would not do.
        folders.root.write(folder + "/icon.png", "");
        icon.save(QString::fromStdString(folders.root.file(folder + "/icon.png")));
        fixture::GridShape shape;
        shape.lat0 = 46.0;
        shape.lon0 = 9.0;
        // The terrain is built in a folder of its own, and only the three files copied below reach
        // the scenery.
        TempDir scratch;
        fixture::writeArea(scratch, shape, fixture::TinShape(), "terrain");
        for (const char* ext : {".grd", ".idx", ".tin"})
            folders.root.write(folder + "/terrain" + ext, TempDir::read(scratch.file(std::string("terrain") + ext)));
    }
    QString bareScenery() const { return QString::fromStdString(folders.root.file("more/bare")); }
    QString demoScenery() const { return QString::fromStdString(Btk::dataDir + "/scenery/demo"); }

    static std::vector<VntTaskPoint> threePoints()
    {
        struct Point
        {
            const char* name;
            double lat, lon, elev;
            int oz;
            double radius;
        };
        std::vector<VntTaskPoint> points;
        // The points differ in oz, radius and height, so a mix-up of points or fields shows in the
        // written file.
        for (const Point& p : {Point{"Demo Valley", 47.089833, 10.164897, 522, 2, 1000},
                               Point{"Ridge North", 47.21, 10.1, 1650, 1, 500},
                               Point{"Lake", 47.02, 10.25, 480, 0, 3000}}) {
            VntTaskPoint point;
            point.name = p.name;
            point.lat = p.lat;
            point.lon = p.lon;
            point.elevation = p.elev;
            point.oz = p.oz;
            point.radius = p.radius;
            points.push_back(point);
        }
        return points;
    }

    // Looked up on each call, so it follows a replaced window; window must not be null.
    AirportDialog& airfield() const { return *window->locationDialog()->airportDialog(); }

    // Chooses from the outside in: the airfield belongs to the scenery and the runway to the
    // airfield. A failed ASSERT returns from this method only, and the calling test goes on,
    // marked as failed.
    void setFixedState()
    {
        MainWindow& w = *window;
        ASSERT_TRUE(w.locationDialog()->selectScenery(demoScenery()));
        ASSERT_TRUE(airfield().selectAirport("Demo Valley"));
        ASSERT_TRUE(airfield().selectRWY("36"));
        airfield().setAerotow();
        airfield().setTowplane("vt-tug");
        WeatherDialog& weather = *w.weatherDialog();
        weather.setDate(15, 6, 2025);
        weather.setTime(12, 30, 0);
        // Counted in tenths: 45 here matches the 4.5 that a test passes to genLayers for the same
        // wind.
        weather.setWindStrength(45);
        weather.setWindDirection(250);
        weather.setGenLayers(true);
        weather.setThermalActivity(3750);
        weather.setThermalStrength(3.0);
        weather.setThermalRadius(300);
        weather.setThermalCeiling(2100);
        weather.setCumulusProb(0.5);
        weather.setCloudBase(1800);
        weather.setVisibility(50000);
        weather.setTurbulence(0.2);
        TaskDialog& task = *w.locationDialog()->taskDialog();
        task.setRegattaStart(false);
        task.setOpenStart(true);
        task.setStartGateAltitude(1000);
        MultiplayerWidget& mp = *w.multiplayerWidget();
        mp.setHostname("play.example.org");
        mp.setNickname("Ace");
        mp.setPort(1610);
        // The task has to be in the list first, because the location page takes it by id.
        Task* shown = w.taskListDialog()->findOrAddTask(threePoints());
        w.locationDialog()->setTaskById(shown->id);
    }

    // The file with the data folder's path written as "@DATA@".
    std::string written(const std::string& path) const
    {
        std::string text = TempDir::read(path);
        // The search can go on from the same position, since the replacement does not contain the
        // data path. For example /build/data/scenery/demo becomes @DATA@/scenery/demo, so golden
        // files do not depend on the build folder.
        for (size_t at = text.find(Btk::dataDir); at != std::string::npos; at = text.find(Btk::dataDir, at))
            text.replace(at, Btk::dataDir.size(), "@DATA@");
        return text;
    }
    static std::vector<std::string> linesOf(const std::string& text)
    {
        // Empty lines are kept, and a last line without a line feed counts too.
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string stnPath(const char* name) const { return folders.userFile(std::string("situation/") + name); }

    LauncherFolders folders;
    RecordingPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

inline std::string goldenFile(const char* name)
{
    return std::string(VT_SOURCE_DIR) + "/tests/launcher/golden/" + name;
}
