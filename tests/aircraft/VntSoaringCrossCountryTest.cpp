// An AI demo glider flies a two-point task up the demo valley over the generated scenery,
// in thermals placed along the way (no random thermal field, no sink, calm air): the whole
// aircraft, its soaring pilot and the weather stepped as the flight screen steps them.
#include "AircraftFixture.h"

#include "aircraft/VntSoaringPilot.h"
#include "base/BtkGeodesy.h"
#include "base/BtkMutex.h"
#include "base/BtkRandom.h"
#include "navdata/VntSituation.h"
#include "navdata/VntTask.h"
#include "terrain/GgDataReaderThread.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "terrain/GgTerrainSurface.h"
#include "weather/VntAtmosphere.h"
#include "weather/WeatherTestSupport.h"

#include <memory>

namespace {

constexpr double airfieldLat = 47.08993, airfieldLon = 10.16500; // the demo airfield
// 18 km north up the valley floor, on its axis beyond the lake.
constexpr double goalLat = 47.25154, goalLon = 10.13027;
constexpr double noon = 12.0 * 3600.0; // s of the day
constexpr double step = 0.02;          // s, the physics sub-step

struct Outcome
{
    std::vector<VntTrackFix> track;
    bool finished = false;  // the task's own progress
    double finishTime = 0;  // s of the day
    bool ended = false;     // the pilot's
    double circlingSeconds = 0;
    double startAltitude = 0, highest = 0, lowestHeight = 1e9; // m
    // Of each climb (a minute or more of circling): its length (s) and the farthest the
    // glider got from the core of its thermal at its height (m) after the first turn.
    std::vector<std::pair<double, double>> climbs;
    double cruiseAirspeed = 0; // m/s, mean true airspeed while gliding at the speed to fly
    std::string log;
};

// Horizontal distance (m) between two points.
double distanceBetween(double lat1, double lon1, double lat2, double lon2)
{
    double courseRad = 0.0, distance = 0.0;
    greatCircleDistBearing(lat1 * M_PI / 180.0, lon1 * M_PI / 180.0, lat2 * M_PI / 180.0, lon2 * M_PI / 180.0,
                           courseRad, distance);
    return distance;
}

class SoaringCrossCountry : public AircraftTest
{
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        std::string definition = TempDir::read(folder.file("AI_aircraft.cfg"));
        for (const char* block : {"ext_visual {", "int_visual {"}) { // headless: no models
            const size_t visual = definition.find(block);
            ASSERT_NE(visual, std::string::npos) << block;
            definition.erase(visual, definition.find("}\n", visual) + 2 - visual);
        }
        folder.write("AI_aircraft.cfg", definition);
    }

    // The flight for up to `seconds`, with thermals on the course at these fractions of it,
    // of the situation's strength and radius and well into their life.
    // A wind of windStrength (m/s) from windFrom (deg) blows at every height.
    Outcome fly(unsigned seed, double seconds, std::vector<double> thermalsAt = {0.17, 0.45, 0.72},
                double windStrength = 0.0, double windFrom = 0.0)
    {
        Outcome out;
        Btk::srand(seed);
        TestSimContext clock;
        clock.clockMs = noon * 1000.0;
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
        situation.terrainId = "demo";
        situation.max_num_thermals = 0;
        situation.max_num_sink = 0;
        situation.thermal_strength = 3.0; // m/s; 300 m wide, tops and cloud base as the situation has them
        if (windStrength > 0.0) {
            VntSituationWindLayer layer;
            layer.altitude = 1000.0;
            layer.direction = windFrom;
            layer.strength = windStrength;
            situation.windLayers.push_back(layer);
        }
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
        for (double f : thermalsAt) {
            double lat = 0.0, lon = 0.0;
            destinationPoint(airfieldLat, airfieldLon, course, f * length, lat, lon);
            const double base = surface->getElevation(lat, lon, 5.0f) + 5.0;
            atmosphere->addThermal(lat, lon, base, atmosphere->thermalCeiling - base, atmosphere->thermalRadius,
                                   atmosphere->thermalStrength, 0.0, 20000.0, noon - 6000.0);
        }

        flight.terrain = surface.get();
        flight.terrainGroup = group.get();
        flight.atmosphere = atmosphere.get();
        flight.trackTaskProgress = true;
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
            for (auto [lat, lon, name] : {std::tuple{airfieldLat, airfieldLon, "Airfield"},
                                          std::tuple{goalLat, goalLon, "Lakeside"}}) {
                VntTaskPoint point(VntWaypoint(lat, lon, name, surface->getElevation(lat, lon, 5.0f)));
                glider.task->addTurnPoint(point);
            }
            glider.task->computeLength();
            const double ground = surface->getElevation(airfieldLat, airfieldLon, 5.0f);
            glider.reset();
            glider.setPosition(airfieldLat, airfieldLon, ground + 600.0);
            glider.setAttitude(course * M_PI / 180.0, -0.04, 0.0);
            glider.setAirspeed(26.0);
            glider.getTerrainElevation(surface.get());
            out.startAltitude = out.highest = glider.altitude;
            const int steps = int(std::lround(seconds / step));
            double circled = 0.0, farthest = 0.0, cruiseSum = 0.0;
            int cruiseSteps = 0;
            for (int i = 0; i < steps && glider.active; ++i) {
                clock.clockMs += step * 1000.0;
                clock.physicsS += step;
                atmosphere->update(step, glider.latitude, glider.longitude);
                glider.update(step, &flight);
                if (!std::isfinite(glider.altitude))
                    break;
                out.highest = std::max(out.highest, glider.altitude);
                out.lowestHeight = std::min(out.lowestHeight, glider.altitude - glider.terrainQuery.elevation);
                if (pilot->circling && pilot->currentThermal) {
                    out.circlingSeconds += step;
                    circled += step;
                    const BtkVec3d core = pilot->currentThermal->getCorePosition(glider.altitude);
                    if (circled > 30.0) // after the first turn, which starts it a radius aside
                        farthest = std::max(farthest, distanceBetween(glider.latitude, glider.longitude, core.x, core.y));
                } else {
                    if (circled > 60.0)
                        out.climbs.emplace_back(circled, farthest);
                    circled = farthest = 0.0;
                }
                if (pilot->speedToFly && !pilot->circling && !pilot->finalGlide && glider.altitude > 0.0) {
                    cruiseSum += glider.trueAirspeed;
                    ++cruiseSteps;
                }
                if (glider.task->finished && pilot->taskEnded)
                    break;
            }
            out.cruiseAirspeed = cruiseSteps ? cruiseSum / cruiseSteps : 0.0;
            out.track = glider.trackFixes;
            out.finished = glider.task->finished;
            out.finishTime = glider.task->finishTime;
            out.ended = pilot->taskEnded;
        }
        out.log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(weather && loaded && pilot) << out.log.substr(0, 2000);
        aircraft.reset();
        flight.atmosphere = nullptr;
        flight.terrain = &ground;
        flight.terrainGroup = nullptr;
        atmosphere = nullptr;
        surface.reset();
        group->readerThread->threadLock().unlock();
        return out;
    }
};

} // namespace

TEST_F(SoaringCrossCountry, CirclesClimbsAndFinishesTheTaskUpTheValley)
{
    const Outcome run = fly(1234u, 3600.0);
    ASSERT_TRUE(run.finished) << run.log.substr(run.log.size() > 4000 ? run.log.size() - 4000 : 0);
    EXPECT_TRUE(run.ended);
    EXPECT_NE(run.log.find("AI pilot = Unknown Pilot: Ending task. \n"), std::string::npos);
    EXPECT_NE(run.log.find(": WP Airfield reached. Heading for Lakeside. "), std::string::npos);
    EXPECT_NE(run.log.find(": Finalglide activated"), std::string::npos);
    // It worked the thermals: minutes of circling and a climb well above its start.
    EXPECT_GT(run.circlingSeconds, 120.0);
    EXPECT_GT(run.highest - run.startAltitude, 200.0);
    EXPECT_GT(run.lowestHeight, 50.0); // never near a field landing
    const double flown = run.finishTime - noon;
    EXPECT_GT(flown, 600.0);
    EXPECT_LT(flown, 3000.0);
}

TEST_F(SoaringCrossCountry, OneSeedFliesOneTrackAndFinishTime)
{
    const Outcome first = fly(77u, 3600.0);
    const Outcome second = fly(77u, 3600.0);
    // Finished or landed out, the same seed flies the same flight.
    ASSERT_GT(first.track.size(), 100u);
    EXPECT_EQ(first.finished, second.finished);
    EXPECT_EQ(first.finishTime, second.finishTime);
    ASSERT_EQ(first.track.size(), second.track.size());
    for (size_t i = 0; i < first.track.size(); ++i) {
        ASSERT_EQ(first.track[i].lat, second.track[i].lat) << i;
        ASSERT_EQ(first.track[i].lon, second.track[i].lon) << i;
        ASSERT_EQ(first.track[i].alt, second.track[i].alt) << i;
    }
    // The seed is what repeats: another one draws other turning senses and skill.
    const Outcome other = fly(78u, 3600.0);
    bool differs = other.track.size() != first.track.size();
    for (size_t i = 0; !differs && i < first.track.size(); ++i)
        differs = other.track[i].lat != first.track[i].lat || other.track[i].alt != first.track[i].alt;
    EXPECT_TRUE(differs);
}

// The same task in the wind of a usual soaring day and of a windy one, from each quarter:
// the pilot keeps its circles in the cores, which stand on the ground and lean downwind,
// gets round, and glides at the airspeed its speed to fly gives whatever the wind.
TEST_F(SoaringCrossCountry, FinishesTheTaskInWindFromEveryQuarter)
{
    int finished = 0, flights = 0;
    double calmCruise = 0.0, tailwindCruise = 0.0; // m/s
    for (double strength : {0.0, 5.0, 10.0})
        for (double from : {0.0, 90.0, 180.0, 270.0}) {
            // Calm air blows from nowhere: its one flight stands for all four quarters.
            const int quarters = strength == 0.0 ? 4 : 1;
            if (strength == 0.0 && from != 0.0)
                continue;
            const Outcome run = fly(1234u, 3600.0, {0.17, 0.45, 0.72}, strength, from);
            flights += quarters;
            finished += quarters * run.finished;
            if (strength == 0.0 && from == 0.0)
                calmCruise = run.cruiseAirspeed;
            if (strength == 10.0 && from == 180.0) // the goal lies north
                tailwindCruise = run.cruiseAirspeed;
            double worst = 0.0;
            for (const auto& climb : run.climbs)
                worst = std::max(worst, climb.second);
            std::printf("wind %2.0f m/s from %3.0f: %s in %4.0f s, %zu climbs, farthest from the core %3.0f m, "
                        "cruise %.1f km/h\n",
                        strength, from, run.finished ? "finished" : "not finished",
                        run.finished ? run.finishTime - noon : 0.0, run.climbs.size(), worst,
                        run.cruiseAirspeed / 0.2777778);
            if (strength == 5.0) {
                for (const auto& climb : run.climbs)
                    EXPECT_LT(climb.second, 150.0) << "a climb of " << climb.first << " s, from " << from;
            }
        }
    EXPECT_GE(finished, 10) << "of " << flights;
    EXPECT_NEAR(tailwindCruise, calmCruise, 0.05 * calmCruise);
}
