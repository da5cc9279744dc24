// What the HUD draws in one frame, taken from the flight screen and its viewed aircraft:
// plain values, so that the panels can be drawn and checked without a flight behind them.
// fromFlight fills it; a part the aircraft lacks (controls, engine, task, target) is
// marked absent and its panel is left out.
#pragma once

#include "sim/VntFlightModule.h"

#include <string>
#include <vector>

class VntAircraft;
class VntAtmosphere;
class VntTrackingStatus;

struct VntHudControls
{
    bool present = false;
    double aileron = 0, elevator = 0, rudder = 0; // -1..1; elevator is stick plus trim, limited
    double airbrakes = 0, flaps = 0, throttle = 0, mixture = 0, propPitch = 0; // 0..1
    bool hasFlaps = false, hasEngine = false, combustion = false;
    bool retractableGear = false, gearDown = false;
    bool parkBrake = false;
    double wheelBrake = 0;
    int waterValve = 0;
};

// The combustion engine's switches and speeds.
struct VntHudEngine
{
    bool mainSwitch = false, ignition = false, fuelPump = false, starter = false;
    bool propBrake = false, propStop = false, feathering = false, decompression = false;
    int magnetos = 0;
    int fuelValve = 0, fuelValveCount = 0;
    bool running = false;
    bool debug = false;          // the engine file's debug key
    double engineRpm = 0;        // rpm
    double propRpm = 0, propPitch = 0;
    double propTorque = 0, engineTorque = 0; // N m
};

// A replayed or live-tracked flight's clock.
struct VntHudReplay
{
    bool present = false;
    double replayTime = 0; // s of the day
    int utcOffset = 0;     // h
    std::string dateText;
    bool tracked = false;
    bool noData = false;
};

// Where the aircraft navigates to: its chosen waypoint, else its task's current point.
struct VntHudTarget
{
    enum Kind { none, waypoint, task } kind = none;
    std::string name;
    double bearing = 0;   // deg from the aircraft
    double distance = 0;  // m
    double elevation = 0; // m
};

// The viewed aircraft's task progress.
struct VntHudTask
{
    bool present = false;
    int currentPoint = 0; // 0 before the start
    bool inStartSector = false, finished = false, raceStarted = false;
    // Under way: the start is taken. Inside the start zone the task is armed (point 1 is
    // current) but not yet started.
    bool started() const { return currentPoint > 0 && !inStartSector; }
    std::string pointName;
    double pointDistance = 0;  // m
    double flownDistance = 0;  // m
    double averageSpeed = 0;   // km/h
    double taskTime = 0;       // s
};

struct VntHudView
{
    // The flight screen's values.
    bool imperial = false;
    bool debugMode = false;
    bool speedToFlyShown = false;
    double frameRate = 0; // frames/s
    int coveredTop = 0;   // px at the top edge under the menu bar
    uint32_t clockMs = 0; // simulation time of day
    bool startGatePending = false, regattaStart = false;
    double gateSecondsLeft = 0; // s until the start gate opens
    VntCameraReadout camera;
    double cameraGround = 0; // m, terrain under the camera
    VntTrackingStatus* tracking = nullptr; // null: no tracking client

    // The viewed aircraft.
    bool hasAircraft = false;
    double altitude = 0, heightAboveGround = 0; // m
    double latitude = 0, longitude = 0;         // deg
    double heading = 0;                         // deg, 0..360
    double trueAirspeed = 0, groundSpeed = 0;   // m/s
    double vario = 0, averageVario = 0;         // m/s
    std::string competitionId, pilotName;
    VntHudControls controls;
    bool hasEngine = false; // a combustion engine: the engine columns
    VntHudEngine engine;
    VntHudReplay replay;
    VntHudTarget target;
    VntHudTask task;
    double macCready = 0;                  // m/s
    double speedToFly = 0, speedToFlyAirMass = 0; // km/h; 0 without a polar
    double sinkAtSpeedToFly = 0;           // m/s, negative down; 0 without a polar
    double windNorth = 0, windEast = 0;    // m/s, the air's motion
    // Debug readouts, already formatted: left column, right column, lower left.
    std::vector<std::string> debugLeft, debugRight, debugBottom;

    // From the flight screen and its view aircraft; tracking from its tracking client.
    static VntHudView fromFlight(VntFlightModule& flight);
    // The viewed aircraft's part; the atmosphere (may be null) gives the wind.
    void readAircraft(VntAircraft& aircraft, VntAtmosphere* atmosphere);
};
