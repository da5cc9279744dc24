// The weather of one flight: layered wind, thermals and sink areas kept alive around the
// aircraft, the standard-atmosphere tables, and the air's velocity and turbulence at any
// point. The flight screen creates one as a node of its scene ("Atmosphere", under the
// geocentric objects, hidden unless thermals are shown), initialises it from the
// situation's weather block, steps it every simulation step and asks it wherever an
// aircraft or instrument needs air. The node only draws the debug cores and waves; every
// query works without a scene or a GL context, so the server and tests use it bare.
// Main thread only (under the global simulation lock), except getLayerWind. Its destructor
// stops and waits for running wave generators, which give up waiting for that lock.
//
// Keys of the situation's "weather" block it reads, with their defaults:
//   thermal_strength = 5     thermal_radius = 500   thermal_ceiling = 2100
//   max_num_thermals = 1000  thermal_area = 50 (km) cumulus_base = 1800  cumulus_prob = 0.5
//   max_num_sink = 1000      min_sink_radius = 200  max_sink_radius = 1000
//   sink_strength = 2.5      turbulence_strength = 1  visibility = 30000
//   wind_layer {             one per layer, lowest first; direction the wind comes from
//      altitude = 0
//      direction = 270
//      strength = 10
//   }
#pragma once

#include "base/BtkLayerWind.h"
#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "base/BtkVec3d.h"
#include "base/VntInterpTable.h"
#include "base/VntStdAtmosphere.h"
#include "base/VntTerrainSurface.h"
#include "engine/GngRenderNode.h"
#include "weather/VntAirmassNeighbourhood.h"
#include "weather/VntAirmassTree.h"
#include "weather/VntSink.h"
#include "weather/VntThermal.h"
#include "weather/VntThermalMap.h"
#include "weather/VntWaveGen.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class GgTerrainGroup;
class VntAtmospherePainter;
class VntCloudHost;
class VntSituation;
struct VntSituationResearch;

// One wind layer: the unit vector the air moves along (north, east, down; down 0), its
// altitude and its strength.
struct VntWindLayer
{
    BtkVec3d direction;
    float altitude = 0; // m
    float strength = 0; // m/s
};

class VntAtmosphere : public GngRenderNode, public BtkLayerWind
{
public:
    // The flight screen's form: the node in the scene (which may be null) over the
    // scenery's terrain group, whose surface queries it keeps for the flight. The terrain
    // gives the thermal area's longitude width and the ground. The cloud group, held by
    // reference, may be null; without one no thermal carries a cloud.
    VntAtmosphere(GngScene* scene, GgTerrainGroup* terrainGroup, VntCloudHost* cloudGroup);
    // Over any terrain surface (not owned; null for none), as tests and the server give it.
    VntAtmosphere(GngScene* scene, VntTerrainSurface* terrain, VntCloudHost* cloudGroup);
    explicit VntAtmosphere(VntTerrainSurface* terrain, VntCloudHost* cloudGroup = nullptr)
        : VntAtmosphere(static_cast<GngScene*>(nullptr), terrain, cloudGroup)
    {
    }
    ~VntAtmosphere() override;
    VntAtmosphere(const VntAtmosphere&) = delete;
    VntAtmosphere& operator=(const VntAtmosphere&) = delete;

    // Never culled: the debug shapes lie anywhere around the aircraft.
    void computeBound() override;
    // Debug drawing of the thermal cores and lee waves around the player, through the
    // node's GL painter; the flight screen fills the draw fields below every frame.
    void draw(GngCamera* camera, const GngMatrix& modelview) override;

    // Applies the situation's terrain name, weather and research settings; builds the
    // quadtree over the terrain, reads the thermal map and sets up the wind layers. A
    // second call stops the running wave generators and drops their waves first; the
    // thermals and sinks stay and move into the new tree.
    bool initialize(const VntSituation& situation, VntTerrainSurface* terrain);
    bool initialize(const VntSituation& situation, GgTerrainGroup* terrainGroup);
    // The initial fill of thermals and sinks around the start (degrees).
    void initThermals(double latitude, double longitude);
    // Once per flight-screen step: dt simulated seconds, around the player (degrees).
    void update(double dt, double latitude, double longitude);
    // Time-of-day factor from the local time (hours) and the day number (month x 30 + day - 30).
    void setTimeOfDay(double hours, int day);

    // Standard atmosphere at an altitude (m), or at the research fixed altitude while set.
    double getTemperature(double altitude); // degC
    double getPressure(double altitude);    // Pa
    double getDensity(double altitude);     // kg/m^3
    double getViscosity(double altitude);   // Pa s
    double getDensityRatioSqrt(double altitude);

    // Air velocity (m/s, local north-east-down, rising air negative z) at the point, with the
    // terrain query the caller filled below it.
    BtkVec3d getWinds(double latitude, double longitude, double altitude, const VntSurfaceQuery& query);
    // Turbulence intensity (m/s scale) at the point.
    double getTurbulence(double latitude, double longitude, double altitude, const VntSurfaceQuery& query);
    // The same at an aircraft state: anything with latitude and longitude (degrees),
    // altitude (m) and the terrainQuery under it, as the aircraft step holds them. A
    // template, so that the weather needs nothing of the flight dynamics above it.
    template <class State>
    BtkVec3d getWinds(const State& state)
    {
        return getWinds(state.latitude, state.longitude, state.altitude, state.terrainQuery);
    }
    template <class State>
    double getTurbulence(const State& state)
    {
        return getTurbulence(state.latitude, state.longitude, state.altitude, state.terrainQuery);
    }
    // Interpolated layer wind at an altitude (m): direction (not normalised again; left as
    // the caller set it where no layer answers) and strength (m/s). Safe from any thread.
    void getLayerWind(double altitude, BtkVec3d& direction, double& strength) const;
    // The same for the terrain's windsocks, which hold the strength as a float.
    void getLayerWind(double altitudeM, BtkVec3d& vector, float& strength) override;

    // Thermal and sink field.
    double thermalProbability(double latitude, double longitude, VntSurfaceQuery& query);
    VntThermal* creatThermal(double latitude, double longitude, VntSurfaceQuery& query);
    // Walks a trigger point uphill along the azimuth (degrees): latitude, longitude and
    // height are in-out. Needs only a terrain: the server walks its own.
    static void climbSlope(double& latitude, double& longitude, double& height, VntTerrainSurface& terrain,
                           VntSurfaceQuery& query, double azimuth);
    void climbSlope(double& latitude, double& longitude, double& base, VntSurfaceQuery& query, double azimuth)
    {
        climbSlope(latitude, longitude, base, *terrain_, query, azimuth);
    }
    // Where a thermal triggered at the point leaves the ground: the query filled there,
    // base 5 m above it, moved up the slope where the ground is steeper than 5 degrees.
    // The query must hold the point; false when no terrain is found there (query filled
    // first when fillQuery).
    static bool placeTrigger(double& latitude, double& longitude, double& base, VntTerrainSurface& terrain,
                             VntSurfaceQuery& query, bool fillQuery = true);
    // base, height, radius (m), strength (m/s), extra, life (s), birth (s of the day, negative
    // for now). Null before initialize. Radius and height are kept to what a real thermal
    // has (a server or a shared situation may ask for more).
    VntThermal* addThermal(double latitude, double longitude, double base, double height, double radius,
                           double strength, double extra, double life, double birth);
    VntSink* createSink(double latitude, double longitude);
    virtual void refreshThermals(double latitude, double longitude);
    virtual void refreshSinks(double latitude, double longitude);
    // Lee waves around the aircraft while the wind at 1000 m blows at 8 m/s or more:
    // starts a generator for each wave cell near it, takes over the waves of finished
    // generators and drops cells that were not near it for the retention period.
    virtual void refreshWaves(double latitude, double longitude);
    // The generator of a wave cell, created and started on first use.
    VntWaveGen* getWaveGenerator(int32_t row, int32_t column);
    // Appends the airmass items at the point, or at an aircraft state's position.
    void getAirmassItems(double latitude, double longitude, std::vector<VntSpatialItem*>& out) const;
    template <class State>
    void getAirmassItems(const State& state, std::vector<VntSpatialItem*>& out) const
    {
        getAirmassItems(state.latitude, state.longitude, out);
    }
    // Nearest thermal core farther than 500 m whose true bearing lies in from..to (degrees,
    // clockwise; a sector may run across north; -9999..9999 is every bearing); a thermal with
    // a cloud counts at a tenth of its distance. distance out in m.
    VntThermal* findThermalInSector(double latitude, double longitude, double altitude, double& distance,
                                    const VntThermal* excluded, double from, double to);
    // Best reachable thermal ahead at the glide ratio, else the nearest in any direction.
    VntThermal* findThermalAhead(double latitude, double longitude, double altitude, double& distance,
                                 double heading, double glideRatio, const VntThermal* excluded, double from,
                                 double to);

    // Debug drawing of the thermal cores near the player and of the lee waves, with the
    // earth-centred eye point.
    void drawDebug(VntAtmospherePainter& painter, const BtkVec3d& eye, double playerLatitude, double playerLongitude,
              double drawDistanceM);
    // Gives the renderer the fog of the visibility.
    void applyFog(VntAtmospherePainter& painter) const;

    const VntAirmassTree* airmassTree() const { return airmassTree_.get(); }
    // Whether the last query took its items from the box kept around a point close by.
    bool lastQueryFromNeighbourhood() const { return fromNeighbourhood_ != nullptr; }
    VntTerrainSurface* terrain() const { return terrain_; }
    VntCloudHost* cloudGroup() const { return cloudGroup_; }

    // What the node's draw needs of the frame: the earth-centred eye point (m) and the
    // player's aircraft position (degrees); without a player nothing is drawn.
    BtkVec3d drawEye;
    bool drawPlayer = false;
    double drawLatitude = 0.0, drawLongitude = 0.0;
    double thermalDrawDistance = 20000.0; // m, the "thermal_draw_distance" option

    // Weather parameters
    // A thermal is listed in every cell of the tree its column may reach: one tens of
    // kilometres wide or high would be listed everywhere and make each insertion cost
    // the whole tree.
    static constexpr double maxThermalRadiusM = 1500.0;
    static constexpr double maxThermalHeightM = 8000.0;

    double thermalStrength = 5.0;     // m/s
    double thermalRadius = 500.0;     // m
    double thermalCeiling = 2100.0;   // m
    int32_t maxThermals = 1000;
    double thermalAreaLatitude;       // degrees, half-width
    double thermalAreaLongitude;      // degrees, half-width
    double cumulusBase = 1800.0;      // m
    double cumulusProbability = 0.5;
    int32_t maxSinks = 1000;
    double minSinkRadius = 200.0;     // m
    double maxSinkRadius = 1000.0;    // m
    double sinkStrength = 2.5;        // m/s
    double turbulenceStrength = 1.0;
    double visibility = 30000.0;      // m
    double fogDensity = 0.0;          // 1/m
    int32_t thermalLifeMin = 600;     // s
    int32_t thermalLifeMax = 1800;    // s
    double ridgeHeightScale = 1000.0; // m
    // Scan whole quadtree leaves and fetch the terrain normal at every height: the slow
    // reference the faster queries are checked against.
    bool exhaustiveQueries = false;
    double timeOfDayFactor = 1.0;
    BtkVec3d sunDirection{0.0, 0.0, -1.0}; // unit, towards the sun, local north-east-down

    std::vector<BtkRefPtr<VntThermal>> thermals;
    std::vector<BtkRefPtr<VntSink>> sinks;
    std::vector<BtkRefPtr<VntWaveGen>> waveGenerators; // one per wave cell in use
    std::vector<VntWindLayer> windLayers; // ascending altitude, ending with a sentinel
    VntThermalMap thermalMap;

    // A wave cell not near the aircraft for this long is dropped, so that a pilot who comes
    // back within a quarter of an hour finds its waves without a new scan.
    double waveRetentionMs = 900.0 * 1000.0;

    bool researchFixedAltitude = false;
    double researchAltitude = 0.0; // m

private:
    double tableAltitude(double altitude) const { return researchFixedAltitude ? researchAltitude : altitude; }
    void randomPoint(double latitude, double longitude, double& pointLatitude, double& pointLongitude) const;
    void removeThermal(VntThermal* thermal);
    bool checkWind(BtkVec3d& v, const char* tag) const
    {
        return (!std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z) && v.length2() <= 40000.0) ||
               resetInvalidWind(v, tag);
    }
    // Logs the invalid stage result and zeroes it; false.
    bool resetInvalidWind(BtkVec3d& v, const char* tag) const;
    // What the lee waves among the collected items answer at a point: their velocities and
    // rotor turbulence weighted by along-wind and lateral weight, the sum of the weights,
    // the lateral weight of the last answer, and whether waves of different scan lines met.
    struct WaveSums
    {
        BtkVec3d velocity;
        double turbulence = 0.0, weight = 0.0, lateral = 0.0;
        int count = 0;
        bool mixed = false;
    };
    WaveSums sumWaves(double latitude, double longitude, double altitude);
    // The items at the point into items_; those whose column misses the altitude are left
    // out (they would answer no lift and no turbulence).
    void collectItems(double latitude, double longitude, double altitude);
    // Whether an item that collectItems left out, of the kinds, has a box holding the point.
    bool leftOutHolds(double latitude, double longitude, double altitude, int32_t kindMask) const;
    double tableLog(double x) const;
    void readWeather(const VntSituation& situation);
    void buildState();
    // Stops and joins every wave generator and takes its waves out of the tree.
    void dropWaves();
    void setUpWindLayers(const VntSituation& situation);
    bool addResearchThermal(const VntSituationResearch& research);

    VntTerrainSurface* terrain_;
    std::unique_ptr<VntTerrainSurface> ownedTerrain_; // the terrain group's surface
    VntCloudHost* cloudGroup_;
    BtkRefPtr<BtkObject> cloudGroupRef_; // keeps the cloud group alive as long as this
    std::unique_ptr<VntAtmospherePainter> painter_; // the node's GL drawing, made on first draw
    std::unique_ptr<VntAirmassTree> airmassTree_;
    VntThermal* researchThermal_ = nullptr; // in the thermal list while set
    VntTerrainBounds bounds_;

    float thermalAccumulator_ = 0.0f;   // s
    double sinkAccumulator_ = 0.0;      // s
    float waveAccumulator_ = 3.0f;      // s: the first step refreshes the waves
    static constexpr float thermalPeriod = 2.1234f; // s
    static constexpr double sinkPeriod = 5.05;      // s
    static constexpr float wavePeriod = 1.698f;     // s

    VntStdAtmosphere standard_;
    VntInterpTable logTable_; // ln(x) for x = 0..1000
    std::vector<VntSpatialItem*> items_; // scratch list of one query, kept to avoid allocation
    // The items around points that the following queries close by take theirs from; made
    // when a query comes close to the previous one.
    VntAirmassNeighbourhood neighbourhoods_[8];
    const VntAirmassNeighbourhood* fromNeighbourhood_ = nullptr; // where the last collectItems took its items
    VntAirmassNeighbourhood* lastBox_ = nullptr;                 // the same, for the next query to try first
    uint64_t queryCount_ = 0;                                    // queries that took their items from a box
    double lastLatitude_ = NAN, lastLongitude_ = NAN, lastAltitude_ = NAN; // of the last query
};
