#include "weather/VntWaveGen.h"

#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "base/BtkSimContext.h"
#include "base/VntTerrainSurface.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double distanceM(double lat1, double lon1, double lat2, double lon2)
{
    double course, distance;
    greatCircleDistBearing(lat1 * Vnt::degToRad, lon1 * Vnt::degToRad, lat2 * Vnt::degToRad, lon2 * Vnt::degToRad,
                           course, distance);
    return distance;
}

} // namespace

VntWaveGen::VntWaveGen(VntAtmosphere* atmosphere_, int32_t row_, int32_t column_)
    : atmosphere(atmosphere_), row(row_), column(column_)
{
}

void VntWaveGen::run()
{
    findWaveSpots(lineSpacing, step, heading_);
    done_.store(true, std::memory_order_release);
}

bool VntWaveGen::inside(double latitude, double longitude) const
{
    return latitude > cellSouth() && latitude < cellNorth() && longitude > cellWest() && longitude < cellEast();
}

double VntWaveGen::sample(double latitude, double longitude, VntSurfaceQuery& query, float* tileElevation)
{
    VntTerrainSurface* terrain = atmosphere->terrain();
    bool loaded = false;
    double h;
    {
        // The main thread holds the lock through its whole step and render, so each query
        // falls between frames. Waiting by polling lets a generator end while the thread
        // that releases the atmosphere holds the lock and waits for it.
        BtkMutex& simulationLock = BtkSimContext::current().simulationLock();
        while (!simulationLock.tryLock()) {
            if (stopping())
                return std::numeric_limits<double>::max();
            BtkThread::usleep(200);
        }
        struct Unlock
        {
            BtkMutex& mutex;
            ~Unlock() { mutex.unlock(); }
        } unlock{simulationLock};
        const int64_t before = terrain->memorySize();
        query.maximumError = 10.0f;
        h = terrain->getElevationExact(latitude, longitude, query);
        if (tileElevation) {
            float mean = 0.0f;
            *tileElevation = terrain->tileMeanElevation(query, mean) ? mean : 0.0f;
        }
        loaded = terrain->memorySize() > before;
    }
    if (loaded)
        BtkThread::yield(); // let the main thread have the frame the load took from it
    return h;
}

void VntWaveGen::findWaveSpots(double spacing, double stepM, double heading)
{
    logDebug() << "findWaveSpots(), hdg = " << heading;
    while (heading < 0.0)
        heading += 360.0;
    while (heading > 360.0)
        heading -= 360.0;

    waves_.clear();
    VntSurfaceQuery query, nearQuery;
    query.maximumError = nearQuery.maximumError = 10.0f;
    const double south = cellSouth(), west = cellWest(), north = cellNorth(), east = cellEast();
    const double h = heading * Vnt::degToRad;

    // Start points along an edge the wind enters by, `spacing` m apart across the wind.
    auto alongLatitude = [&](double edgeLatitude) {
        const double gap = Vnt::degPerM / std::cos(edgeLatitude * Vnt::degToRad) * std::fabs(spacing / std::cos(h));
        int32_t index = 0;
        for (double lon = west; lon < east && !stopping(); lon += gap)
            scanLine(edgeLatitude, lon, heading, spacing, stepM, index++, query, nearQuery);
    };
    auto alongLongitude = [&](double edgeLongitude) {
        const double gap = Vnt::degPerM * std::fabs(spacing / std::sin(h));
        int32_t index = 0;
        for (double lat = south; lat < north && !stopping(); lat += gap)
            scanLine(lat, edgeLongitude, heading, spacing, stepM, index++, query, nearQuery);
    };
    if ((heading >= 0.0 && heading < 90.0) || (heading > 270.0 && heading <= 360.0)) {
        logDebug() << "findWaveSpots(), SOUTH";
        alongLatitude(south);
    }
    if (heading > 0.0 && heading < 180.0) {
        logDebug() << "findWaveSpots(), WEST";
        alongLongitude(west);
    }
    if (heading > 90.0 && heading < 270.0) {
        logDebug() << "findWaveSpots(), NORTH";
        alongLatitude(north);
    }
    if (heading > 180.0 && heading < 360.0) {
        logDebug() << "findWaveSpots(), EAST";
        alongLongitude(east);
    }
    logDebug() << "findWaveSpots() done!";
}

void VntWaveGen::scanLine(double latitude, double longitude, double heading, double spacing, double stepM,
                          int32_t lineIndex, VntSurfaceQuery& query, VntSurfaceQuery& nearQuery)
{
    const double hysteresis = stepM * 0.01; // m
    bool climbing = true;
    double previous = -999999.0, valley = -999999.0;
    double previousLatitude = latitude, previousLongitude = longitude;
    double earlierLatitude = latitude, earlierLongitude = longitude; // the sample before the previous
    int samples = 0;
    Crest crest, lastWave;
    bool hasWave = false;

    while (!stopping()) {
        float tileElevation = 0.0f;
        const double h = sample(latitude, longitude, query, &tileElevation);
        if (climbing) {
            if (h < previous - hysteresis) {
                // The peak may lie in either of the last two steps: the previous sample can
                // already be past it and still higher than this one. Refining the last step
                // alone would put the crest up to a step off and tens of metres low.
                crest = {latitude, longitude, h, tileElevation};
                if (samples >= 2)
                    refineCrest(earlierLatitude, earlierLongitude, 2.0 * stepM, crest, nearQuery);
                else
                    refineCrest(previousLatitude, previousLongitude, stepM, crest, nearQuery);
                climbing = false;
            }
        } else if (h > previous + hysteresis) { // the ground rises again: the lee slope ended
            const double relief = crest.height - valley;
            if (crest.height - h > minimumDrop) {
                if (VntWave* wave = makeWave(crest, relief, hasWave ? &lastWave : nullptr, latitude, longitude,
                                             heading, spacing, lineIndex, nearQuery)) {
                    waves_.push_back(wave);
                    lastWave = crest;
                    hasWave = true;
                }
            }
            valley = h;
            climbing = true;
        }
        previous = h;
        earlierLatitude = previousLatitude;
        earlierLongitude = previousLongitude;
        previousLatitude = latitude;
        previousLongitude = longitude;
        ++samples;
        destinationPoint(previousLatitude, previousLongitude, heading, stepM, latitude, longitude);
        if (!inside(latitude, longitude))
            break;
    }
}

void VntWaveGen::refineCrest(double fromLatitude, double fromLongitude, double distanceM, Crest& crest,
                             VntSurfaceQuery& nearQuery)
{
    const int n = int(distanceM / 20.0);
    const double toLatitude = crest.latitude, toLongitude = crest.longitude;
    for (int k = 0; k <= n && !stopping(); ++k) {
        const double t = n > 0 ? double(k) / n : 0.0;
        const double lat = fromLatitude + (toLatitude - fromLatitude) * t;
        const double lon = fromLongitude + (toLongitude - fromLongitude) * t;
        float tileElevation = 0.0f;
        const double h = sample(lat, lon, nearQuery, &tileElevation);
        if (h > crest.height)
            crest = {lat, lon, h, tileElevation};
    }
}

VntWave* VntWaveGen::makeWave(const Crest& crest, double relief, const Crest* previous, double endLatitude,
                              double endLongitude, double heading, double spacing, int32_t lineIndex,
                              VntSurfaceQuery& nearQuery)
{
    BtkVec3d direction;
    double strength = 0.0;
    atmosphere->getLayerWind(crest.height, direction, strength);
    const double threshold = atmosphere->thermalCeiling + 0.3 * crest.tileElevation;
    const double wavelength = (0.6 * strength - 3.0) * 1000.0;
    const double distance = previous
                                ? distanceM(previous->latitude, previous->longitude, crest.latitude, crest.longitude)
                                : 2.0 * wavelength;
    if (!(crest.height > threshold && strength > 8.0 && (relief > 100.0 || distance > wavelength)))
        return nullptr;

    // The drop half a wavelength downwind, scaled down when the lee valley ends sooner.
    double leeLatitude, leeLongitude;
    destinationPoint(crest.latitude, crest.longitude, heading, wavelength / 2.0, leeLatitude, leeLongitude);
    double drop = crest.height - sample(leeLatitude, leeLongitude, nearQuery);
    const double valleyDistance = distanceM(crest.latitude, crest.longitude, endLatitude, endLongitude);
    if (valleyDistance < wavelength / 2.0)
        drop *= valleyDistance / (wavelength / 2.0);
    const double amplitude = std::min({wavelength / 2.0, crest.height - threshold, drop});
    // Ground at or above the crest half a wavelength on, or no terrain there: no wave
    // rather than an inverted one.
    if (!(amplitude > 0.0))
        return nullptr;

    logDebug() << "New wave: wind = " << strength << ", wavelength = " << wavelength << ", amplitude = " << amplitude
               << ", h = " << crest.height;
    VntWave* wave = new VntWave(atmosphere, crest.latitude, crest.longitude, crest.height, 10000.0, heading,
                                wavelength, amplitude, 3.0, spacing, lineIndex);
    // Here, not at hand-over: the streamlines cost thousands of solves the frame need not wait for.
    wave->buildDebugLines();
    return wave;
}
