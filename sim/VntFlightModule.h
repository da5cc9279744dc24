// The flight screen of the simulator: the screen that owns a flight and turns keys into
// actions. This form holds the screen's slots, the start-up steps that module
// initialisation runs in order (each of them succeeds: there is no scenery, weather or
// aircraft here yet), the quit prompt and a render that clears the frame.
#pragma once

#include "sim/VntScreen.h"
#include "sim/VntSimClock.h"

#include <cstdint>
#include <string>

class GgTerrainGroup;
class GngScene;
class VntAircraft;
class VntSituation;
struct VntAirport;

class VntFlightModule : public VntScreen
{
public:
    explicit VntFlightModule(VntApplication* application);
    ~VntFlightModule() override;

    void activate() override;
    bool keyPress(int x, int y, int code, const QString& text) override;
    bool keyRelease(int x, int y, int code) override;
    void render() override;
    void step() override;
    void resize(int w, int h) override;
    virtual void menuBar();
    // Builds the scene; false fails the start.
    virtual bool init();
    // One command line of the text-command interpreter; true when it was understood.
    virtual bool command(const std::string& line);

    // The start-up steps, in the order module initialisation calls them.
    virtual bool initScenery(const std::string& sceneryFolder);
    virtual bool initAirspace(const std::string& sceneryFolder);
    virtual void setDateTime(int month, int day, int hours, int minutes, int seconds);
    virtual bool initWeather(const VntSituation& situation);
    virtual bool initPlayerAircraft(const VntSituation& situation, bool resumed);
    virtual bool initAirport(const VntAirport& airport);
    virtual bool initTowplane(const std::string& towplaneId, double heading);      // degrees
    virtual bool initWinchLaunch(double heading, double cableLength);             // degrees, m
    virtual bool initCompetition(const VntSituation& situation);
    virtual bool initOtherAircraft(const VntSituation& situation, bool resumed);
    virtual bool initUAV(double cruiseAltitude, double cruiseSpeed);             // m, km/h
    virtual void setViewAircraft(VntAircraft* aircraft);
    virtual void prefetchTerrain(double latitude, double longitude);             // degrees
    virtual bool connectMultiplayer(const VntSituation& situation);
    // Where the player's aircraft is (degrees); the start position until it flies.
    virtual double playerLatitude() const { return startLatitude; }
    virtual double playerLongitude() const { return startLongitude; }
    // Ends the flight; safe to run twice.
    virtual void cleanup();

    GngScene* scene = nullptr;
    VntAircraft* playerAircraft = nullptr;
    VntSimClock simClock;
    uint8_t day = 1, month = 6;
    GgTerrainGroup* terrainGroup = nullptr;
    VntAircraft* viewAircraft = nullptr;
    double frameTime = 0; // s, the current frame
    bool paused = true;
    bool messagesEnabled = true;
    bool quitPromptShown = false;
    bool connected = false;

private:
    bool handleQuitPrompt(int code);

    double startLatitude = 0, startLongitude = 0; // degrees
};
