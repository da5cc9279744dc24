// The pilot of an AI glider: flies its task cross-country as a glider pilot does. It picks
// the cheapest thermal ahead, glides to it at the speed to fly, circles, leaves on the climb
// it gets, adapts its MacCready setting, waits for the start gate, plans a final glide over
// the terrain, turns away from high ground, follows the player without a task and switches
// the aircraft off once it stands on the ground. It only sets the autopilot's targets and
// modes; the autopilot's holds move the controls. Its file is an autopilot file.
#pragma once

#include "aircraft/VntAutoPilot.h"
#include "aircraft/VntLandingPlace.h"
#include "base/BtkRefPtr.h"
#include "base/VntLowPass.h"

#include <cstdint>
#include <string>

class VntAtmosphere;
class VntThermal;

class VntSoaringPilot : public VntAutoPilot
{
public:
    VntSoaringPilot();
    ~VntSoaringPilot() override;

    bool initialize(const std::string& path) override;
    void update(double dt, VntAircraft* aircraft, VntFlightContext* flight) override;
    // Skill about x, drawn within +-0.05 from the process-wide random source.
    void setSkill(double x);

    BtkRefPtr<VntThermal> currentThermal;
    BtkRefPtr<VntThermal> backupThermal; // held before a turn away from terrain
    double thermalDistance = 1000000.0;  // m to the core of currentThermal
    double maxAltitude = 0.0;            // m, highest in the current thermal
    bool thermalling = false;
    bool cruising = false;
    bool initial = true;
    bool searchRequest = true;
    bool finalGlide = false;
    bool finalGlidePlanned = false;
    bool lastLeg = false;
    bool startPermitted = false;
    bool tooHigh = false;
    bool taskStarted = false;
    bool taskEnded = false;
    double startAltitudeLimit = 9999.0; // m
    double finalGlideCourse = 0.0;      // deg
    double waypointDistance = 1000000.0; // m
    double modeTime = 0.0;               // s since circling or cruising began
    double entryAltitude = 0.0;          // m when circling began
    // The vario averaged since circling began, over its last 30 s once it has lasted as
    // long: the leave rule's average, free of the glide that brought the pilot here.
    VntLowPass climbAverage;
    double climbTo = 0.0; // m the glide on needs over the ground ahead, taken when circling began
    bool coreKnown = true; // the circle is centred on the core of currentThermal
    double macCreadySetting = 1.0;       // m/s
    double skill = 1.0;
    int32_t mode = 1; // 1 own task, 2 follow the player, 3 the player's task
    VntLowPass speedFilter;
    int32_t side = 1; // side (+1 right, -1 left) on which the player is followed
    double searchRetryTimer = 0.0; // s glided since a search found no thermal
    double searchRetryLeg = 60.0;  // s of gliding after which a failed search is made again
    // Landing out: once neither lift nor the goal is within reach, a place picked and flown
    // to with the landing pattern, the airbrakes holding the glide onto it, then the flare.
    bool landingOut = false;
    VntLandingPlace landingPlace; // Kind::none while it flies on
    bool flaring = false;
    bool rollingOut = false;      // on the wheels
    double approachSpeed = 25.0;  // m/s, indicated
    double flarePitch = 0.0;      // rad, the flare's pitch target
    double flareStartPitch = 0.0; // rad, the attitude the flare began at
    // Low on the way to a thermal: whether the glide there clears the ground, checked now
    // and then.
    bool thermalPathClear = true;
    double thermalPathTimer = 0.0;
    const VntThermal* thermalPathFor = nullptr;
    VntLandingPlaceFinder::Glide landingGlide; // as the place was picked
    double replanTimer = 0.0;     // s since the place was last checked
    // Leaving a circle as a pilot does: on round it until the nose nears the new course,
    // rolled out at the circling speed, then the nose eased down to the speed to fly.
    enum class Exit { none, turning, levelling, easing };
    Exit exitPhase = Exit::none;
    double exitTime = 0.0;   // s in the phase
    double exitBank = 0.0;   // rad, of the circle left
    double exitPitch = 0.0;  // rad, the attitude rolled out, which the nose eases down from
    double cruisePitchMin = -30.0 * M_PI / 180.0; // rad, the speed hold's own lowest pitch

private:
    void log(const VntAircraft& aircraft, const std::string& text) const;
    void setMacCready(double value, VntAircraft& aircraft);
    // Steps 5 and 6: false when there is nothing to fly to in this sub-step.
    bool updateRoute(VntAircraft& aircraft, VntFlightContext* flight);
    void reachWaypoint(VntAircraft& aircraft);
    bool takeOwnTask(VntAircraft& aircraft);
    void search(VntAircraft& aircraft, VntFlightContext* flight, double bearing);
    void planFinalGlide(VntAircraft& aircraft, VntFlightContext* flight, double bearing, double glideRatio);
    void thermal(double dt, VntAircraft& aircraft, VntFlightContext* flight, double bearing, double aotp);
    void cruise(double dt, VntAircraft& aircraft, VntFlightContext* flight, double bearing, double aotp);
    void checkStart(VntAircraft& aircraft, VntFlightContext* flight);
    void trimFinalGlide(VntAircraft& aircraft, double aotp);
    void checkTerrain(double dt, VntAircraft& aircraft, VntFlightContext* flight, double bearing);
    // Gliding on without a thermal: the terrain checks still run, and the search is made
    // again after a leg.
    void cruiseWithoutThermal(double dt, VntAircraft& aircraft, VntFlightContext* flight, double bearing);
    void arrive(VntAircraft& aircraft, VntFlightContext* flight);
    // The thermal whose lift the circle starts in: the one flown to, or another met on the
    // way; coreKnown is false in lift of no thermal (the circle then stays where it is).
    void findLiftCircled(const VntAircraft& aircraft, VntFlightContext* flight);
    // The thermal of the strongest lift at the aircraft, with its turning sense.
    void findThermalAt(const VntAircraft& aircraft, VntAtmosphere& atmosphere);
    void beginExit(const VntAircraft& aircraft);
    // The exit's phases over the cruise's targets; the circling speed until rolled out.
    void flyExit(double dt, const VntAircraft& aircraft);
    // Points the circling law's centring at the core of the thermal circled, at the height
    // flown, moving as the core does while the glider climbs along its lean.
    void centreOnCore(const VntAircraft& aircraft);
    double height(const VntAircraft& aircraft) const;
    // Altitude (m) from which the glide at the speed to fly towards the bearing (deg) keeps
    // its clearance over the ground as far as the next turn point, or a dozen km.
    double heightToCross(VntAircraft& aircraft, VntFlightContext* flight, double bearing);
    // Below the height where a pilot picks a field: true when neither the thermal flown to
    // (with a circuit's height at its foot, over ground that stays below the glide) nor the
    // goal is within reach, and no climb holds it; always below the lowest thermalling height.
    bool mustLandOut(double dt, VntAircraft& aircraft, VntFlightContext* flight, double aotp, double glideRatio);
    void beginLandOut(VntAircraft& aircraft, VntFlightContext* flight);
    void flyLandOut(double dt, VntAircraft& aircraft, VntFlightContext* flight);
    // Airbrakes (0..1) that bring the glider down onto a glide of the approach's slope along
    // what is left of the pattern.
    double approachBrakes(const VntAircraft& aircraft) const;
    // On the way to the circuit, checked now and then: false once the glide no longer gets
    // there with half the circuit's height.
    bool placeStillReached(double dt, const VntAircraft& aircraft);
    void flare(double dt, const VntAircraft& aircraft, double wheels);
};
