#include "sim/VntFlightModule.h"

#include "base/BtkLogger.h"
#include "engine/GngGLCalls.h"
#include "engine/GngScene.h"
#include "navdata/VntSituation.h"
#include "sim/VntApplication.h"
#include "sim/VntSimGlobals.h"

namespace {
constexpr int keyY = 121;
constexpr int keyR = 114;
} // namespace

VntFlightModule::VntFlightModule(VntApplication* owner) : VntScreen(owner)
{
    timeScale = 1.0;
}

VntFlightModule::~VntFlightModule()
{
    cleanup();
}

void VntFlightModule::activate() {}

bool VntFlightModule::keyPress(int x, int y, int code, const QString& text)
{
    application->keyboardMap.setHeld(code, true);
    if (quitPromptShown)
        return handleQuitPrompt(code);
    if (code == application->keyboardMap.key(VntKeyboardMap::quit)) {
        quitPromptShown = true;
        logInfo() << "Really quit? [Y/N] or Restart [R]";
        return true;
    }
    return false;
}

// y ends the program, r starts it again (not in a multiplayer flight, where r only closes
// the prompt); any other key closes the prompt and the flight goes on from where it stood.
bool VntFlightModule::handleQuitPrompt(int code)
{
    if (code == keyY) {
        application->exitProcess();
    } else if (code == keyR && !connected) {
        application->restartProcess();
    } else {
        quitPromptShown = false;
        simClock.resume();
    }
    return true;
}

bool VntFlightModule::keyRelease(int x, int y, int code)
{
    application->keyboardMap.setHeld(code, false);
    return false;
}

void VntFlightModule::render()
{
    GngGLCalls::viewport(0, 0, width, height);
    GngGLCalls::clearColor(0.53f, 0.68f, 0.86f, 1.0f); // a hazy sky
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void VntFlightModule::step() {}

void VntFlightModule::resize(int w, int h)
{
    VntScreen::resize(w, h);
}

void VntFlightModule::menuBar() {}

bool VntFlightModule::init()
{
    logDebug() << "Init scene graph";
    scene = new GngScene();
    scene->stateManager()->makeCurrent();
    return true;
}

bool VntFlightModule::command(const std::string& line)
{
    return false;
}

bool VntFlightModule::initScenery(const std::string& sceneryFolder)
{
    return true;
}

bool VntFlightModule::initAirspace(const std::string& sceneryFolder)
{
    return false;
}

void VntFlightModule::setDateTime(int newMonth, int newDay, int hours, int minutes, int seconds)
{
    day = uint8_t(newDay);
    month = uint8_t(newMonth);
    simClock.setTime(hours, minutes, seconds);
    logPrintf(LOG_DEBUG, "Time set to %d/%d %02d:%02d:%02d", newDay, newMonth, hours, minutes, seconds);
    timeOfDayMs = uint32_t(int64_t(simClock.total)) * 1000u;
}

bool VntFlightModule::initWeather(const VntSituation& situation)
{
    return true;
}

bool VntFlightModule::initPlayerAircraft(const VntSituation& situation, bool resumed)
{
    startLatitude = situation.latitude;
    startLongitude = situation.longitude;
    return true;
}

bool VntFlightModule::initAirport(const VntAirport& airport)
{
    return true;
}

bool VntFlightModule::initTowplane(const std::string& towplaneId, double heading)
{
    return true;
}

bool VntFlightModule::initWinchLaunch(double heading, double cableLength)
{
    return true;
}

bool VntFlightModule::initCompetition(const VntSituation& situation)
{
    return true;
}

bool VntFlightModule::initOtherAircraft(const VntSituation& situation, bool resumed)
{
    return true;
}

bool VntFlightModule::initUAV(double cruiseAltitude, double cruiseSpeed)
{
    return true;
}

void VntFlightModule::setViewAircraft(VntAircraft* aircraft)
{
    viewAircraft = aircraft;
}

void VntFlightModule::prefetchTerrain(double latitude, double longitude) {}

bool VntFlightModule::connectMultiplayer(const VntSituation& situation)
{
    return true;
}

void VntFlightModule::cleanup()
{
    if (scene && GngStateManager::current() == scene->stateManager())
        GngStateManager::makeCurrent(nullptr);
    delete scene;
    scene = nullptr;
}
