// An AI demo glider flown to its end over the generated demo scenery: the whole aircraft,
// its soaring pilot and the weather stepped as the flight screen steps them, faster than
// real time. Two set-ups: a two-point task up the demo valley with thermals placed along
// the course (no random field, no sink), or the demo situation's own task in the field of
// thermals its weather generates. The knobs are the seed, the thermals' strength and a
// wind of one strength and direction at every height.
#pragma once

#include "AircraftFixture.h"

#include "aircraft/VntSoaringPilot.h"
#include "base/BtkGeodesy.h"
#include "base/BtkMutex.h"
#include "base/BtkRandom.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "navdata/VntWaypointList.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainSurface.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntThermal.h"
#include "weather/WeatherTestSupport.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

namespace soaring_rig {

constexpr double airfieldLat = 47.08993, airfieldLon = 10.16500; // the demo airfield
// 18 km north up the valley floor, on its axis beyond the lake.
constexpr double goalLat = 47.25154, goalLon = 10.13027;
constexpr double noon = 12.0 * 3600.0; // s of the day
constexpr double step = 0.02;          // s, the physics sub-step
constexpr double kmh = 0.2777778;      // m/s

// Horizontal distance (m) between two points.
inline double distanceBetween(double lat1, double lon1, double lat2, double lon2)
{
    double courseRad = 0.0, distance = 0.0;
    greatCircleDistBearing(lat1 * M_PI / 180.0, lon1 * M_PI / 180.0, lat2 * M_PI / 180.0, lon2 * M_PI / 180.0,
                           courseRad, distance);
    return distance;
}

struct Day
{
    unsigned seed = 1234;
    double thermalStrength = 3.0; // m/s
    double windStrength = 0.0;    // m/s
    double windFrom = 0.0;        // deg
    // Fractions of the valley course where thermals stand; unused by the demo situation.
    std::vector<double> thermalsAt = {0.17, 0.45, 0.72};
    bool demoSituation = false;
    double seconds = 3600.0; // longest flight
    double startHeight = 600.0; // m above the valley start; unused by the demo situation
};

// What the ground roll of a landing met.
struct Touchdown
{
    bool happened = false;
    double trueAirspeed = 0; // m/s at the first wheel contact
    double rollDeg = 0;      // bank then
    double sinkRate = 0;     // m/s, positive down
    double lat = 0, lon = 0; // where it stopped
    double steepest = 0;     // rise over run of the ground along the ground roll
};

struct Outcome
{
    std::vector<VntTrackFix> track;
    bool finished = false;  // the task's own progress
    double finishTime = 0;  // s of the day
    bool ended = false;     // the pilot's
    bool crashed = false;   // destroyed, not stopped by the pilot
    bool stopped = false;   // stood still and was switched off by the pilot
    double circlingSeconds = 0;
    double startAltitude = 0, highest = 0, lowestHeight = 1e9; // m
    // Of each climb (a minute or more of circling): its length (s) and the farthest the
    // glider got from the core of its thermal at its height (m) after the first turn.
    std::vector<std::pair<double, double>> climbs;
    double cruiseAirspeed = 0; // m/s, mean true airspeed while gliding at the speed to fly
    // Of each exit from a climb: the lowest pitch (deg) and the largest bank (deg) while
    // the speed target rises to the speed to fly.
    double steepestExitPitch = 0, exitBankAtSteepest = 0;
    Touchdown touchdown;
    VntLandingPlace landingPlace; // the pilot's last choice, Kind::none when it made none
    std::string log;
};

// Metres along the landing direction from the place's touchdown point and across it (to
// the right) to a point.
inline std::pair<double, double> onStrip(const VntLandingPlace& place, double lat, double lon)
{
    double courseRad = 0.0, distance = 0.0;
    greatCircleDistBearing(place.latitude * M_PI / 180.0, place.longitude * M_PI / 180.0, lat * M_PI / 180.0,
                           lon * M_PI / 180.0, courseRad, distance);
    const double off = -courseRad - place.heading * M_PI / 180.0; // clockwise from the landing direction
    return {distance * std::cos(off), distance * std::sin(off)};
}

class SoaringFlightRig : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        dropVisualBlocks("AI_aircraft.cfg");
        ASSERT_GT(waypoints.readScenery(std::string(VT_SOURCE_DIR) + "/data/scenery/demo"), 0);
    }

    Outcome fly(const Day& day);

    // Called after every sub-step with the seconds flown, when set.
    std::function<void(const VntAircraft&, const VntSoaringPilot&, double)> observe;

    VntWaypointList waypoints; // the demo scenery's
};

inline Outcome SoaringFlightRig::fly(const Day& day)
{
    Outcome out;
    Btk::srand(day.seed);
    TestSimContext clock;
    // The flight holds the simulation lock as the flight screen does while it steps.
    // Held for the whole flight, the wave scan a windy day starts never reads the
    // terrain beside the glider's own queries, and a seed flies one flight.
    BtkScopedLock simulation(clock.lock);
    BtkRefPtr<GgTerrainGroup> group = new GgTerrainGroup();
    // Nothing pages in behind the flight's back: the scenery is loaded to full detail
    // at once, as the view would page it in around the glider, so the runs see the
    // same ground.
    group->readerThread->threadLock().lock();
    EXPECT_TRUE(group->addTerrain(std::string(VT_BINARY_DIR) + "/data/scenery/demo/terrain", 0, 0, 0));
    if (!group->areas.empty()) {
        const GgTerrain& area = *group->areas[0];
        for (double lat = area.lat0 + 0.5 * area.dlat; lat < area.lat1; lat += area.dlat)
            for (double lon = area.lon0 + 0.5 * area.dlon; lon < area.lon1; lon += area.dlon)
                group->findTile(lat, lon, 1.0f, 0);
    }
    auto surface = std::make_unique<GgTerrainSurface>(group.get());

    VntSituation situation;
    if (day.demoSituation) {
        EXPECT_TRUE(situation.read(std::string(VT_SOURCE_DIR) + "/data/situation/demo_task.stn"));
        situation.windLayers.clear();
    } else {
        situation.terrainId = "demo";
        situation.max_num_thermals = 0;
        situation.max_num_sink = 0;
        situation.thermal_strength = day.thermalStrength; // 300 m wide, tops and base as the situation has them
        situation.latitude = airfieldLat;
        situation.longitude = airfieldLon;
        situation.altitude = day.startHeight;
        situation.speed = 26.0;
        situation.hour = 12;
        situation.minute = 0;
        situation.task = {VntTaskPoint(VntWaypoint(airfieldLat, airfieldLon, "Airfield", 0.0)),
                          VntTaskPoint(VntWaypoint(goalLat, goalLon, "Lakeside", 0.0))};
    }
    if (day.windStrength > 0.0) {
        VntSituationWindLayer layer;
        layer.altitude = 1000.0;
        layer.direction = day.windFrom;
        layer.strength = day.windStrength;
        situation.windLayers.push_back(layer);
    }
    const double startTime = situation.hour * 3600.0 + situation.minute * 60.0; // s of the day
    clock.clockMs = startTime * 1000.0;
    const std::string savedData = Btk::dataDir;
    Btk::dataDir = std::string(VT_BINARY_DIR) + "/data"; // the scenery's thermal map
    BtkRefPtr<VntAtmosphere> atmosphere = new VntAtmosphere(surface.get());
    testing::internal::CaptureStderr();
    const bool weather = atmosphere->initialize(situation, surface.get());
    Btk::dataDir = savedData;

    double courseRad = 0.0, length = 0.0;
    greatCircleDistBearing(airfieldLat * M_PI / 180.0, airfieldLon * M_PI / 180.0, goalLat * M_PI / 180.0,
                           goalLon * M_PI / 180.0, courseRad, length);
    const double course = 360.0 - courseRad * 180.0 / M_PI; // clockwise from north
    for (double f : day.demoSituation ? std::vector<double>() : day.thermalsAt) {
        double lat = 0.0, lon = 0.0;
        destinationPoint(airfieldLat, airfieldLon, course, f * length, lat, lon);
        const double base = surface->getElevation(lat, lon, 5.0f) + 5.0;
        atmosphere->addThermal(lat, lon, base, atmosphere->thermalCeiling - base, atmosphere->thermalRadius,
                               atmosphere->thermalStrength, 0.0, 20000.0, startTime - 6000.0);
    }

    flight.terrain = surface.get();
    flight.terrainGroup = group.get();
    flight.atmosphere = atmosphere.get();
    flight.trackTaskProgress = true;
    flight.waypoints = &waypoints.waypoints();
    auto aircraft = std::make_unique<VntAircraft>("vt-trainer");
    VntAircraft& glider = *aircraft;
    const bool loaded = glider.initialize(nullptr, folder.path(), "AI_aircraft.cfg", &flight);
    auto* pilot = dynamic_cast<VntSoaringPilot*>(glider.pilot);
    if (weather && loaded && pilot) {
        // As the flight screen sets an AI glider up: its own task, skill, start limit.
        pilot->mode = 1;
        pilot->setSkill(1.0);
        pilot->startAltitudeLimit = situation.start_gate_altitude;
        glider.task = new VntTask;
        for (VntTaskPoint point : situation.task) {
            if (!day.demoSituation)
                point.elevation = surface->getElevation(point.lat, point.lon, 5.0f);
            glider.task->addTurnPoint(point);
        }
        glider.task->computeLength();
        const double ground = surface->getElevation(situation.latitude, situation.longitude, 5.0f);
        glider.reset();
        glider.setPosition(situation.latitude, situation.longitude, ground + situation.altitude);
        const double heading = day.demoSituation ? situation.yaw : course;
        glider.setAttitude(heading * M_PI / 180.0, -0.04, 0.0);
        glider.setAirspeed(situation.speed);
        glider.getTerrainElevation(surface.get());
        out.startAltitude = out.highest = glider.altitude;
        const int steps = int(std::lround(day.seconds / step));
        double circled = 0.0, farthest = 0.0, cruiseSum = 0.0, sinceExit = 1e9;
        int cruiseSteps = 0;
        for (int i = 0; i < steps && glider.active; ++i) {
            clock.clockMs += step * 1000.0;
            clock.physicsS += step;
            atmosphere->update(step, glider.latitude, glider.longitude);
            glider.update(step, &flight);
            if (!std::isfinite(glider.altitude))
                break;
            if (observe)
                observe(glider, *pilot, (i + 1) * step);
            out.highest = std::max(out.highest, glider.altitude);
            const double height = glider.altitude - glider.terrainQuery.elevation;
            out.lowestHeight = std::min(out.lowestHeight, height);
            if (pilot->circling && pilot->currentThermal) {
                out.circlingSeconds += step;
                circled += step;
                const BtkVec3d core = pilot->currentThermal->getCorePosition(glider.altitude);
                if (circled > 30.0) // after the first turn, which starts it a radius aside
                    farthest = std::max(farthest, distanceBetween(glider.latitude, glider.longitude, core.x, core.y));
            } else {
                if (circled > 60.0)
                    out.climbs.emplace_back(circled, farthest);
                if (circled > 20.0)
                    sinceExit = 0.0;
                circled = farthest = 0.0;
            }
            sinceExit += step;
            if (sinceExit < 15.0 && height > 100.0 && glider.pitch * 180.0 / M_PI < out.steepestExitPitch) {
                out.steepestExitPitch = glider.pitch * 180.0 / M_PI;
                out.exitBankAtSteepest = std::fabs(glider.roll) * 180.0 / M_PI;
            }
            if (pilot->speedToFly && !pilot->circling && !pilot->finalGlide && height > 300.0) {
                cruiseSum += glider.trueAirspeed;
                ++cruiseSteps;
            }
            bool contact = false;
            for (const VntGearPart& part : glider.landingGear.parts)
                contact = contact || part.compression > 0.0;
            if (contact && !out.touchdown.happened) {
                out.touchdown.happened = true;
                out.touchdown.trueAirspeed = glider.trueAirspeed;
                out.touchdown.rollDeg = glider.roll * 180.0 / M_PI;
                out.touchdown.sinkRate = glider.localVelocity.z;
            }
            if (out.touchdown.happened && glider.terrainQuery.level >= 0) {
                VntSurfaceQuery query = glider.terrainQuery;
                const BtkVec3d up = surface->getNormal(query);
                out.touchdown.steepest =
                    std::max(out.touchdown.steepest, std::hypot(up.x, up.y) / std::max(1e-6, -up.z));
            }
            if (glider.task->finished && pilot->taskEnded)
                break;
        }
        out.touchdown.lat = glider.latitude;
        out.touchdown.lon = glider.longitude;
        out.cruiseAirspeed = cruiseSteps ? cruiseSum / cruiseSteps : 0.0;
        out.track = glider.trackFixes;
        out.finished = glider.task->finished;
        out.finishTime = glider.task->finishTime;
        out.ended = pilot->taskEnded;
        out.landingPlace = pilot->landingPlace;
    }
    out.log = testing::internal::GetCapturedStderr();
    out.stopped = out.log.find(": On ground and not moving, deactivating. ") != std::string::npos;
    out.crashed = !glider.active && !out.stopped;
    EXPECT_TRUE(weather && loaded && pilot) << out.log.substr(0, 2000);
    aircraft.reset();
    flight.atmosphere = nullptr;
    flight.terrain = &ground;
    flight.terrainGroup = nullptr;
    flight.waypoints = nullptr;
    atmosphere = nullptr;
    surface.reset();
    group->readerThread->threadLock().unlock();
    return out;
}

} // namespace soaring_rig
