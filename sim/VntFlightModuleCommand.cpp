// The text commands of the flight screen: an upper-case word and, for most words, a number,
// one line each, from the remote-control port. They set controls and holds to absolute
// values, switch views and windows, and drive pause, time scale, chat and the viewed
// aircraft. A word whose number is missing or unreadable does nothing.
#include "sim/VntFlightKeys.h"
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAutoPilot.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "flight/VntAircraftControls.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightServices.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntJoystickInput.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTaskMarksNode.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <unordered_map>

namespace {
constexpr size_t maxChatLength = 4095;

double clampUnit(double value) { return std::clamp(value, -1.0, 1.0); }
double clampLever(double value) { return std::clamp(value, 0.0, 1.0); }

// The words that take one number and set the player's controls with it.
using RealSetter = void (*)(VntAircraftControls&, double);
using IntSetter = void (*)(VntAircraftControls&, int);

const std::unordered_map<std::string, RealSetter>& realControlWords()
{
    static const std::unordered_map<std::string, RealSetter> words = {
        {"AIL", [](VntAircraftControls& c, double v) { c.aileron = clampUnit(v); }},
        {"ELE", [](VntAircraftControls& c, double v) { c.elevator = clampUnit(v); }},
        {"ABK", [](VntAircraftControls& c, double v) { c.setAirbrakes(v); }},
        {"FLP", [](VntAircraftControls& c, double v) { c.setFlaps(clampLever(v)); }},
        {"RUD", [](VntAircraftControls& c, double v) { c.pedals = clampUnit(v); }},
        {"THR", [](VntAircraftControls& c, double v) { c.throttle = clampLever(v); }},
        {"PIT", [](VntAircraftControls& c, double v) { c.propPitch = clampLever(v); }},
        {"WBK",
         [](VntAircraftControls& c, double v) {
             c.setWheelbrakes(v);
             c.parkBrake = false;
         }},
        {"PRBK", [](VntAircraftControls& c, double v) { c.propBrake = clampLever(v); }},
        {"MIX", [](VntAircraftControls& c, double v) { c.mixture = clampLever(v); }},
        {"CHT", [](VntAircraftControls& c, double v) { c.carbHeat = v != 0.0; }},
        {"CWFP", [](VntAircraftControls& c, double v) { c.cowlingFlap = v != 0.0; }},
        {"TRM", [](VntAircraftControls& c, double v) { c.trim = v; }},
        {"TBO", [](VntAircraftControls& c, double v) { c.turbo = clampLever(v); }},
    };
    return words;
}

const std::unordered_map<std::string, IntSetter>& intControlWords()
{
    static const std::unordered_map<std::string, IntSetter> words = {
        {"WTR", [](VntAircraftControls& c, int v) { c.setWaterValve(v); }},
        {"PBK", [](VntAircraftControls& c, int v) { c.parkBrake = v != 0; }},
        {"IGN", [](VntAircraftControls& c, int v) { c.ignition = v != 0; }},
        {"MAG", [](VntAircraftControls& c, int v) { c.magnetos = std::clamp(v, 0, 3); }},
        {"FUV", [](VntAircraftControls& c, int v) { c.fuelValve = std::clamp(v, 0, c.fuelValveMax + 1); }},
        {"FUT", [](VntAircraftControls& c, int v) { c.setFuelSelector(v); }},
        {"FUP", [](VntAircraftControls& c, int v) { c.fuelPump = v != 0; }},
        {"PRM", [](VntAircraftControls& c, int v) { c.fuelPrimer = v != 0; }},
        {"ENST", [](VntAircraftControls& c, int v) { c.engineStart = v != 0; }},
        {"DCMP", [](VntAircraftControls& c, int v) { c.decompression = v != 0; }},
        {"EEXT", [](VntAircraftControls& c, int v) { c.mastExtend = v != 0; }},
        {"ERET", [](VntAircraftControls& c, int v) { c.mastRetract = v != 0; }},
    };
    return words;
}

template <class T>
bool readValue(std::istream& in, T& value)
{
    return bool(in >> value);
}

// Hides or shows every shown root widget of one kind.
template <class Test>
void hideWidgets(VntFlightModule& flight, Test isKind)
{
    for (const BtkRefPtr<VntFlightWidget>& widget : flight.rootWidgets)
        if (isKind(*widget) && widget->isShown())
            widget->setShown(false);
}

} // namespace

struct VntFlightWords
{
    static bool run(VntFlightModule& flight, const std::string& word, std::istream& in, const std::string& rest);
    static bool autopilotWord(VntFlightModule& flight, const std::string& word, std::istream& in);
    static bool viewWord(VntFlightModule& flight, int value);
    static bool windowWord(VntFlightModule& flight, const std::string& word, int value);
};

bool VntFlightWords::autopilotWord(VntFlightModule& flight, const std::string& word, std::istream& in)
{
    VntAutoPilot* pilot = VntFlightKeys::autopilot(flight);
    int on = 0;
    if (!pilot || !readValue(in, on))
        return false;
    double value = 0;
    if (on && !readValue(in, value))
        return false;
    if (word == "APHDG") {
        VntFlightKeys::setHeadingHold(flight, on != 0, value);
    } else if (word == "APSPD") {
        if (on) {
            pilot->targetSpeed = value / 3.6; // km/h to m/s
            pilot->speedLimiter.reset(pilot->targetSpeed);
        }
        pilot->speedByPitch = pilot->speedByPitchEngage = pilot->pitchHold = pilot->pitchHoldEngage = on != 0;
        pilot->speedToFly = false;
    } else {
        if (on) {
            pilot->targetRoll = float(value * M_PI / 180.0);
            pilot->groundHeadingSet = false;
            pilot->rudderCoordination = true;
        } else if (!flight.autoRudder) {
            pilot->groundHeadingSet = false;
            pilot->rudderCoordination = false;
        }
        pilot->rollHold = pilot->rollHoldEngage = on != 0;
        pilot->headingByRoll = false;
    }
    return true;
}

bool VntFlightWords::viewWord(VntFlightModule& flight, int value)
{
    switch (value) {
    case 0: flight.setInsideView(); break;
    case 1: flight.setSpotView(); break;
    case 2: flight.setFixedView(); break;
    case 3: flight.setFlybyView(); break;
    case 4: flight.setFreeFlightView(); break;
    case 5: flight.setChaseView(); break;
    case 6: flight.setOverviewView(); break;
    default: logWarning() << "Unknown camera mode for VIEW command"; return false;
    }
    return true;
}

bool VntFlightWords::windowWord(VntFlightModule& flight, const std::string& word, int value)
{
    using K = VntKeyboardMap;
    if (word == "HELP") {
        VntHelpWindowBase* help = flight.helpWindow.get();
        if (!help)
            return true;
        if (value && !help->isShown()) {
            help->setShown(true);
            flight.rootWidgets.push_back(BtkRefPtr<VntFlightWidget>(help));
        } else if (!value && help->isShown()) {
            help->setShown(false);
        }
    } else if (word == "RSLT") {
        if (!value) {
            hideWidgets(flight, [](const VntFlightWidget& w) { return w.isResultsMenu(); });
        } else if (!flight.isResultsMenuShown()) {
            flight.openWindow(int(VntFlightWindowKind::resultsMenu), flight.keyboardMap().key(K::results_menu));
            if (flight.application)
                flight.application->scheduleWebOutput(1.5);
        }
    } else {
        if (!value)
            hideWidgets(flight, [](const VntFlightWidget& w) { return w.isStandingsPlot(); });
        else if (flight.viewAircraft && flight.viewAircraft->task)
            flight.openWindow(int(VntFlightWindowKind::standingsPlot), flight.keyboardMap().key(K::standings_plot));
    }
    return true;
}

bool VntFlightWords::run(VntFlightModule& flight, const std::string& word, std::istream& in, const std::string& rest)
{
    VntAircraftControls* controls = VntFlightKeys::controls(flight);
    if (auto real = realControlWords().find(word); real != realControlWords().end()) {
        double value = 0;
        if (!controls || !readValue(in, value))
            return false;
        real->second(*controls, value);
        return true;
    }
    if (auto integer = intControlWords().find(word); integer != intControlWords().end()) {
        int value = 0;
        if (!controls || !readValue(in, value))
            return false;
        integer->second(*controls, value);
        return true;
    }
    if (word == "APHDG" || word == "APSPD" || word == "APROL")
        return autopilotWord(flight, word, in);
    if (word == "QUIT" || word == "RST" || word == "PIC" || word == "MAP" || word == "FLT" || word == "CHAT") {
        if (word == "PIC") {
            flight.screenshotRequested = true;
        } else if (word == "CHAT") {
            flight.sendChatMessage(utf8Prefix(rest, maxChatLength));
        } else if (word == "MAP") {
            flight.leaveOverview();
            if (flight.application)
                flight.application->switchToMapScreen();
        } else if (word == "QUIT") {
            flight.endFlight(); // after this step: the lines after it still find the flight
        } else if (word == "RST") {
            flight.restartFlight();
        } else if (flight.application) {
            flight.application->switchToFlightModule();
        }
        return true;
    }
    if (word == "GEAR" || word == "PANH" || word == "PANV" || word == "ZOOM" || word == "SRT") {
        double value = 0;
        if (!readValue(in, value))
            return false;
        VntViewCamera& view = *flight.currentCamera;
        if (word == "GEAR") {
            VntFlightKeys::setGear(flight, value != 0.0);
        } else if (word == "PANH") {
            view.setHeading(value);
            flight.viewChanged = true;
        } else if (word == "PANV") {
            view.setPitch(value);
            flight.viewChanged = true;
        } else if (word == "ZOOM") {
            if (value > 0)
                view.zoomIn(value);
            else
                view.zoomOut(-value);
            view.zoomLatch = false;
        } else {
            flight.setTimeScale(value);
        }
        return true;
    }
    static const char* const intWords[] = {"APRUD", "APSPDC", "HUD", "JOY", "VIEW", "PAUSE", "CPT", "TRK",
                                           "LAB",   "TSK",    "THM", "VEC", "HELP", "RSLT",  "SPLT", "AC"};
    if (std::find(std::begin(intWords), std::end(intWords), word) == std::end(intWords))
        return false;
    int value = 0;
    if (!readValue(in, value))
        return false;
    const bool on = value != 0;
    if (word == "APRUD") {
        VntFlightKeys::setAutoRudder(flight, on, false);
    } else if (word == "APSPDC") {
        flight.setAutoSpeedCommand(on, false);
    } else if (word == "HUD") {
        flight.hud->mode = value;
    } else if (word == "JOY") {
        flight.joystick->enabled = on;
    } else if (word == "VIEW") {
        return viewWord(flight, value);
    } else if (word == "PAUSE") {
        if (!flight.connected) {
            flight.setPaused(on);
        } else {
            VntFlightKeys::setAutopilotHolds(flight, on);
            VntFlightKeys::say(flight, on ? "Auto Pilot ON" : "Auto Pilot OFF");
        }
    } else if (word == "CPT") {
        flight.showCockpit = on;
    } else if (word == "TRK") {
        if ((serverFlags & 2) && flight.ribbons)
            flight.ribbons->hidden = !on;
    } else if (word == "LAB") {
        labelMode = value;
        flight.setLabelsVisible(on);
    } else if (word == "TSK") {
        if (flight.taskGfx && flight.viewAircraft)
            flight.showTaskMarks(on);
    } else if (word == "THM") {
        if (serverFlags & 1) {
            flight.showThermals = on;
            if (flight.atmosphere)
                flight.atmosphere->hidden = !on;
        }
    } else if (word == "VEC") {
        if (flight.forceVectors)
            flight.forceVectors->hidden = !on;
    } else if (word == "AC") {
        flight.viewAircraftByIndex(value - 1);
    } else {
        return windowWord(flight, word, value);
    }
    return true;
}

bool VntFlightModule::command(const std::string& line)
{
    // Lines from the port keep their end of line; it is no part of the command.
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::istringstream in(text);
    std::string word;
    if (!(in >> word))
        return false;
    const size_t wordEnd = text.find(word) + word.size();
    return VntFlightWords::run(*this, word, in, text.substr(wordEnd));
}
