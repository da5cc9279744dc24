// Wind estimate from a flown track, the way a flight computer does it while circling:
// over one full turn the air-relative velocity averages out, so the mean ground velocity
// of the turn is the drift. Works on positions only. Each finished turn moves the target
// a quarter of the way to the new mean; the published wind fades to it over 20 s.
#pragma once

#include "base/BtkVec3d.h"
#include "base/VntLowPass.h"
#include "navdata/VntTrackFix.h"

class WindCalc
{
public:
    WindCalc();

    void addFix(const VntTrackFix& fix);
    // Advances the blend from the previous to the newest estimate by dt (s).
    void update(double dt);
    // (north, east, 0) in m/s, the same everywhere.
    BtkVec3d getWind() const { return wind; }

    const BtkVec3d& getTargetWind() const { return targetWind; }
    const BtkVec3d& getPreviousWind() const { return previousWind; }

    static constexpr double maxFixInterval = 13.0;          // s; longer gaps are skipped
    static constexpr double turnRateThreshold = 0.03490658503988659; // rad/s, 2 deg/s
    static constexpr double blendTime = 20.0;               // s

private:
    void startStraight();
    void addTurnSample(double change, double dt, double northSpeed, double eastSpeed);
    void finishTurn();

    bool hasPrevious = false;
    double previousTime = 0;  // s of the day
    double previousLat = 0;   // degrees
    double previousLon = 0;   // degrees
    double previousTrack = 0; // rad
    VntLowPass turnRate;      // rad/s, 10 s lag
    bool turningLeft = false;
    bool turningRight = false;
    double turnedAngle = 0;   // rad, sum of |track changes| in the turn
    double turnSeconds = 0;
    double northSum = 0;      // m/s
    double eastSum = 0;       // m/s
    int sampleCount = 0;
    BtkVec3d targetWind;      // m/s north, east, 0
    BtkVec3d previousWind;
    double blendTimer = 0;    // s since the newest estimate
    BtkVec3d wind;            // published (north, east, 0) m/s
};
