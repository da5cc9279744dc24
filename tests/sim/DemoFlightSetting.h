// The demo flight's surroundings for a test that builds the flight screen: the build's data,
// a user folder, options without sound, and the flight up over the demo scenery.
#pragma once

#include "base/BtkApplicationPaths.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "support/BuildData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// For the life of a test: the build's data, a temporary user folder with its log folder,
// the default options for a window of that size with sound and head tracking off, and
// real time. The user folder and the options are put back at the end.
class DemoFlightSetting
{
public:
    DemoFlightSetting(int width, int height) : savedUser_(Btk::userDir)
    {
        Btk::userDir = user.path();
        std::filesystem::create_directories(user.file("log"));
        theOptions = VntOptions();
        theOptions.enable_sound = false;
        theOptions.use_trackir = false;
        theOptions.screen_width = width;
        theOptions.screen_height = height;
        timeScale = 1.0;
    }
    ~DemoFlightSetting()
    {
        theOptions = VntOptions();
        Btk::userDir = savedUser_;
    }
    DemoFlightSetting(const DemoFlightSetting&) = delete;
    DemoFlightSetting& operator=(const DemoFlightSetting&) = delete;

    TempDir user;
    BuildData data;

private:
    std::string savedUser_;
};

// The flight screen up over the demo scenery on 21 June at 13:00 with the situation's
// weather and player aircraft, in a window of that size.
inline testing::AssertionResult startDemoFlight(VntFlightModule& flight, const VntSituation& situation, int width,
                                                int height)
{
    if (!flight.init())
        return testing::AssertionFailure() << "init";
    if (!flight.initScenery(Btk::dataDir + "/scenery/demo"))
        return testing::AssertionFailure() << "scenery";
    flight.setDateTime(6, 21, 13, 0, 0);
    if (!flight.initWeather(situation))
        return testing::AssertionFailure() << "weather";
    if (!flight.initPlayerAircraft(situation, false))
        return testing::AssertionFailure() << "player aircraft";
    flight.resize(width, height);
    return testing::AssertionSuccess();
}
