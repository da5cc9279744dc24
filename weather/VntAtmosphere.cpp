/*
 * Keeps the simulated air: wind layers, thermals, sinks, wave generators and the quadtree that
 * holds their items. initialize builds the tree and the layers; update then runs three separate
 * timers that refresh thermals, sinks and waves around the aircraft. Wave generators scan on
 * threads of their own, and refreshWaves puts their waves into the tree once a scan is done. The
 * tree holds plain pointers while the lists hold the references, so an item must leave the tree
 * before its list lets go of it.
 */
#include "weather/VntAtmosphere.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkFileUtils.h"
#include "base/BtkLogger.h"
#include "base/BtkTimer.h"
#include "engine/GngGL.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "navdata/VntSceneryFolder.h"
#include "navdata/VntSituation.h"
#include "terrain/GgTerrainSurface.h"
#include "weather/VntAtmosphereGLPainter.h"
#include "weather/VntCloudHost.h"
#include "weather/VntLiftProfiles.h"
#include "weather/VntLogForm.h"
#include "weather/VntResearchThermal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Stands in for a missing terrain: nothing is found anywhere.
class NoTerrain : public VntTerrainSurface
{
public:
    bool querySurface(double, double, VntSurfaceQuery&) override { return false; }
    void calcNormal(VntSurfaceQuery& query) override
    {
        query.localNormal = {0.0, 0.0, -1.0};
        query.normalStale = false;
    }
};

NoTerrain noTerrain;

} // namespace

VntAtmosphere::VntAtmosphere(GngScene* scene, GgTerrainGroup* terrainGroup, VntCloudHost* cloudGroup)
    : VntAtmosphere(scene, terrainGroup ? new GgTerrainSurface(terrainGroup) : nullptr, cloudGroup)
{
    // The delegated constructor took the surface as a plain pointer; ownership is settled here.
    // Without a group terrain_ points at the static noTerrain, which must never reach a deleter,
    // so the test is needed.
    if (terrainGroup)
        ownedTerrain_.reset(terrain_);
}

// The process-wide random source is not reseeded here: the program seeds it once at start,
// and a test or the server that seeds it gets the same field every time.
VntAtmosphere::VntAtmosphere(GngScene* scene, VntTerrainSurface* terrain, VntCloudHost* cloudGroup)
    : GngRenderNode(scene), terrain_(terrain ? terrain : &noTerrain), cloudGroup_(cloudGroup),
      cloudGroupRef_(cloudGroup ? cloudGroup->hostObject() : nullptr), bounds_(terrain_->bounds())
{
    thermalAreaLatitude = 50000.0 * Vnt::degPerM;
    thermalAreaLongitude = thermalAreaLatitude / std::cos(bounds_.meanLatitude() * Vnt::degToRad);
    setName("Atmosphere");
    buildState();
    Vnt::thermalProfile();
    Vnt::sinkProfile();
    logTable_.addPoint(0.0, -99999.9);
    for (double x = 1.0; x < 1001.0; x += 1.0)
        logTable_.addPoint(x, std::log(x));
}

// Debug shapes: unlit, untextured, blended over the scene without writing depth, unfogged.
void VntAtmosphere::buildState()
{
    BtkRefPtr<GngState> nodeState = new GngState();
    nodeState->disable(GL_LIGHTING);
    nodeState->setTextureModeOff(GL_TEXTURE_2D, 0);
    nodeState->enable(GL_DEPTH_TEST);
    nodeState->disable(GL_FOG);
    nodeState->enable(GL_BLEND);
    nodeState->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    nodeState->setAttribute(new GngDepthMask(0));
    nodeState->setColor(GngVec4f(1.0f, 0.0f, 0.0f, 1.0f));
    setState(nodeState.get());
}

void VntAtmosphere::computeBound()
{
    bound.centre[0] = bound.centre[1] = bound.centre[2] = 0.0f;
    bound.radius = std::numeric_limits<float>::infinity();
    boundDirty = false;
}

void VntAtmosphere::draw(GngCamera*, const GngMatrix&)
{
    if (!drawPlayer)
        return;
    if (!painter_)
        painter_ = std::make_unique<VntAtmosphereGLPainter>();
    drawDebug(*painter_, drawEye, drawLatitude, drawLongitude, thermalDrawDistance);
}

void VntAtmosphere::dropWaves()
{
    // Generators still scanning read the terrain and the wind layers: end them first.
    for (const BtkRefPtr<VntWaveGen>& generator : waveGenerators)
        generator->requestStop();
    // All generators were asked to stop before the first join, so the scans wind down side by
    // side. Joining comes before waves() is read, and only waves already handed over stand in the
    // tree.
    for (const BtkRefPtr<VntWaveGen>& generator : waveGenerators) {
        generator->join();
        if (generator->handedOver && airmassTree_)
            for (const BtkRefPtr<VntWave>& wave : generator->waves())
                airmassTree_->root->remove(wave.get());
    }
    waveGenerators.clear();
    waveAccumulator_ = 3.0f;
}

VntAtmosphere::~VntAtmosphere()
{
    // Goes first: it ends the threads that read this object and needs the tree still standing to
    // take the waves out.
    dropWaves();
    // The thermals' clouds go with them; the group would draw them on otherwise.
    if (cloudGroup_)
        for (const BtkRefPtr<VntThermal>& thermal : thermals)
            if (thermal->cloudTransform)
                cloudGroup_->removeCloud(thermal->cloudTransform.get());
    // Items leave the tree before their lists release them.
    airmassTree_.reset();
}

double VntAtmosphere::getTemperature(double altitude) { return standard_.temperature.lookup(tableAltitude(altitude)); }
double VntAtmosphere::getPressure(double altitude) { return standard_.pressure.lookup(tableAltitude(altitude)); }
double VntAtmosphere::getDensity(double altitude) { return standard_.density.lookup(tableAltitude(altitude)); }
double VntAtmosphere::getViscosity(double altitude) { return standard_.viscosity.lookup(tableAltitude(altitude)); }
double VntAtmosphere::getDensityRatioSqrt(double altitude)
{
    return standard_.densityRatioSqrt.lookup(tableAltitude(altitude));
}

void VntAtmosphere::readWeather(const VntSituation& situation)
{
    thermalStrength = situation.thermal_strength;
    thermalRadius = situation.thermal_radius;
    thermalCeiling = situation.thermal_ceiling;
    maxThermals = situation.max_num_thermals;
    // The situation gives kilometres: 50 yields the same area the constructor starts with. bounds_
    // must already belong to the new terrain, since the longitude span depends on its mean
    // latitude.
    thermalAreaLatitude = situation.thermal_area * 1000.0 * Vnt::degPerM;
    thermalAreaLongitude = thermalAreaLatitude / std::cos(bounds_.meanLatitude() * Vnt::degToRad);
    cumulusBase = situation.cumulus_base;
    cumulusProbability = situation.cumulus_prob;
    maxSinks = situation.max_num_sink;
    minSinkRadius = situation.min_sink_radius;
    maxSinkRadius = situation.max_sink_radius;
    sinkStrength = situation.sink_strength;
    turbulenceStrength = situation.turbulence_strength;
    visibility = situation.visibility;
}

void VntAtmosphere::setUpWindLayers(const VntSituation& situation)
{
    windLayers.clear();
    for (const VntSituationWindLayer& layer : situation.windLayers) {
        // A wind from d blows towards d + 180 degrees.
        const double towards = layer.direction * Vnt::degToRad + M_PI;
        VntWindLayer wind;
        // x points north and y east: a wind from 270 degrees gives 450, so the vector is (0, 1,
        // 0), towards the east.
        wind.direction = {std::cos(towards), std::sin(towards), 0.0};
        wind.altitude = float(layer.altitude);
        wind.strength = float(layer.strength);
        windLayers.push_back(wind);
        logDebug() << "wind layer " << windLayers.size() << ": " << "  alt = " << wind.altitude
                   << "  dir = " << Vnt::vectorLogForm(wind.direction) << "  str = " << wind.strength;
    }
    if (windLayers.empty())
        windLayers.push_back({BtkVec3d(1.0, 0.0, 0.0), 0.0f, 0.0f});
    // The last layer is repeated at the greatest float altitude, so the list ends above any height
    // that is asked for, with the same wind.
    VntWindLayer sentinel = windLayers.back();
    sentinel.altitude = FLT_MAX;
    windLayers.push_back(sentinel);
}

bool VntAtmosphere::initialize(const VntSituation& situation, GgTerrainGroup* terrainGroup)
{
    if (!terrainGroup)
        return initialize(situation, static_cast<VntTerrainSurface*>(nullptr));
    // Null when terrain_ is another kind of surface, such as noTerrain. A surface already wrapping
    // this group is kept.
    auto* surface = dynamic_cast<GgTerrainSurface*>(terrain_);
    if (!surface || surface->group() != terrainGroup) {
        dropWaves(); // they read the surface that is replaced here
        ownedTerrain_ = std::make_unique<GgTerrainSurface>(terrainGroup);
        terrain_ = ownedTerrain_.get();
    }
    return initialize(situation, terrain_);
}

bool VntAtmosphere::initialize(const VntSituation& situation, VntTerrainSurface* terrain)
{
    // A second set-up: the old generators scan with the old layers and terrain, and their
    // waves would stand twice in the new tree.
    dropWaves();
    if (terrain) {
        terrain_ = terrain;
        bounds_ = terrain->bounds();
    }
    readWeather(situation);

    // The terrain name comes from a situation file: it stays below the scenery roots.
    const std::string path = sceneryFolderOf(situation.terrainId, std::string()) + "/terrain.thm";
    thermalMap.read(path);
    logDebug() << "thermal area: " << thermalAreaLatitude << "N, " << thermalAreaLongitude << "E";

    double cellHeightM = 0.0;
    // levels counts the splits below the root: a span of 1 degree, about 111 km, gives 4 and so
    // leaves about 7 km high; the log adds the root.
    const int16_t levels = VntAirmassTree::levelsForSpan(bounds_.north - bounds_.south, &cellHeightM);
    logDebug() << "Thermal quadtree levels = " << levels + 1 << ", sz = " << cellHeightM;
    // Items of an earlier set-up move into the new tree, but for its research thermal,
    // which the research block below makes anew.
    if (researchThermal_) {
        airmassTree_->root->remove(researchThermal_);
        thermals.erase(std::find_if(thermals.begin(), thermals.end(),
                                    [this](const BtkRefPtr<VntThermal>& t) { return t.get() == researchThermal_; }));
        researchThermal_ = nullptr;
    }
    airmassTree_ = std::make_unique<VntAirmassTree>(bounds_.south, bounds_.west, bounds_.north, bounds_.east, levels);
    for (const BtkRefPtr<VntThermal>& thermal : thermals)
        airmassTree_->root->insert(thermal.get());
    for (const BtkRefPtr<VntSink>& sink : sinks)
        airmassTree_->root->insert(sink.get());

    setUpWindLayers(situation);

    // Exponential-squared fog falls to 1 % at the visibility; no fog without a visibility.
    fogDensity = visibility > 0.0 ? std::sqrt(-std::log(0.01)) / visibility : 0.0;

    if (situation.research) {
        logDebug() << "Atmosphere research mode **";
        researchFixedAltitude = situation.fixedAltitude;
        researchAltitude = situation.researchSettings.fixed_altitude;
        if (!addResearchThermal(situation.researchSettings))
            return false;
    }
    return true;
}

// The fixed thermal of a research flight, lasting far beyond any flight; a file that cannot
// be read fails the set-up.
bool VntAtmosphere::addResearchThermal(const VntSituationResearch& research)
{
    if (!research.use_fixed_thermal)
        return true;
    logDebug() << "Adding a fixed thermal";
    BtkRefPtr<VntResearchThermal> thermal =
        new VntResearchThermal(this, research.thermal_latitude, research.thermal_longitude, 0.0,
                               float(research.thermal_height), float(research.thermal_radius),
                               float(research.thermal_max_lift), float(research.thermal_max_sink), 1000000.0f, 0.0f);
    // Until all reads succeed only the local reference holds the thermal, so a failed return
    // releases it before the list or the tree knows it.
    if (!research.thermal_data.empty() && !thermal->readThermalData(research.thermal_data))
        return false;
    if (!research.thermal_profile.empty()) {
        if (!thermal->readThermalProfile(research.thermal_profile) ||
            !thermal->readNoiseProfile(research.noise_profile))
            return false;
    } else {
        thermal->setDefaultProfiles();
    }
    thermals.push_back(thermal.get());
    airmassTree_->root->insert(thermal.get());
    researchThermal_ = thermal.get();
    return true;
}

void VntAtmosphere::update(double dt, double latitude, double longitude)
{
    // Each timer is set back to zero instead of reduced by its period, so time overshot is
    // dropped: a dt of three periods brings one refresh, not three.
    thermalAccumulator_ += float(dt);
    if (thermalAccumulator_ >= thermalPeriod) {
        thermalAccumulator_ = 0.0f;
        refreshThermals(latitude, longitude);
    }
    sinkAccumulator_ += dt;
    if (sinkAccumulator_ >= sinkPeriod) {
        sinkAccumulator_ = 0.0;
        refreshSinks(latitude, longitude);
    }
    waveAccumulator_ += float(dt);
    if (waveAccumulator_ >= wavePeriod) {
        waveAccumulator_ = 0.0f;
        refreshWaves(latitude, longitude);
    }
}

void VntAtmosphere::refreshWaves(double latitude, double longitude)
{
    BtkVec3d direction;
    double strength = 0.0;
    getLayerWind(1000.0, direction, strength);
    // In weak wind nothing below runs: no scan starts, no finished waves are handed over and no
    // old ones expire; those in the tree stay. When the wind returns, nearby cells are touched
    // before the expiry test, so only distant ones can go.
    if (strength < 8.0 || !airmassTree_)
        return;

    // The cells within 0.3 cell of the aircraft: one to four.
    const double now = Btk::currentTimeMs();
    const double latitudeMargin = 0.3 * VntWaveGen::cellLatSize(), longitudeMargin = 0.3 * VntWaveGen::cellLonSize();
    // Shifting by 90 and 180 keeps the sums positive over nearly the whole globe, where trunc then
    // rounds down. With a cell 1 degree high and latitude 47.1, 136.8 and 137.4 give rows 136 and
    // 137.
    const int32_t firstRow = int32_t(std::trunc((latitude - latitudeMargin + 90.0) / VntWaveGen::cellLatSize()));
    const int32_t lastRow = int32_t(std::trunc((latitude + latitudeMargin + 90.0) / VntWaveGen::cellLatSize()));
    const int32_t firstColumn = int32_t(std::trunc((longitude - longitudeMargin + 180.0) / VntWaveGen::cellLonSize()));
    const int32_t lastColumn = int32_t(std::trunc((longitude + longitudeMargin + 180.0) / VntWaveGen::cellLonSize()));
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column)
            getWaveGenerator(row, column)->touchTime = now;

    // A generator passes through three stages: scanning, finished but not handed over, and handed
    // over. One pass either hands its waves over or retires it, so even a cell left long ago gets
    // its waves inserted before a later pass removes them.
    for (auto it = waveGenerators.begin(); it != waveGenerators.end();) {
        VntWaveGen& generator = **it;
        if (!generator.isDone()) {
            ++it;
        } else if (!generator.handedOver) {
            logDebug() << " - got " << generator.waves().size() << " waves";
            for (const BtkRefPtr<VntWave>& wave : generator.waves()) {
                airmassTree_->root->insert(wave.get());
            }
            generator.handedOver = true;
            ++it;
        } else if (now - generator.touchTime > waveRetentionMs) {
            // The tree holds plain pointers: the waves leave it before the generator goes.
            logDebug() << " - deleting " << generator.waves().size() << " waves";
            for (const BtkRefPtr<VntWave>& wave : generator.waves())
                airmassTree_->root->remove(wave.get());
            // The scan is done but its thread may still be returning, so it is joined before the
            // reference held here goes.
            generator.join();
            it = waveGenerators.erase(it);
        } else {
            ++it;
        }
    }
}

// Finds the cell's generator or starts one, so a cell is scanned once while its generator is kept.
// The pointer is borrowed from waveGenerators and is good only while that entry stays.
VntWaveGen* VntAtmosphere::getWaveGenerator(int32_t row, int32_t column)
{
    for (const BtkRefPtr<VntWaveGen>& generator : waveGenerators)
        if (generator->row == row && generator->column == column)
            return generator.get();
    BtkRefPtr<VntWaveGen> generator = new VntWaveGen(this, row, column);
    waveGenerators.push_back(generator);
    BtkVec3d direction;
    double strength = 0.0;
    getLayerWind(1000.0, direction, strength);
    logDebug() << "Starting new wave generator (" << row << ", " << column << ")";
    // Set before start, since the scan may begin at once on another thread. Degrees from north:
    // direction (0, 1, 0) gives 90.
    generator->setHeading(std::atan2(direction.y, direction.x) / Vnt::degToRad);
    // Without a thread the scan runs here (a few ms), so the cell is not left waiting for
    // a generator that never ends.
    if (!generator->start()) {
        logWarning() << "Wave generator thread could not start; scanning cell (" << row << ", " << column
                     << ") at once";
        generator->run();
    }
    return generator.get();
}

// Scales the day by the sun's height: elevation now over elevation at clock noon, both for the
// middle of the terrain. At the equator on day 81, 9 h gives about 43.2 degrees and noon 88.2, a
// factor of 0.49. Noon by the clock is not quite the sun's highest point, so the factor can pass 1
// a little.
void VntAtmosphere::setTimeOfDay(double hours, int day)
{
    const double equationOfTime = 0.17 * std::sin(4.0 * M_PI * (day - 80) / 373.0) -
                                  0.129 * std::sin(2.0 * M_PI * (day - 8) / 355.0); // h
    const double declination = 0.4093 * std::sin(2.0 * M_PI * (day - 81) / 368.0);
    const double latitude = bounds_.meanLatitude() * Vnt::degToRad;
    // The cosine is -1 when clock time plus the equation of time is 12, which is where the sun
    // stands highest; the equation shifts that by less than 0.3 h.
    auto elevationAt = [&](double t) {
        return std::asin(std::sin(latitude) * std::sin(declination) -
                         std::cos(latitude) * std::cos(declination) * std::cos(M_PI * (t + equationOfTime) / 12.0));
    };
    const double elevation = elevationAt(hours), noon = elevationAt(12.0);
    std::fprintf(stderr, "solar_elev = %g, noon elev = %g\n", elevation, noon);
    timeOfDayFactor = elevation / noon;
    std::fprintf(stderr, "tod_scale = %g\n", timeOfDayFactor);
}

void VntAtmosphere::drawDebug(VntAtmospherePainter& painter, const BtkVec3d& eye, double playerLatitude,
                         double playerLongitude, double drawDistanceM)
{
    const double scale = Vnt::earthRadius * Vnt::degToRad;
    const double now = double(VntThermal::now());
    for (const BtkRefPtr<VntThermal>& thermal : thermals) {
        // Core points hold latitude in x and longitude in y. An empty core gets a point so far off
        // that no ordinary draw distance reaches it, and front() is not called on an empty list.
        const BtkVec3d first = thermal->core.empty() ? BtkVec3d(-9999.0, -9999.0, 0.0) : thermal->core.front();
        const double north = (first.x - playerLatitude) * scale;
        const double east = std::cos(playerLatitude * Vnt::degToRad) * (first.y - playerLongitude) * scale;
        const double distance = std::sqrt(north * north + east * east);
        // In double, so a thermal past its end gives a negative rest rather than a wrapped one and
        // is not drawn. The factor 50 makes dying thermals vanish from afar first: with 2000 ms
        // left one is drawn within 100 km, with 10 ms within 500 m.
        const double remainingMs = double(thermal->birth) + thermal->life - now;
        if (distance < drawDistanceM && distance < 50.0 * remainingMs)
            thermal->drawCore(eye, painter);
    }
    for (const BtkRefPtr<VntWaveGen>& generator : waveGenerators) {
        // A generator still scanning may be adding to its waves on its own thread, so they are not
        // read.
        if (!generator->isDone())
            continue;
        for (const BtkRefPtr<VntWave>& wave : generator->waves())
            wave->drawDebug(painter, eye);
    }
}

// Passes on the density initialize worked out from the visibility: 10000 gives 2.146 / 10000,
// about 0.000215, and a visibility of 0 gives 0.
void VntAtmosphere::applyFog(VntAtmospherePainter& painter) const
{
    painter.setFog(float(fogDensity));
}
