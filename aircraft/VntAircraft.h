// One simulated aircraft: its rigid-body state (the flight library's aircraft base) with
// everything that flies, shows and records it. initialize() reads the definition file and
// the files it names and builds every part; update() is one physics sub-step. A short
// example of the definition, "aircraft.cfg" in the aircraft's folder, files relative to it:
//
//   aircraft_type = VT Trainer
//   aircraft_reg = D-VTTR
//   comp_id = VT
//   reg_color = [ 0.1 0.1 0.1 ]
//   aero_model = pm              # before aero_file; "pm" or "linear"
//   aero_file = aero.dat
//   engine_model = none          # simple, combustion, electric, electric_visual or none
//   config_file = config.dat
//   mass_file = mass.dat
//   gear_file = gear.dat
//   controls_file = controls.dat
//   ext_visual {
//     file = models/vt-trainer.gng
//     shadow = true
//   }
//   int_visual {
//     file = models/vt-trainer-cockpit.gng
//     canopy_ref_pt = [ 0.5 0 -0.9 ]
//   }
//
// The user's per-aircraft options ("aircraft/<id>/options.dat" in the user folder) may
// replace the registration, competition id and colours and set water, seat and fuel.
#pragma once

#include "aircraft/VntFlightLog.h"
#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "base/VntLowPass.h"
#include "flight/VntAircraftBase.h"
#include "flight/VntLandingGear.h"
#include "flight/VntNoise1D.h"
#include "navdata/VntTrackFix.h"

#include <deque>
#include <string>
#include <vector>

class BtkCfgFile;
class GgGeoGfxNode;
class GngScene;
class GngTransform;
class VntAircraftLabel;
class VntAircraftSoundBase;
class VntAircraftVisual;
class VntAutoPilot;
class VntFlightContext;
class VntHumanPilot;
class VntInstrumentPanelBase;
class VntParticleSystem;
class VntTask;
class VntTowHook;
class VntTrackRibbon;
class VntWaypoint;

class VntAircraft : public VntAircraftBase
{
public:
    explicit VntAircraft(const std::string& aircraftId);
    ~VntAircraft() override;

    // Reads directory + "/" + fileName and builds the aircraft in the loader's scene; false
    // with an error line naming the cause. What was built stays and the destructor frees it.
    virtual bool initialize(GngScene* loaderScene, const std::string& directory, const std::string& fileName,
                            VntFlightContext* flight);
    // One physics sub-step of dt seconds; the flight context is required.
    virtual void update(double dt, VntFlightContext* flight);
    // Label title: the type, and the competition id in brackets when there is one.
    virtual void updateLabel();

    // Once per rendered frame before drawing.
    void updateVisual(double dt, VntFlightContext* flight);
    // Once per frame after the physics sub-steps.
    void updateSound(VntFlightContext* flight);
    void setActive(bool value);

    BtkVec3d getLoadFactor() const override;
    void impact() override;
    void structuralDamage(const std::string& partName, const std::string& nodeName) override;
    void emitWaterSpray(int count, const BtkVec3d& from, const BtkVec3d& to, const BtkVec3d& velocity) override;

    // Speed polar queries: km/h, and the sink at the speed to fly in m/s.
    double getSpeedToFly() const;
    double getSpeedToFlyNetto() const;
    double getSinkAtSpeedToFly();

    // A copy becomes the next waypoint; the next step refits the polar for the wind.
    void setNextWaypoint(const VntWaypoint& waypoint);
    void getTrackColor(float rgba[4]) const;
    void setTrackColor(const float rgba[4]);
    void setTrackRibbonVisible(int widthFactor);

    // Gear, canopy and retractable engine as the keys, buttons and received states move
    // them: the controls, the gear set and both visuals' animations together.
    void toggleGear();
    void toggleCanopy();
    void toggleEngineRetract();

    // The flight log in the user's log folder: "flight.log" for the player, a name from the
    // competition id for others; resume appends and reloads the track fixes from it.
    bool openFlightLog(bool resume, const VntFlightContext* flight);
    // Writes one flight-log record of the present state; false without an open log.
    // Without a flight the thermal-visuals flag stays clear.
    bool writeFlightRecord(const VntFlightContext* flight = nullptr);
    bool getLastFlightRecord(VntFlightLogRecord& record);
    // Position, attitude, speed, gear, flaps, throttle and airbrakes from the last two records;
    // the air data follow from that speed over the ground and the wind at the point.
    bool resumeFlight(VntAtmosphere* atmosphere = nullptr);
    // The task's progress over the reloaded fixes up to time (s of the day).
    void resumeTask(double time);
    // The log as "lastflight.igc" (player) or the log's name with ".igc", then closed;
    // true when the IGC file was written. The flight's date comes from the flight screen's
    // context (none: the computer's).
    bool saveIgcFile(const VntFlightContext* flight = nullptr);

    // An id from outside (a peer, a situation) may name a folder: letters, digits and
    // "-_." only, no leading dot.
    static bool isValidAircraftId(const std::string& id);

    // Force scale (N) of the towplane's wake for the rope direction u (from the towplane's
    // hook to this one, towplane body axes): largest 10.3 degrees below its axis, 0 beyond
    // 25 degrees from that line or for a zero u.
    static double towplaneWake(const BtkVec3d& u);

    // Queues a message for the HUD; shown by the next step when this is the player.
    void queueMessage(const std::string& text) { messages.push_back(text); }

    BtkVec3d totalForce;  // N, body axes, of the last step
    BtkVec3d totalMoment; // N m, body axes, about the centre of gravity
    // localAcceleration (x, y, z) then angularAcceleration (x, y, z), each lagged 0.16 s.
    VntLowPass smoothedAcceleration[6];
    VntLandingGear landingGear;
    VntTowHook* towHook = nullptr;   // none without a tow hook position
    VntTowHook* winchHook = nullptr; // none without a winch hook position
    VntNoise1D turbulenceNoise;
    BtkVec3d turbulenceForce, turbulenceMoment; // of the last step
    double turbulencePhase = 0.0;     // argument of the turbulence noise
    double turbulenceIntensity = 0.0; // scale of the turbulence forces
    BtkVec3d externalForce, externalMoment; // N, N m; the launch objects' wing holder writes them
    VntAutoPilot* pilot = nullptr;
    VntAircraftVisual* exteriorVisual = nullptr;
    VntAircraftVisual* interiorVisual = nullptr;
    BtkRefPtr<VntParticleSystem> waterParticles;
    BtkRefPtr<GngTransform> waterParticleTransform;
    BtkRefPtr<GgGeoGfxNode> labelNode;
    BtkRefPtr<VntAircraftLabel> label;
    BtkRefPtr<VntTrackRibbon> trackRibbon;
    double wingDeflection = 0.0;     // m, positive up
    double wingDeflectionRate = 0.0; // m/s
    BtkRefPtr<VntInstrumentPanelBase> instrumentPanel;
    VntAircraftSoundBase* sound = nullptr;
    VntTask* task = nullptr; // set by the flight screen
    VntWaypoint* nextWaypoint = nullptr;
    VntWaypoint* previousWaypoint = nullptr;
    double trackFixTimer = 0.0, trackFixInterval = 2.0; // s
    std::vector<VntTrackFix> trackFixes;
    VntFlightLog flightLog;
    std::string flightLogName; // file name without extension; empty until opened
    // Why the flight log or its IGC file could not be written ("No space left on device"),
    // empty while they can: the player is told on the HUD once, and again after the flight.
    std::string flightLogProblem;
    bool flightLogProblemShown = false;
    double flightLogTimer = 0.0, flightLogInterval = 0.5; // s
    std::string aircraftId; // folder name under "aircraft"
    std::string aircraftType = "not set";
    std::string registration = "not set";
    std::string pilotName = "Unknown Pilot";
    std::string competitionId;
    float registrationColor[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    float competitionColor[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    bool texturesPending = false;        // registration textures still to be made
    double windCorrectionTimer = 10000.0; // s since the last wind correction of the polar
    std::deque<std::string> messages;     // for the HUD, oldest first
    float airfieldElevation = 0.0f;       // m, of the start airfield
    bool active = true;                   // physics runs only while set
    bool towHookEngaged = false, winchHookEngaged = false; // by the last step
    VntHumanPilot* humanPilot = nullptr;

protected:
    friend class VntAircraftLoader;
    void stepPhysics(double dt, VntFlightContext& flight);
    void moveLabel(double dt, VntFlightContext& flight);
    // Every part's force and moment into the totals.
    void sumForces(double dt, VntFlightContext& flight);
    bool addHook(const VntTowHook* hook);
    void addTurbulence(double dt, VntFlightContext& flight);
    void flexWing(double dt);
    void correctForWind(double dt, VntFlightContext& flight);
    uint16_t trackFixFlags() const;
    // Flight-log records, track fixes and the ribbon's window.
    void record(double dt, VntFlightContext& flight);
    // The HUD's message line, once: the flight log cannot be written, so the flight is lost.
    void showFlightLogProblem(VntFlightContext& flight);
    void updateSpray(double dt, VntFlightContext& flight);

    // Cleared by aircraft that play no sound of their own (other players').
    bool loadsSound = true;
};
