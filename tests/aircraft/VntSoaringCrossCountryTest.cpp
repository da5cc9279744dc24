// An AI demo glider flies a two-point task up the demo valley over the generated scenery,
// in thermals placed along the way (no random thermal field, no sink, calm air): the whole
// aircraft, its soaring pilot and the weather stepped as the flight screen steps them.
#include "AircraftFixture.h"

#include "aircraft/VntSoaringPilot.h"
#include "base/BtkGeodesy.h"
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
    std::string log;
};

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
    Outcome fly(unsigned seed, double seconds, std::vector<double> thermalsAt = {0.17, 0.45, 0.72})
    {
        Outcome out;
        Btk::srand(seed);
        TestSimContext clock;
        clock.clockMs = noon * 1000.0;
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
            for (int i = 0; i < steps && glider.active; ++i) {
                clock.clockMs += step * 1000.0;
                clock.physicsS += step;
                atmosphere->update(step, glider.latitude, glider.longitude);
                glider.update(step, &flight);
                if (!std::isfinite(glider.altitude))
                    break;
                out.highest = std::max(out.highest, glider.altitude);
                out.lowestHeight = std::min(out.lowestHeight, glider.altitude - glider.terrainQuery.elevation);
                if (pilot->circling)
                    out.circlingSeconds += step;
                if (glider.task->finished && pilot->taskEnded)
                    break;
            }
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
