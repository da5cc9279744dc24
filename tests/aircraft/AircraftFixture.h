// What the aircraft tests share: the log captured into a temporary file, and a copy of the
// demo glider's folder whose definition a test may rewrite.
#pragma once

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "base/BtkApplicationPaths.h"
#include "flight/FlightTestSupport.h"
#include "flight/VntAircraftControls.h"
#include "base/BtkLogger.h"
#include "navdata/VntWaypoint.h"
#include "support/BtkLogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

// The HUD as the tests see it: every message the aircraft showed.
class RecordingHud : public VntHudMessages
{
public:
    void addMessage(const std::string& text, const float rgba[4], double seconds, int priority) override
    {
        shown.push_back(text);
        lastSeconds = seconds;
        lastPriority = priority;
        std::copy(rgba, rgba + 4, lastColour);
    }
    std::vector<std::string> shown;
    double lastSeconds = 0.0;
    int lastPriority = -1;
    float lastColour[4] = {0, 0, 0, 0};
};

class TestFlightContext : public VntFlightContext
{
public:
    VntHudMessages& hud() override { return recorder; }
    RecordingHud recorder;
};

// A test-side pilot: holds a true airspeed through the pitch and a bank angle through the
// ailerons, with the rudder against the sideslip.
struct SpeedAndBankHolder
{
    double speed = 95.0 * 0.2777778; // m/s
    double bank = 0.0;               // rad, right positive
    double pitchBias = -0.04;        // rad, integrates the speed error

    void fly(VntAircraft& aircraft, double dt)
    {
        const double speedError = aircraft.trueAirspeed - speed; // fast: pitch up
        pitchBias = std::clamp(pitchBias + 0.004 * speedError * dt, -0.3, 0.3);
        const double pitchTarget = std::clamp(pitchBias + 0.02 * speedError, -0.35, 0.35);
        VntAircraftControls& c = *aircraft.controls;
        c.elevator = std::clamp(3.0 * (pitchTarget - aircraft.pitch) - 1.0 * aircraft.bodyRates.y, -1.0, 1.0);
        c.aileron = std::clamp(2.0 * (bank - aircraft.roll) - 0.5 * aircraft.bodyRates.x, -1.0, 1.0);
        c.rudder = std::clamp(3.0 * aircraft.beta, -1.0, 1.0);
    }
};

class AircraftTest : public testing::Test
{
protected:
    void SetUp() override
    {
        savedDataDir = Btk::dataDir;
        savedUserDir = Btk::userDir;
        Btk::dataDir = std::string(VT_SOURCE_DIR) + "/data";
        Btk::userDir = user.path();
        ASSERT_TRUE(BtkLogger::instance().open(user.file("test.log").c_str(), LOG_DEBUG, false));
        flight.terrain = &ground;
        std::filesystem::copy(std::string(VT_SOURCE_DIR) + "/data/aircraft/vt-trainer", folder.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        dropVisualBlocks();
    }
    void TearDown() override
    {
        BtkLogger::instance().open("", LOG_DEBUG, false);
        Btk::dataDir = savedDataDir;
        Btk::userDir = savedUserDir;
    }

    // Headless: the models are generated into the build tree and need a scene to load.
    void dropVisualBlocks(const char* definition = "aircraft.cfg")
    {
        std::string text = TempDir::read(folder.file(definition));
        for (const char* key : {"ext_visual {", "int_visual {"}) {
            const size_t start = text.find(key);
            if (start != std::string::npos)
                text.erase(start, text.find("}\n", start) + 2 - start);
        }
        folder.write(definition, text);
    }
    std::string logText() const { return TempDir::read(user.file("test.log")); }
    // The demo definition with one line replaced (or appended when `from` is empty).
    void editDefinition(const std::string& from, const std::string& to)
    {
        std::string text = TempDir::read(folder.file("aircraft.cfg"));
        const size_t at = from.empty() ? std::string::npos : text.find(from);
        if (from.empty())
            text += to + "\n";
        else if (at != std::string::npos)
            text.replace(at, from.size(), to);
        else
            ADD_FAILURE() << "no line " << from;
        folder.write("aircraft.cfg", text);
    }
    bool load(VntAircraft& aircraft) { return aircraft.initialize(nullptr, folder.path(), "aircraft.cfg", &flight); }
    // Straight flight heading north at the airspeed (m/s), wings level, over the ground.
    void place(VntAircraft& aircraft, double altitudeM, double airspeed, double pitchRad = -0.04)
    {
        aircraft.reset();
        aircraft.setPosition(latitude, longitude, altitudeM);
        aircraft.setAttitude(0.0, pitchRad, 0.0);
        aircraft.setAirspeed(airspeed);
        aircraft.getTerrainElevation(&ground);
    }
    // Steps of 0.02 s for the time (s), a holder flying when given; false at a NaN.
    bool fly(VntAircraft& aircraft, double seconds, SpeedAndBankHolder* holder = nullptr)
    {
        const int steps = int(std::lround(seconds / 0.02));
        for (int i = 0; i < steps; ++i) {
            if (holder)
                holder->fly(aircraft, 0.02);
            aircraft.update(0.02, &flight);
            if (!std::isfinite(aircraft.altitude) || !std::isfinite(aircraft.speed))
                return false;
        }
        return true;
    }

    TempDir user;   // the user folder
    TempDir folder; // the aircraft's folder
    TestFlightContext flight;
    FlatTerrain ground{0.0};
    double latitude = 46.0, longitude = 8.0; // deg
    std::string savedDataDir, savedUserDir;
};
