// A simulator application whose flight screen records the start-up steps it is asked for,
// can fail one of them, and ends the program after a number of rendered frames.
#pragma once

#include "engine/GngGLCalls.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightModule.h"

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

struct FlightRecord
{
    std::string failingStep;  // the step that answers false, or empty
    int exitAfterRenders = 1; // the flight screen ends the program after this many frames
    std::vector<std::string> steps;
    double cableLength = -1; // m, what the winch step was given
    bool activated = false;
    int renders = 0;
    std::function<void(int render)> onRender;
    std::function<void(VntApplication& app, int render)> onAppRender;

    // A flight that runs until the action, done at its first frame, ends it.
    static FlightRecord endedAtFirstFrameBy(std::function<void()> action)
    {
        FlightRecord record;
        record.exitAfterRenders = -1;
        record.onRender = [action](int render) {
            if (render == 1)
                action();
        };
        return record;
    }
};

class RecordingFlightModule : public VntFlightModule
{
public:
    RecordingFlightModule(VntApplication* app, FlightRecord& record) : VntFlightModule(app), record_(record) {}

    bool init() override { return recordStep("flight module") && VntFlightModule::init(); }
    bool initScenery(const std::string&) override { return recordStep("scenery"); }
    bool initWeather(const VntSituation&) override { return recordStep("weather"); }
    bool initPlayerAircraft(const VntSituation&, bool) override { return recordStep("aircraft"); }
    bool initTowplane(const std::string&, double) override { return recordStep("aerotow"); }
    bool initWinchLaunch(double, double length) override
    {
        record_.cableLength = length;
        return recordStep("winch");
    }
    bool initUAV(double, double) override { return recordStep("uav"); }
    bool connectMultiplayer(const VntSituation&) override { return recordStep("multiplayer"); }
    void activate() override { record_.activated = true; }
    void render() override
    {
        VntFlightModule::render();
        ++record_.renders;
        if (record_.onRender)
            record_.onRender(record_.renders);
        if (record_.onAppRender)
            record_.onAppRender(*application, record_.renders);
        if (record_.renders == record_.exitAfterRenders) {
            VntApplication* app = application;
            QTimer::singleShot(0, app, [app] { app->exitProcess(); });
        }
    }

private:
    bool recordStep(const std::string& name)
    {
        record_.steps.push_back(name);
        return name != record_.failingStep;
    }
    FlightRecord& record_;
};

class RecordingApplication : public VntApplication
{
public:
    explicit RecordingApplication(FlightRecord& record) : record_(record) {}

protected:
    VntFlightModule* createFlightModule() override { return new RecordingFlightModule(this, record_); }

private:
    FlightRecord& record_;
};
