// The flight screen as an aircraft and its pilots see it: the player and view aircraft,
// the cameras that decide whether a label shows, the weather and terrain the step runs
// in, the scene the visuals, shadow and spray join, the task and competition settings,
// and the factories of the parts that later layers provide (instrument panel, HUD,
// sound). The simulation clock and time factor come from the base simulation context.
// The flight screen fills one in; until it exists tests and tools use this one as it
// stands, whose factories make the null parts.
#pragma once

#include "aircraft/VntAircraftSoundBase.h"
#include "aircraft/VntHudMessages.h"
#include "aircraft/VntInstrumentPanelBase.h"
#include "base/BtkRefPtr.h"
#include "base/BtkSimContext.h"
#include "base/BtkVec3d.h"

#include <cstdint>
#include <vector>

class GgTerrainGroup;
class GngGroup;
class GngScene;
class GngTexture;
class VntAircraft;
class VntAtmosphere;
class VntOptions;
class VntTerrainSurface;
class VntViewCamera; // the flight screen's; only compared here
class VntWaypoint;

class VntFlightContext
{
public:
    VntFlightContext();
    virtual ~VntFlightContext();
    VntFlightContext(const VntFlightContext&) = delete;
    VntFlightContext& operator=(const VntFlightContext&) = delete;

    // A panel for an aircraft's panel file, made in the loader's scene.
    virtual BtkRefPtr<VntInstrumentPanelBase> createInstrumentPanel(GngScene* loaderScene);
    // A sound object for an aircraft's sound file; the aircraft owns it.
    virtual VntAircraftSoundBase* createSound();
    virtual VntHudMessages& hud();
    // The simulation's time factor (simulated seconds per wall-clock second) as a pilot
    // sets it, and the program's end as on the user's exit. Here they do nothing; the
    // flight screen sets its time speed-up and ends the flight after its step.
    virtual void setTimeScale(double factor) {}
    virtual void requestExit() {}

    // The options record, or defaults when none is set.
    const VntOptions& getOptions() const;
    BtkSimContext& simContext() const { return BtkSimContext::current(); }
    // Simulation clock in seconds of the day.
    double clockSeconds() const { return simContext().simulationTimeMs() / 1000.0; }
    // The time of day (ms) of the physics sub-step that runs now, which its flight-log
    // record and track fix carry; outside the sub-steps the clock's.
    double stepTimeMs() const { return subStepTimeMs >= 0.0 ? subStepTimeMs : simContext().simulationTimeMs(); }
    double timeFactor() const { return simContext().timeScale(); }

    VntAircraft* playerAircraft = nullptr;
    VntAircraft* viewAircraft = nullptr;
    // The view aircraft's label hides while the current camera is its first (cockpit) one.
    const VntViewCamera* currentCamera = nullptr;
    const VntViewCamera* firstViewCamera = nullptr;

    VntAtmosphere* atmosphere = nullptr;   // none: calm standard air
    GgTerrainGroup* terrainGroup = nullptr;
    VntTerrainSurface* terrain = nullptr;  // the terrain group's query seam; none: no ground

    // The scenery's waypoints (its airfields and outlanding fields among them); none: null.
    const std::vector<VntWaypoint>* waypoints = nullptr;

    double subStepTimeMs = -1.0; // ms of the day; set by the flight screen for each sub-step
    bool thermalVisuals = false;
    bool trackTaskProgress = false; // run the task rules over the aircraft's fixes: a task flight
    int32_t taskGateTime = -1;      // s of the day the start opens, -1 for none
    // The flight's date as the situation sets it; it stays the start's date past midnight.
    // Day 0: not known, and files for other tools take the computer's date.
    int flightDay = 0, flightMonth = 0, flightYear = 0;
    // s the flight's clock runs ahead of UTC: files for other tools carry the clock minus it.
    int utcOffsetSeconds = 0;
    bool competitionMode = false;
    bool startGateEnabled = false;
    double startGateAltitude = 0.0; // m

    GngScene* scene = nullptr;
    GngGroup* sceneRoot = nullptr; // where the water spray joins the scene
    BtkVec3d sceneOrigin;          // m, earth-centred render origin
    float sunDirection[3] = {0.0f, 0.0f, -1.0f}; // towards the sun
    GngTexture* environmentMap = nullptr;        // cube map, none without one
    float uiScale = 1.0f;
    int32_t labelMode = 0;

    const VntOptions* options = nullptr;

private:
    VntNullHudMessages nullHud;
};
