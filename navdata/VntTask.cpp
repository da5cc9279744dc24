/*
 * Follows a track through the zones of a task, fix by fix, and keeps its place between calls.
 * updateProgress resumes at the last examined fix, examineFix moves the state on, and
 * updateDistances then derives distance, time and speed from it. A start is armed inside the start
 * zone and taken on a later fix outside it; a turn point advances curr_tp when reached and is
 * recorded on a following fix. Fixes are remembered by index, so calls must pass the same growing
 * track, and forceTPFix has fixInserted correct those indices when it adds one.
 */
#include "navdata/VntTask.h"

#include "base/BtkLogger.h"

#include <algorithm>
#include <iostream>

namespace {
// Average speed is shown only beyond this distance (m).
constexpr double minSpeedDistance = 5000.0;
// Segment searches take this many steps between two fixes (21 samples).
constexpr int searchSteps = 20;
} // namespace

void VntTask::addTurnPoint(const VntTaskPoint& point)
{
    points.push_back(point);
    // A negative length marks it as not computed; computeLength has to be called again to get a
    // new value.
    length = -1;
}

void VntTask::computeLength()
{
    length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += points[i].distanceFrom(points[i - 1].lat, points[i - 1].lon);
}

// Clears the progress but keeps the points, the length and the start options. lastFixTime becomes
// 0, so that fixes from time 0 on are accepted again.
void VntTask::resetProgress()
{
    inStartZone = finished = outlanded = false;
    curr_tp = lastFixIndex = 0;
    startTime = elapsedTime = finishTime = lastFixTime = 0;
    distanceAchieved = completedLegsLength = distanceToPoint = bearingToPoint = legLength = 0;
    reachedPoint = reachFixIndex = -1;
    averageSpeed = -1;
    achievedPoints.clear();
}

bool VntTask::currentPointInTask() const
{
    return curr_tp >= 0 && static_cast<size_t>(curr_tp) < points.size();
}

// Moves curr_tp alone. The achieved points are not filled in for skipped points, which is why
// updateDistances can fall back on a point's centre.
bool VntTask::setCurrentTurnPoint(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= points.size()) {
        logWarning() << "VntTask: current point " << index << " refused, the task has " << points.size()
                     << " points";
        return false;
    }
    curr_tp = index;
    return true;
}

void VntTask::updateProgress(double time, const std::vector<VntTrackFix>& fixes, int gateOpenTime)
{
    // A task needs a start and at least one more point; a single point has no course.
    if (points.size() < 2 || fixes.empty())
        return;
    // Going back in time starts over: after a fix at 500 s, a call for 300 s evaluates the track
    // from its beginning. The first call also lands here, because lastFixTime starts as DBL_MAX.
    if (time < lastFixTime)
        resetProgress();
    // Tested after the reset, which may just have set the index to 0. The indexing of points
    // further down relies on it.
    if (!currentPointInTask()) {
        logWarning() << "VntTask: current point " << curr_tp << " is outside the task of " << points.size()
                     << " points; progress not evaluated";
        return;
    }
    // The last examined fix is examined again.
    size_t first = std::min(static_cast<size_t>(std::max(lastFixIndex, 0)), fixes.size() - 1);
    // The first index is limited to the last fix, so it stays valid even if the track has become
    // shorter since the last call.
    for (size_t i = first; i < fixes.size(); ++i) {
        const VntTrackFix& fix = fixes[i];
        double t = fix.time;
        // Fixes that run backwards are skipped. With times 10, 12, 11, 11.5 the third fails
        // against its neighbour, and the fourth, though later than its neighbour, fails against
        // the 12 already examined. Equal times pass, otherwise the last fix could not be examined
        // again.
        if ((i > 0 && fixes[i - 1].time > t) || lastFixTime > t)
            continue;
        // Fixes later than the requested time wait for a later call. If even the first one is
        // later, there is no position yet to measure distances from, hence the return instead of
        // the break.
        if (t > time) {
            if (i == 0)
                return;
            break;
        }
        // Stored before the fix is examined, so that updateDistances measures from this fix even
        // when it ends the pass. After a finish the next pass resumes at the same fix.
        lastFixTime = t;
        lastFixIndex = static_cast<int32_t>(i);
        lastLat_ = fix.lat;
        lastLon_ = fix.lon;
        if (!examineFix(i, fixes, gateOpenTime))
            break;
    }
    updateDistances(time);
}

// The order of the tests matters: tow, ground and engine fixes are dealt with before any zone
// test, so they can neither arm the start nor reach a point.
bool VntTask::examineFix(size_t i, const std::vector<VntTrackFix>& fixes, int gateOpenTime)
{
    const VntTrackFix& fix = fixes[i];
    if (fix.flags & VntTrackFix::ON_AEROTOW)
        return true;
    if (fix.flags & (VntTrackFix::ON_GROUND | VntTrackFix::ENGINE_RUNNING)) {
        // On the ground or under engine power the flight ends only after a start was taken. Before
        // that, or while still armed in the start zone, such a fix is ignored.
        if (curr_tp > 0 && !inStartZone)
            outland(fix);
        return true;
    }
    const int32_t n = static_cast<int32_t>(points.size());
    // The start can be repeated until the first turn point is reached, since curr_tp is then 2.
    // Each fix inside arms it anew and wipes the distances of the earlier attempt.
    if (curr_tp <= 1 && points[0].isInside(fix.lat, fix.lon, fix.alt)) {
        // Too early leaves the state unchanged, and a later fix inside the zone can still arm the
        // start. The time is cut to whole seconds: 35999.9 counts as 35999 and is refused for a
        // gate at 36000.
        if (static_cast<int>(fix.time) < gateOpenTime)
            return true;
        outlanded = false;
        curr_tp = 1;
        reachedPoint = 0;
        reachFixIndex = static_cast<int32_t>(i);
        inStartZone = true;
        distanceAchieved = completedLegsLength = legLength = 0;
        averageSpeed = -1;
        if (!startAtGateTime)
            elapsedTime = 0;
        return true;
    }
    if (curr_tp > 0 && points[curr_tp].isInside(fix.lat, fix.lon, fix.alt)) {
        // A fix that goes straight from one zone into the next (overlapping zones) first
        // takes the start or records the point it left, so the achieved points stay in step.
        if (reachedPoint == 0) {
            takeStart(i, fixes, gateOpenTime);
            // takeStart sets curr_tp back to 0 when it refuses the start. Without this return, the
            // code below would count the start point itself as reached.
            if (curr_tp == 0)
                return true;
        } else if (reachedPoint >= 1) {
            recordTurnPoint(i, fixes);
        }
        // The finish is never put into achievedPoints; updateDistances adds the final leg itself.
        if (curr_tp == n - 1) {
            finishTime = searchCrossing(fixes, i, points[n - 1], false, nullptr);
            finished = true;
            return false;
        }
        // The reached point stays pending in reachedPoint while curr_tp already names the next
        // one. The index of this fix marks where recordTurnPoint begins its search.
        reachedPoint = curr_tp;
        ++curr_tp;
        reachFixIndex = static_cast<int32_t>(i);
        return true;
    }
    if (reachedPoint == 0)
        takeStart(i, fixes, gateOpenTime);
    else if (reachedPoint >= 1)
        recordTurnPoint(i, fixes);
    return true;
}

// Uses the distance left by the previous updateDistances. With curr_tp at 0, the next
// updateDistances returns early, so the distance and speed of the outlanding remain until the
// start is armed again.
void VntTask::outland(const VntTrackFix& fix)
{
    logDebug() << "Outlanded: curr dist = " << distanceAchieved << ", t = " << fix.time;
    outlanded = true;
    elapsedTime = fix.time - startTime;
    // Metres per second times 3.6 give km/h: 50000 m in 1800 s is 100 km/h.
    if (distanceAchieved > minSpeedDistance && elapsedTime > 0)
        averageSpeed = distanceAchieved / elapsedTime * 3.6;
    inStartZone = false;
    curr_tp = 0;
    reachedPoint = -1;
}

// Returns the last sample before the zone test changes, so the result is early by up to a
// twentieth of the gap. For fixes at 100 s and 110 s the samples are 0.5 s apart; a change at
// sample 7 (103.5 s) returns 103 s. Without a change the result is the time of fix i, and
// turnSample is left untouched.
double VntTask::searchCrossing(const std::vector<VntTrackFix>& fixes, size_t i, const VntTaskPoint& zone,
                               bool inside, int* turnSample)
{
    // On the first fix of a track there is no segment: the crossing is at that fix.
    if (i == 0)
        return fixes[0].time;
    const VntTrackFix& a = fixes[i - 1];
    const VntTrackFix& b = fixes[i];
    double result = a.time;
    for (int k = 0; k <= searchSteps; ++k) {
        double f = static_cast<double>(k) / searchSteps;
        double lat = a.lat + (b.lat - a.lat) * f;
        double lon = a.lon + (b.lon - a.lon) * f;
        double alt = a.alt + (b.alt - a.alt) * f;
        double t = a.time + (static_cast<double>(b.time) - a.time) * f;
        if (zone.isInside(lat, lon, alt) != inside) {
            if (turnSample)
                *turnSample = k;
            break;
        }
        result = t;
    }
    return result;
}

void VntTask::takeStart(size_t i, const std::vector<VntTrackFix>& fixes, int gateOpenTime)
{
    const VntTaskPoint& start = points[0];
    const VntTrackFix& fix = fixes[i];
    if (start.oz == VntTaskPoint::LINE) {
        double distance = 0, bearing = 0;
        start.bearingFrom(fix.lat, fix.lon, distance, bearing);
        double away = bearing + 180.0; // from the start point towards the fix
        if (away > 360.0)
            away -= 360.0;
        // Near 0 or 360 the aircraft left along angle1, near 180 against it. With angle1 at 90, a
        // bearing of 260 gives away = 80 and a difference of 10, which is accepted; a bearing of
        // 90 gives away = 270 and, after the wrap, 180, which is refused.
        double difference = start.angle1 - away;
        if (difference < 0)
            difference += 360.0;
        if (difference > 90.0 && difference < 270.0) {
            // Left through the back of the line.
            curr_tp = 0;
            return;
        }
    }
    if (startAtGateTime) {
        startTime = gateOpenTime;
    } else {
        // Stays -1 if no sample on the segment lies outside the zone.
        int exitSample = -1;
        startTime = searchCrossing(fixes, i, start, true, &exitSample);
        if (exitSample >= 0)
            std::cerr << "exit index = " << exitSample << "\n";
        std::cerr << "Found exit time: " << startTime << "\n";
    }
    inStartZone = false;
    // A repeated start drops the earlier list. The start becomes entry 0, so that entry k belongs
    // to point k, as updateDistances expects.
    achievedPoints.clear();
    achievedPoints.push_back(static_cast<const VntWaypoint&>(start));
    std::cerr << "Started: t = " << startTime << " curr_tp = " << curr_tp << "\n";
    reachedPoint = -1;
}

// Before a start is recorded, the start point itself serves. The reference may point into
// achievedPoints, so it must not be used after something is appended there.
const VntWaypoint& VntTask::lastAchievedPoint() const
{
    return achievedPoints.empty() ? static_cast<const VntWaypoint&>(points[0]) : achievedPoints.back();
}

void VntTask::recordTurnPoint(size_t i, const std::vector<VntTrackFix>& fixes)
{
    const int32_t k = reachedPoint;
    const int32_t n = static_cast<int32_t>(points.size());
    const VntTaskPoint& point = points[k];
    bool placed = false;
    // The search needs a following point to measure to, so the last point is excluded. With a
    // radius of 500 the centre is used; with 3000 the fixes are compared.
    if (point.radius > 501.0 && k < n - 1 && reachFixIndex >= 0) {
        // In a large zone the achieved position is the fix that makes the longest course.
        const VntWaypoint& from = lastAchievedPoint();
        const VntTaskPoint& next = points[k + 1];
        double best = -1;
        size_t bestFix = 0;
        for (size_t j = static_cast<size_t>(reachFixIndex); j < i && j < fixes.size(); ++j) {
            double d = from.distanceFrom(fixes[j].lat, fixes[j].lon) + next.distanceFrom(fixes[j].lat, fixes[j].lon);
            if (d > best) {
                best = d;
                bestFix = j;
            }
        }
        if (best >= 0) {
            VntWaypoint achieved;
            achieved.lat = fixes[bestFix].lat;
            achieved.lon = fixes[bestFix].lon;
            achievedPoints.push_back(achieved);
            placed = true;
        }
    }
    if (!placed)
        achievedPoints.push_back(static_cast<const VntWaypoint&>(point));
    size_t count = achievedPoints.size();
    // With a single entry there is no leg to add yet.
    if (count >= 2) {
        const VntWaypoint& a = achievedPoints[count - 2];
        completedLegsLength += achievedPoints[count - 1].distanceFrom(a.lat, a.lon);
    }
    reachedPoint = -1;
}

void VntTask::updateDistances(double time)
{
    const VntTaskPoint& target = points[static_cast<size_t>(curr_tp)];
    target.bearingFrom(lastLat_, lastLon_, distanceToPoint, bearingToPoint);
    // Before the start, or while armed, only the distance and bearing to the point are refreshed.
    if (curr_tp == 0 || inStartZone)
        return;
    // Between reaching a point and recording it the list is one short: measure from the
    // centre of the point reached.
    size_t previous = static_cast<size_t>(curr_tp - 1);
    const VntWaypoint& from = previous < achievedPoints.size() ? achievedPoints[previous]
                                                               : static_cast<const VntWaypoint&>(points[previous]);
    double leg = target.distanceFrom(from.lat, from.lon);
    // After the finish the clock stops at the crossing, however late the call comes.
    if (finished) {
        distanceAchieved = leg + completedLegsLength;
        elapsedTime = finishTime - startTime;
    } else {
        legLength = leg;
        // The current leg counts by how far it has been closed: 40000 m completed, a leg of 20000
        // m and 12000 m to go give 48000 m. Flying away from the first point would make this
        // negative, hence the limit at 0.
        distanceAchieved = std::max(0.0, leg + completedLegsLength - distanceToPoint);
        elapsedTime = time - startTime;
    }
    if (distanceAchieved > minSpeedDistance && elapsedTime > 0)
        averageSpeed = distanceAchieved / elapsedTime * 3.6;
}

void VntTask::forceTPFix(std::vector<VntTrackFix>& fixes)
{
    if (fixes.empty() || curr_tp < 0 || static_cast<size_t>(curr_tp) >= points.size())
        return;
    const VntTaskPoint& point = points[static_cast<size_t>(curr_tp)];
    double best = 99999999.0;
    size_t nearest = fixes.size();
    for (size_t j = 0; j < fixes.size(); ++j) {
        double d = point.distanceFrom(fixes[j].lat, fixes[j].lon);
        if (d < best) {
            best = d;
            nearest = j;
        }
    }
    // True when no distance was below the initial value of best.
    if (nearest == fixes.size())
        return;
    const VntTrackFix fix = fixes[nearest];
    if (point.isInside(fix.lat, fix.lon, fix.alt)) {
        std::cerr << "forceTPFix: We have a valid fix inside the TP\n";
        return;
    }
    // The nearest fix is the newest one, so the aircraft may still be approaching and the track is
    // left alone.
    if (nearest == fixes.size() - 1) {
        std::cerr << "forceTPFix: Still closing in on wp! - wait a bit...\n";
        return;
    }
    VntTrackFix synthetic;
    synthetic.lat = point.lat;
    synthetic.lon = point.lon;
    // Without flags the new fix is not taken for tow, ground or engine running, which examineFix
    // would not count for a point.
    synthetic.flags = 0;
    if (nearest == 0) {
        synthetic.time = fix.time - 10.0f;
        synthetic.alt = fix.alt;
        fixes.insert(fixes.begin(), synthetic);
        fixInserted(0, synthetic.time);
        return;
    }
    // The fix goes into the wider of the two gaps beside the nearest one. With times 100, 104 and
    // 120, the nearest being 104, the gap of 16 s wins and the new fix gets 112; equal gaps use
    // the earlier one.
    double gapNext = fixes[nearest + 1].time - fix.time;
    double gapPrevious = fix.time - fixes[nearest - 1].time;
    size_t before = gapNext > gapPrevious ? nearest : nearest - 1; // insert after this fix
    // These references are valid only until the insert below, so time and height are taken first.
    const VntTrackFix& a = fixes[before];
    const VntTrackFix& b = fixes[before + 1];
    synthetic.time = (a.time + b.time) / 2.0f;
    synthetic.alt = (a.alt + b.alt) / 2.0;
    fixes.insert(fixes.begin() + static_cast<long>(before) + 1, synthetic);
    fixInserted(before + 1, synthetic.time);
}

void VntTask::fixInserted(size_t index, double time)
{
    // Insertion moves every fix from index on by one place: with index 5, a reachFixIndex of 7
    // becomes 8.
    if (reachFixIndex >= static_cast<int32_t>(index))
        ++reachFixIndex;
    // Before the first evaluation there is nothing to rewind.
    if (lastFixTime == DBL_MAX || static_cast<int32_t>(index) > lastFixIndex)
        return;
    // The progress has gone past the new fix: take it up again from there, or it would
    // be skipped as older than the last fix examined.
    lastFixIndex = static_cast<int32_t>(index);
    lastFixTime = time;
}
