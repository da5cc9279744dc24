/*
 * Turns an IGC log into a list of raw fixes and moves an aircraft along it. loadIgcFlight()
 * filters the fixes and shifts their altitudes, rewind() sets the clock and places the aircraft,
 * and update() then advances replayTime in each step. The cursor found from that time decides the
 * method: replayStep() in the inner segments, straightStep() in the end segments, where the
 * smoothing lacks a neighbour. Both steer gear and airbrakes through animateGear(), and
 * finishStep() follows with task, ribbon and the one-time gear check. The fixes must be loaded
 * before rewind() has any effect.
 */
#include "aircraft/VntScriptAircraft.h"

#include "aircraft/IGCLib.h"
#include "aircraft/VntAircraftLabel.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntFlightContext.h"
#include "aircraft/VntTrackRibbon.h"
#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "base/BtkText.h"
#include "base/VntTerrainSurface.h"
#include "flight/VntAircraftControls.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "terrain/GgGeoGfxNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

constexpr double noTerrain = 99999.0;      // m; elevations above it mean no terrain there
constexpr double midnightJump = IGCLib::midnightStepBack; // s backwards that mean the log passed midnight
constexpr double taskInterval = 5.0;       // s between task evaluations
constexpr double gearCheckHeight = 100.0;  // m above the terrain
constexpr double approachHeight = 100.0;   // m: below it a slow glider lowers its gear
constexpr double brakeHeight = 50.0;       // m: below it a sinking glider opens its airbrakes
constexpr double retractHeight = 110.0;    // m
constexpr double straightGearSpeed = 41.666667; // m/s, 150 km/h over ground
constexpr int maxSubdivisions = 61;        // a point a second for a minute's interval

// The product name our own IGC files carry in their FR type.
const char* const ownFrType = "Ventora";

// Terrain elevation (m) under the point, or a value above noTerrain without terrain.
double elevationAt(VntTerrainSurface* terrain, double lat, double lon)
{
    if (!terrain)
        return noTerrain * 10.0;
    VntSurfaceQuery query;
    return terrain->getElevationExact(lat, lon, query);
}

// Altitude shift (m) that puts the fix onto the terrain; 0 without terrain there.
double adjustmentAt(VntTerrainSurface* terrain, double lat, double lon, double altitude, const char* label)
{
    const double elevation = elevationAt(terrain, lat, lon);
    // Also true without a terrain object, since elevationAt() then returns ten times the limit.
    if (elevation > noTerrain) {
        std::cerr << "calcElevation(" << lat << ", " << lon << ") failed!\n";
        return 0.0;
    }
    std::cerr << label << elevation << "\n";
    // Positive raises the track: a fix at 480 m over terrain at 500 m gives +20.
    return elevation - altitude;
}

} // namespace

VntScriptAircraft::VntScriptAircraft(const std::string& id) : VntPlaybackAircraft(id)
{
    active = false;
    varioFilter.tau = 3.0;
    // Airspeed and sink share one time constant because replayStep() adds them up in the energy
    // vario; with different lags a pull-up would show as a false climb or sink.
    iasFilter.tau = speedFilter.tau = sinkFilter.tau = 3.0;
    bankFilter.tau = 0.5;
}

VntScriptAircraft::~VntScriptAircraft() = default;

// False for an unreadable file or one without a usable fix. Details such as igcPath and the
// pilot's name may already be overwritten by then. On success rawFixes holds at least one fix and
// its times strictly increase.
bool VntScriptAircraft::loadIgcFlight(const std::string& path, VntTerrainSurface* terrain, bool adjustStart,
                                      bool adjustEnd)
{
    logPrintf(LOG_DEBUG, "IGC File: %s", path.c_str());
    std::cerr << "Init IGC Flight:\n";
    igcPath = path;
    IGCLib igc;
    if (!igc.readFile(path)) {
        std::cerr << "read IGC Log failed\n";
        return false;
    }
    // Recorders of the 8-bit era write their headers in Latin-1 or a code page like it.
    // A log without a pilot ("Unknown" to the reader) is named by its file: it is told
    // apart from the player, whose own logs carry no name either when none was given.
    const bool named = !igc.pilot.empty() && igc.pilot != IGCLib().pilot;
    pilotName = named ? toUtf8(igc.pilot) : std::filesystem::path(path).stem().string();
    aircraftType = toUtf8(igc.gliderType);
    registration = toUtf8(igc.gliderId);
    competitionId = toUtf8(igc.competitionId);
    std::cerr << "FRType = " << igc.frType << "\n";
    // Compares the beginning alone, so text after the name does not matter. Such a log keeps its
    // recorded altitudes whatever the caller asked for.
    if (igc.frType.compare(0, std::char_traits<char>::length(ownFrType), ownFrType) == 0) {
        ownLog = true;
        std::cerr << "IGC Log was created with Ventora\n";
        adjustStart = adjustEnd = false;
    }
    day = igc.date.day;
    month = igc.date.month;
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d %02d", day, month, int(igc.date.year));
    dateText = text;
    std::cerr << "Pilot    = " << pilotName << "\nAircraft = " << aircraftType << "\n";

    // Fixes that cannot be a position on the earth never reach the replay or the terrain.
    std::vector<size_t> usable;
    // Indices are collected rather than fixes, because igc.getAltitude() takes the position in the
    // full list.
    for (size_t i = 0; i < igc.fixes.size(); ++i) {
        const IgcFix& f = igc.fixes[i];
        const double lat = f.latitude(), lon = f.longitude(), alt = igc.getAltitude(i);
        if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(alt) || std::fabs(lat) > 90.0 ||
            std::fabs(lon) > 180.0) {
            logPrintf(LOG_WARNING, "IGC File %s: fix %zu at %.6f, %.6f skipped: no position on the earth", path.c_str(),
                      i + 1, lat, lon);
            continue;
        }
        usable.push_back(i);
    }
    if (usable.empty()) {
        std::cerr << "IGC Log contains no data!\n";
        return false;
    }
    const size_t n = usable.size();
    const IgcFix& first = igc.fixes[usable.front()];
    const IgcFix& last = igc.fixes[usable.back()];
    if (n >= 2) {
        const int interval = igc.fixes[usable[1]].secondsOfDay() - first.secondsOfDay();
        // The spacing of the first two usable fixes stands for the whole file: 4 s gives 5
        // subdivisions, and from 61 s on the limit of 61 applies.
        subdivisions = interval + 1;
        logPrintf(LOG_DEBUG, "IGC File: interval = %d s.", interval);
        // Each raw fix adds subdivisions track points: a file that opens with a long gap
        // must not make millions of them.
        if (subdivisions > maxSubdivisions) {
            logPrintf(LOG_WARNING, "IGC File %s: interval %d s, smoothed with %d points per fix only", path.c_str(),
                      interval, maxSubdivisions);
            subdivisions = maxSubdivisions;
        }
    }
    rawFixes.clear();
    double startAdjust = 0.0, endAdjust = 0.0;
    if (adjustStart)
        startAdjust = adjustmentAt(terrain, first.latitude(), first.longitude(), igc.getAltitude(usable.front()),
                                   "Start elevation = ");
    std::cerr << "start adj = " << startAdjust << "\n";
    if (adjustEnd)
        endAdjust = adjustmentAt(terrain, last.latitude(), last.longitude(), igc.getAltitude(usable.back()),
                                 "End elevation = ");
    std::cerr << "end adj = " << endAdjust << "\n";

    double previousTime = -1e30;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = usable[k];
        const IgcFix& f = igc.fixes[i];
        double t = f.secondsOfDay();
        // Past midnight the clock restarts, so a day is added: 86390 followed by 5 becomes 86405.
        // previousTime keeps the shifted value, which makes the following fixes qualify as well. A
        // smaller step backwards is not shifted and is dropped further down.
        if (k > 0 && t < previousTime - midnightJump)
            t += 86400.0;
        previousTime = t;
        // Blends the two shifts by position in the list, not by time: with +20 m at the start and
        // -10 m at the end, the middle fix of 101 gets +5 m.
        const double a = n > 1 ? double(k) / double(n - 1) : 0.0;
        const double alt = igc.getAltitude(i);
        const VntRawFix raw{float(t), float(f.latitude()), float(f.longitude()),
                            float(alt + (1.0 - a) * startAdjust + a * endAdjust)};
        // The first fix goes in whatever its validity, so the back() and front() calls below have
        // an element to read.
        if (k == 0) {
            appendFix(raw);
            continue;
        }
        const size_t p = usable[k - 1];
        const IgcFix& before = igc.fixes[p];
        // A repeat of the preceding usable fix adds no path, and no circle can be laid through
        // coinciding points.
        if (f.latitude() == before.latitude() && f.longitude() == before.longitude() && alt == igc.getAltitude(p))
            continue;
        // findSegment() and the interpolation rely on rising times; arcInterpolate() fails for
        // equal ones.
        if (t <= rawFixes.back().time) {
            std::cerr << "t = " << t << " <= " << rawFixes.back().time << "\n";
            continue;
        }
        // In the IGC format A marks a full 3D fix; others, such as V, are left out.
        if (f.validity == 'A' || f.validity == 'a')
            appendFix(raw);
    }
    replayTime = rawFixes.front().time;

    // A task that is already set wins over the one in the log.
    if (!task && igc.hasTask) {
        task = new VntTask;
        auto add = [this](const IgcPoint& point) {
            task->addTurnPoint(VntTaskPoint(VntWaypoint(point.latitude(), point.longitude(), toUtf8(point.name), 0.0)));
        };
        add(igc.task.start);
        // The declared count may disagree with the list: 5 declared with 3 present gives 3, and a
        // negative count gives none.
        const size_t declared = std::min<size_t>(std::max(igc.task.turnpointCount, 0), igc.task.turnpoints.size());
        for (size_t i = 0; i < declared; ++i)
            add(igc.task.turnpoints[i]);
        add(igc.task.finish);
    }
    return true;
}

// Also records the place as that of the previous step; earthPosition is read after setPosition()
// has run.
void VntScriptAircraft::placeAt(const VntRawFix& fix)
{
    setPosition(fix.lat, fix.lon, fix.alt);
    lastLatitude = fix.lat;
    lastLongitude = fix.lon;
    lastAltitude = fix.alt;
    lastCartesian = earthPosition;
}

// Puts the aircraft on the raw fix at or before the start time, without interpolating; the next
// update() moves it between fixes. With fixes at 0, 4 and 8 s and an offset of 5 s, the first
// later fix is number 2, so the cursor becomes 1. If no fix is later, the cursor stays 0 until
// update() searches again.
void VntScriptAircraft::rewind()
{
    if (rawFixes.empty())
        return;
    cursor = 0;
    active = true;
    replayTime = rawFixes.front().time + startOffset;
    for (size_t i = 0; i < rawFixes.size(); ++i) {
        if (rawFixes[i].time > replayTime) {
            cursor = std::max(int(i) - 1, 0);
            break;
        }
    }
    placeAt(rawFixes[cursor]);
    setAttitude(0.0, 0.0, 0.0);
    if (task)
        task->updateProgress(replayTime, trackFixes, -1);
    updateLabel();
}

void VntScriptAircraft::updateLabel()
{
    if (!label)
        return;
    label->text = competitionId.empty() ? pilotName : pilotName + " (" + competitionId + ")";
    label->dirtyBound();
}

void VntScriptAircraft::update(double dt, VntFlightContext* flight)
{
    replayTime += dt;
    // Dividing by the time factor lets the label run on real time: at fourfold speed a step of
    // 0.04 s counts as 0.01 s.
    if (label)
        label->update(dt / flight->timeFactor(), this);
    updateCursor();
    const int n = int(rawFixes.size());
    // The arcs need the fixes cursor - 1 to cursor + 2, hence the bounds. With four fixes just
    // segment 1 qualifies; with fewer, straightStep() does all the work.
    if (cursor >= 1 && cursor <= n - 3)
        replayStep(dt, *flight);
    else
        straightStep(*flight);
    finishStep(dt, *flight, std::floor(replayTime));
}

void VntScriptAircraft::moveLabelNode(double extraHeight)
{
    if (!labelNode)
        return;
    labelNode->latitude = latitude;
    labelNode->longitude = longitude;
    labelNode->altitude = altitude + extraHeight;
    labelNode->positionDirty = true;
    labelNode->dirtyBound();
}

void VntScriptAircraft::extendGear()
{
    // Does nothing if the gear is already down, so the visuals get the command once per change
    // although animateGear() calls this in every low step.
    if (!controls || controls->gearDown)
        return;
    landingGear.setRetracted(false);
    controls->gearDown = true;
    for (VntAircraftVisual* visual : {exteriorVisual, interiorVisual})
        if (visual)
            visual->extendGear();
}

void VntScriptAircraft::retractGear()
{
    if (!controls || !controls->gearDown)
        return;
    landingGear.setRetracted(true);
    controls->gearDown = false;
    for (VntAircraftVisual* visual : {exteriorVisual, interiorVisual})
        if (visual)
            visual->retractGear();
}

// Between 100 and 110 m the gear stays as it is, which stops it from cycling when the height
// wavers about one limit. A fast low pass leaves it alone too. Airbrakes start closed in each call
// and open to 0.8 just when the aircraft is low, slow and sinking. The callers measure speed
// differently: replayStep() passes indicated airspeed, straightStep() ground speed, each with its
// own limit.
void VntScriptAircraft::animateGear(double h, double v, double speedLimit, bool sinking, const VntFlightContext& flight)
{
    if (!controls || !flight.getOptions().auto_gear_anim)
        return;
    controls->setAirbrakes(0.0);
    if (h < approachHeight && v < speedLimit) {
        extendGear();
        if (h < brakeHeight && sinking)
            controls->setAirbrakes(0.8);
    } else if (h > retractHeight) {
        retractGear();
    }
}

void VntScriptAircraft::finishStep(double dt, VntFlightContext& flight, double ribbonTime)
{
    trackFixTimer += dt;
    if (trackFixTimer >= taskInterval) {
        trackFixTimer = 0.0;
        if (task)
            task->updateProgress(replayTime, trackFixes, -1);
    }
    if (trackRibbon) {
        trackRibbon->flight = &flight;
        trackRibbon->update(ribbonTime - 600.0, ribbonTime);
    }
    // Runs once, after the first step has given an altitude: a replay that begins more than 100 m
    // above the terrain gets its gear retracted, whether or not the gear animation option is on.
    if (gearCheckPending) {
        if (controls && controls->gearDown && altitude - terrainQuery.elevation > gearCheckHeight)
            retractGear();
        gearCheckPending = false;
    }
}

// Interpolates linearly between the two fixes of the segment, needing no neighbours. Attitude is
// not set here, so the aircraft keeps the one it had.
void VntScriptAircraft::straightStep(VntFlightContext& flight)
{
    if (rawFixes.empty())
        return;
    const int last = int(rawFixes.size()) - 1;
    // The cursor is -1 for a single fix, as n - 2 is; clamped to 0, both p and q are that fix and
    // the duration is 0.
    const int at = std::clamp(int(cursor), 0, last);
    const VntRawFix& p = rawFixes[at];
    const VntRawFix& q = rawFixes[std::min(at + 1, last)];
    const double duration = double(q.time) - double(p.time);
    double course = 0.0, distance = 0.0;
    const double toRad = M_PI / 180.0;
    greatCircleDistBearing(p.lat * toRad, p.lon * toRad, q.lat * toRad, q.lon * toRad, course, distance);
    // A single fix (or the last one alone) is a segment of no length: the aircraft stands there.
    const double s = duration > 0.0 ? std::clamp((replayTime - p.time) / duration, 0.0, 1.0) : 0.0;
    const double lat = p.lat + s * (q.lat - p.lat), lon = p.lon + s * (q.lon - p.lon);
    double alt = p.alt + s * (q.alt - p.alt);
    lastCartesian = cartesianOf(lat, lon, alt);
    earthPosition = lastCartesian;
    const double ground = getTerrainElevation(flight.terrain);
    // Keeps the aircraft at least its gear height above the terrain, even where the recorded
    // altitude runs below it. lastCartesian and earthPosition above keep the unraised point.
    alt = std::max(alt + landingGear.gearHeight, ground + landingGear.gearHeight);
    // Outside the data the aircraft stands still at the end it reached.
    const bool moving = duration > 0.0 && replayTime >= p.time && replayTime <= q.time;
    const double v = moving ? distance / duration : 0.0;
    const double climb = moving ? (double(q.alt) - double(p.alt)) / duration : 0.0;
    animateGear(alt - ground, v, straightGearSpeed, climb < 0.0, flight);
    setPosition(lat, lon, alt);
    lastLatitude = lat;
    lastLongitude = lon;
    lastAltitude = alt;
    speed = v;
    vario = climb;
    setAirVelocity(BtkVec3d());
    // Comes after setPosition(), as it copies the aircraft's current position.
    moveLabelNode(3.0);
}
