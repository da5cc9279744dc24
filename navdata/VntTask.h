// A competition task (start, turn points, finish) and its progress over one aircraft's
// track: start with its exit time, turn points in order, finish with its crossing time,
// or an outlanding; with distance achieved, task time and average speed. The simulator,
// the replays and the server all evaluate progress here.
#pragma once

#include "navdata/VntTaskPoint.h"
#include "navdata/VntTrackFix.h"

#include <cfloat>
#include <cstdint>
#include <vector>

class VntTask
{
public:
    VntTask() = default;

    // Appends a copy and forgets the cached length.
    void addTurnPoint(const VntTaskPoint& point);
    // Sum of the great-circle legs (m) into `length`; 0 for fewer than two points.
    void computeLength();
    // Advances the progress over the fixes up to `time` (s, the fixes' clock). The start
    // zone cannot be entered before `gateOpenTime` (s of the day; -1 for none).
    void updateProgress(double time, const std::vector<VntTrackFix>& fixes, int gateOpenTime);
    // Inserts a synthetic fix at the centre of the current point when the nearest fix is
    // outside its zone, so that a replay with a gap still takes the point; the next
    // updateProgress examines it even when the progress has passed its time.
    void forceTPFix(std::vector<VntTrackFix>& fixes);

    bool isRunning() const { return !finished; }
    // Sets the point to reach next, as a progress message from the server does; an index
    // outside the points is refused with a log line and leaves the task as it was.
    bool setCurrentTurnPoint(int32_t index);

    std::vector<VntTaskPoint> points;
    double length = -1;               // m; below 0 until computed
    double legLength = 0;             // m, last achieved point to the current point's centre
    double distanceToPoint = 0;       // m, last examined fix to the current point's centre
    double bearingToPoint = 0;        // degrees
    double distanceAchieved = 0;      // m
    double completedLegsLength = 0;   // m
    int32_t curr_tp = 0;              // point to reach next; 0 before the start
    int32_t reachedPoint = -1;        // reached, not yet recorded; -1 none
    int32_t reachFixIndex = -1;
    int32_t lastFixIndex = 0;
    bool inStartZone = false;         // armed
    bool finished = false;
    bool outlanded = false;
    double elapsedTime = 0;           // s
    double startTime = 0;             // s of the day
    double finishTime = 0;            // s of the day, finish crossing
    double lastFixTime = DBL_MAX;     // s
    double averageSpeed = 0;          // km/h; -1 while not computed
    bool startAtGateTime = false;     // start time is the gate opening, not the exit
    bool regattaStart = false;
    bool raceStart = false;
    std::vector<VntWaypoint> achievedPoints;

private:
    void resetProgress();
    bool currentPointInTask() const;
    void fixInserted(size_t index, double time);
    // The outcomes of one fix; false when the fix ends the pass (finish).
    bool examineFix(size_t i, const std::vector<VntTrackFix>& fixes, int gateOpenTime);
    void takeStart(size_t i, const std::vector<VntTrackFix>& fixes, int gateOpenTime);
    void recordTurnPoint(size_t i, const std::vector<VntTrackFix>& fixes);
    void outland(const VntTrackFix& fix);
    void updateDistances(double time);
    // Time on the segment from fix i - 1 to fix i at which the zone test last gave
    // `inside` before it turned (21 samples).
    static double searchCrossing(const std::vector<VntTrackFix>& fixes, size_t i, const VntTaskPoint& zone,
                                 bool inside, int* turnSample);
    const VntWaypoint& lastAchievedPoint() const;

    double lastLat_ = 0;  // degrees, last examined fix
    double lastLon_ = 0;
};
