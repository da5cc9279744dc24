// The worker thread that finds the lee waves of one wave cell (0.125 degrees of latitude by
// 0.1875 of longitude): it walks the cell's terrain downwind in parallel scan lines from the
// edges the wind enters by, finds ridge crests with a steep enough lee and creates one
// VntWave behind each. The atmosphere starts one per cell near the aircraft and takes its
// waves once it is done.
//
// Threads: run() reads the terrain only under the global simulation lock, one query at a
// time, and yields after a query that loaded tiles. It appends every wave before it sets
// done (release); the main thread reads the waves only after it has seen done (acquire).
#pragma once

#include "base/BtkRefPtr.h"
#include "base/BtkThread.h"
#include "weather/VntWave.h"

#include <atomic>
#include <cstdint>
#include <vector>

class VntAtmosphere;
struct VntSurfaceQuery;

class VntWaveGen : public BtkThread
{
public:
    VntWaveGen(VntAtmosphere* atmosphere, int32_t row, int32_t column);

    static double cellLatSize() { return 0.125; }  // degrees
    static double cellLonSize() { return 0.1875; } // degrees

    // Downwind direction (degrees) of the wind at 1000 m; set once before start().
    void setHeading(double degrees) { heading_ = degrees; }
    double heading() const { return heading_; }

    // findWaveSpots with the generator's spacing and step, then done.
    void run() override;
    // Replaces the waves by those of this cell: scan lines `spacing` m apart across the
    // wind, sampled every `step` m, downwind `heading` (degrees).
    void findWaveSpots(double spacing, double step, double heading);

    // Asks a running scan to end early (the atmosphere is going); the generator still
    // becomes done, with the waves found so far.
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Only once isDone() (or from the generator's own thread).
    const std::vector<BtkRefPtr<VntWave>>& waves() const { return waves_; }

    double cellSouth() const { return row * cellLatSize() - 90.0; }
    double cellWest() const { return column * cellLonSize() - 180.0; }
    double cellNorth() const { return cellSouth() + cellLatSize(); }
    double cellEast() const { return cellWest() + cellLonSize(); }

    VntAtmosphere* atmosphere; // not owned; the owner
    const int32_t row, column;
    double minimumDrop = 300.0; // m the terrain must fall behind a crest
    double lineSpacing = 1000.0; // m
    double step = 400.0;         // m
    // Main thread only.
    bool handedOver = false;
    double touchTime = 0.0; // wall-clock ms of the last refresh that found the cell near the aircraft

private:
    struct Crest
    {
        double latitude = 0.0, longitude = 0.0; // degrees
        double height = 0.0;                     // m
        float tileElevation = 0.0f;              // m, mean of its tile, 0 without one
    };

    // One scan line from a start point on an edge; `query` serves the line's samples,
    // `nearQuery` the refinement around a crest and the lee sample.
    void scanLine(double latitude, double longitude, double heading, double spacing, double step, int32_t lineIndex,
                  VntSurfaceQuery& query, VntSurfaceQuery& nearQuery);
    // The highest point at 20 m spacing over distanceM from a sample up to the crest sample.
    void refineCrest(double fromLatitude, double fromLongitude, double distanceM, Crest& crest,
                     VntSurfaceQuery& nearQuery);
    // The wave behind a crest that passes the wind, height and relief tests, or null. The
    // lee slope ended at (endLatitude, endLongitude); previous is the line's previous
    // wave, if any.
    VntWave* makeWave(const Crest& crest, double relief, const Crest* previous, double endLatitude,
                      double endLongitude, double heading, double spacing, int32_t lineIndex,
                      VntSurfaceQuery& nearQuery);
    // Ground elevation (m) under the global simulation lock; the largest double outside the
    // terrain. Yields afterwards when the query loaded terrain.
    double sample(double latitude, double longitude, VntSurfaceQuery& query, float* tileElevation = nullptr);
    bool inside(double latitude, double longitude) const;
    bool stopping() const { return stop_.load(std::memory_order_relaxed); }

    double heading_ = 0.0;
    std::vector<BtkRefPtr<VntWave>> waves_;
    std::atomic<bool> done_{false};
    std::atomic<bool> stop_{false};
};
