// The aircraft's automatic pilot and the base of every derived pilot (towplane, soaring
// pilot ...). It flies by writing the control positions from switchable holds built of PID
// controllers, rate limiters and lag filters; the aircraft runs update() once per physics
// sub-step before the state advances, only while it is active. A short example of a pilot
// file (unknown keys are ignored, the last occurrence of a key wins):
//
//   aroll_Kp = 12                  # roll hold gain at or below 100 km/h
//   apitch_Kp = 3
//   auto_pitch_speed_maxpitch = 15 # degrees
//   hhold_roll = 45                # bank (degrees) for a large heading error
//   best_climb = 140 km/h          # kts, km/h or m/s, with or without a space
//   ideal_climb_rate = 500fpm      # also fpm
#pragma once

#include "base/BtkVec3d.h"
#include "base/VntLowPass.h"
#include "base/VntRateLimiter.h"
#include "base/VntTerrainSurface.h"
#include "flight/VntPidController.h"
#include "navdata/VntWaypoint.h"

#include <deque>
#include <string>

class VntAircraft;
class VntFlightContext;

class VntAutoPilot
{
public:
    VntAutoPilot();
    virtual ~VntAutoPilot() = default;
    VntAutoPilot(const VntAutoPilot&) = delete;
    VntAutoPilot& operator=(const VntAutoPilot&) = delete;

    // Reads the pilot file; false when it cannot be opened or a speed entry has no number
    // and unit. Values read before a bad line stay.
    virtual bool initialize(const std::string& path);
    // One control step of dt seconds; derived pilots call it at the end of their own.
    virtual void update(double dt, VntAircraft* aircraft, VntFlightContext* flight);

    // Ground elevation (m) at distance (m) on the bearing (degrees) from the aircraft; the
    // previous result where no terrain covers the point.
    double terrainElevationAhead(VntTerrainSurface* terrain, const VntAircraft* aircraft, double distance,
                                 double bearing);

    void setElevator(double value, VntAircraft* aircraft);
    void setRudder(double value, VntAircraft* aircraft);
    void setThrottle(double value, VntAircraft* aircraft);
    void setFlaps(double value, VntAircraft* aircraft);

    // Degrees into (-180, 180] by whole turns.
    static double wrap180(double angle);
    // Gain schedule at the indicated airspeed (m/s): 1 up to 100 km/h, then (v / 100 km/h)^2.
    static double gainDivisor(double indicatedAirspeed);

    void addWaypoint(double latitude, double longitude, const std::string& name, double elevation);
    void removeFirstWaypoint();

    bool rudderCoordination = false;
    VntPidController sideslipController;
    VntPidController headingRudderController;
    double groundHeading = 0.0; // deg
    bool groundHeadingSet = false;
    double sideslipBaseGain = 5.0, headingRudderBaseGain = 0.1;
    double rudderAileronCoupling = 1.0;
    bool trackHold = false;
    VntPidController trackController; // deg of heading per m of cross-track
    double course = 0.0;              // deg, of the track through the route's first waypoint
    double crossTrack = 0.0;          // m, positive right of the track
    int trackDirection = 1;           // -1 while the first waypoint lies behind along the course
    bool finalApproachTrack = false;
    VntPidController finalTrackController; // roll (rad) from the cross-track distance
    bool headingByAileron = false;
    bool headingByRoll = false;
    bool headingByRudder = false;
    double headingBank = 45.0;      // deg
    double fullBankError = 20.0;    // deg
    double fullAileronError = 10.0; // deg
    double maxDirectAileron = 0.8;
    double targetHeading = 0.0;  // deg
    double limitedHeading = 0.0; // deg
    VntRateLimiter headingLimiter;
    bool rollByAileronDirect = false;
    double targetAltitude = -1.0; // m above ground
    VntLowPass heightFilter;
    double minClimbSpeed = 36.0;  // m/s
    double climbSpeed = 38.5;     // m/s
    double idealClimbRate = 2.54; // m/s
    double fileTakeoffSpeed = 0.0; // m/s, the file's takeoff_speed, kept only
    double targetSpeed = 36.0;    // m/s
    double limitedSpeed = 36.0;   // m/s
    VntRateLimiter speedLimiter;
    // Take-off: set up once, then stepped until it reports completion.
    bool takeoffPhase = false;
    bool rolling = false;      // engine running and rope taut: the ground roll has begun
    bool takeoffDone = false;
    double takeoffHeading = 0.0;       // deg
    double climbOutHeight = 0.0;       // m above the terrain where the take-off ends
    double takeoffSpeed = 30.55556;    // m/s
    double takeoffFlaps = 0.0;
    std::deque<VntWaypoint> route;
    bool circling = false;
    double previousVario = 0.0; // m/s
    double maxBank = 0.9599310885968813; // rad, 55 deg
    VntLowPass bankFilter;
    int turnDirection = -1; // +1 right, -1 left
    // Centring of the circles: the law moves its circle's centre over the ground at
    // circleGroundVelocity (m/s, north and east; 0 holds it where it is, as for lift that
    // stands on the ground) whatever the wind the aircraft meets, and draws it towards
    // (circleCentreLatitude, circleCentreLongitude) while circleCentreSet.
    BtkVec3d circleGroundVelocity;
    bool circleCentreSet = false;
    double circleCentreLatitude = 0.0, circleCentreLongitude = 0.0; // deg
    bool speedByPitch = false;
    bool speedToFly = false;
    bool speedByPitchEngage = false;
    VntPidController speedPitchController; // incremental: pitch (rad) from the speed error
    bool heightByPitch = false;
    VntPidController heightPitchController;
    bool airspeedByThrottle = false;
    bool groundSpeedByThrottle = false;
    VntPidController speedThrottleController;
    bool rollHold = false;
    bool rollHoldEngage = false;
    VntPidController rollController;
    double rollBaseGain = 12.0;
    double targetRoll = 0.0; // deg for the direct aileron law, rad for the roll controller
    bool pitchHold = false;
    bool pitchHoldEngage = false;
    VntPidController pitchController;
    double targetPitch = 0.0; // rad
    double speedPitchLastOutput = 0.0;
    double pitchBaseGain = 3.0;
    double lastElevator = 0.0, lastRudder = 0.0, lastAileron = 0.0, lastFlaps = 0.0, lastThrottle = 0.0;
    VntSurfaceQuery terrainQuery;
    double terrainCheckTimer = 0.0;   // s since the derived pilots last looked ahead
    double terrainCheckPeriod = 5.05; // s between looks ahead
    // Landing phases, set in this order.
    bool downwindReached = false, finalReached = false, flareStarted = false, stopped = false;
    double patternHeight = 200.0;  // m above the terrain on the downwind leg
    double runwayHeading = 0.0;    // deg, landing direction
    double finalLength = 1.0;      // m from the touchdown point where the glide path starts
    double touchdownHeight = 4.5;  // m of the reference point above the terrain when standing

    // Take-off from standstill on the aircraft's own heading: engine start, a taut tow rope
    // when one is attached, the ground roll, lift-off and gear retraction.
    void setupTakeoff(VntAircraft* aircraft, VntTerrainSurface* terrain, double heading, double climbHeight);
    bool addLaunchWaypoint(VntAircraft* aircraft, double climbOut, double speed, double flaps);
    // True when the take-off is complete or the route is empty.
    bool takeoffStep(double dt, VntAircraft* aircraft);
    // A left-hand pattern to the touchdown point (degrees) on the runway heading (deg):
    // "Autoland" abeam the entry, "Downwind" and "Touchdown". Heights and distances in m.
    bool setupLanding(double latitude, double longitude, double heading, double height, double entryDistance,
                      double sideOffset, double finalDistance);
    // True once the aircraft has stopped or the route is empty.
    bool landingStep(double dt, VntAircraft* aircraft);
    // Glide-path height (m) above the terrain at distance d (m) from the touchdown point: level
    // at the pattern height, a straight descent, and a parabola over the last 300 m.
    double glidePathHeight(double d) const;

protected:
    // One line of the pilot file against the base's keys; false on a line that fails the file.
    bool readLine(const char* line);

private:
    void holdTakeoffModes();
    // False while the engine starts or the rope is slack.
    bool readyToRoll(VntAircraft& aircraft);
    void joinPattern(double distance, double bearing, VntAircraft& aircraft);
    void flyFinal(double dt, VntAircraft& aircraft);
    bool rollOut(VntAircraft& aircraft);
    // Writes the waypoint message with the phase text and drops the waypoint.
    void reachWaypoint(double distance, double bearing, const char* phase, bool remove);
    void stepTrack(double dt, double u, VntAircraft& aircraft);
    void stepHeadingByRudder(double dt, double u, VntAircraft& aircraft);
    void stepHeadingToRoll(VntAircraft& aircraft);
    void stepDirectAileron(VntAircraft& aircraft);
    void stepSpeedByPitch(double dt, VntAircraft& aircraft);
    void stepHeightByPitch(double dt, VntAircraft& aircraft);
    void stepSpeedByThrottle(double dt, VntAircraft& aircraft);
    void stepCircling(double dt, VntAircraft& aircraft);
    // The bank (rad, in the turn's direction) that moves the circle flown at bank as the
    // centring asks: shallower while the air-relative track points where the centre must
    // go relative to the air, steeper while it points away; wings level while the point to
    // circle lies farther ahead than a turn started now would put the circle's centre.
    double centringBank(double bank, const VntAircraft& aircraft) const;
    // The bank (rad, in the turn's direction) that flies a circle over the ground round the
    // centre point as it moves: a circle as small as the bank can hold on its downwind side,
    // entered from outside along a course that curves onto it.
    double orbitBank(const VntAircraft& aircraft, const BtkVec3d& airVelocity) const;
    void stepRollHold(double dt, double u, VntAircraft& aircraft);
    void stepPitchHold(double dt, double u, VntAircraft& aircraft);
    void stepRudder(double dt, double u, bool rudderSet, VntAircraft& aircraft);
    // The rudder steering the heading (deg) toward the wanted one at the scheduled gain.
    double headingRudder(double dt, double u, double wantedHeading, double heading);
};
