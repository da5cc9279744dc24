// Fakes behind the weather's seams: a settable simulation clock and planar terrain
// surfaces (flat, sloped or tilted) over a bounded area.
#pragma once

#include "base/BtkSimContext.h"
#include "base/VntTerrainSurface.h"
#include "weather/VntAirmass.h"

#include <cmath>

// Simulation clock, time scale and multiplayer flag a test sets; installed while it lives.
class TestSimContext : public BtkSimContext
{
public:
    TestSimContext() { BtkSimContext::install(this); }
    ~TestSimContext() override { BtkSimContext::install(nullptr); }

    BtkMutex& simulationLock() override { return lock; }
    double frameTime() const override { return 0.0; }
    double simulationTimeMs() const override { return clockMs; }
    double physicsTime() const override { return physicsS; }
    double timeScale() const override { return scale; }
    bool isMultiplayer() const override { return multiplayer; }

    BtkMutex lock;
    double clockMs = 0.0;
    double physicsS = 0.0; // s of physics stepped
    double scale = 1.0;
    bool multiplayer = false;
};

// A plane through (originLatitude, originLongitude, elevation) that rises by riseNorth and
// riseEast metres per metre; nothing is found outside its bounds.
class PlaneTerrain : public VntTerrainSurface
{
public:
    PlaneTerrain(double south, double west, double north, double east, double elevationM = 0.0,
                 double riseNorthPerM = 0.0, double riseEastPerM = 0.0)
        : elevation(elevationM), riseNorth(riseNorthPerM), riseEast(riseEastPerM)
    {
        area = {south, west, north, east};
        originLatitude = south;
        originLongitude = west;
    }

    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        ++queries;
        if (!area.contains(latitude, longitude)) {
            query.level = -1;
            return false;
        }
        const double scale = 6378000.0 * M_PI / 180.0;
        const double northM = (latitude - originLatitude) * scale;
        const double eastM = (longitude - originLongitude) * scale * std::cos(originLatitude * M_PI / 180.0);
        query.elevation = elevation + riseNorth * northM + riseEast * eastM;
        query.level = 0;
        query.normalStale = true;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override
    {
        query.localNormal = localNormal();
        query.normalStale = false;
    }
    VntTerrainBounds bounds() const override { return area; }
    bool tileMeanElevation(const VntSurfaceQuery&, float& meanM) override
    {
        meanM = float(tileMean);
        return hasTiles;
    }

    // Upward unit normal, north-east-down.
    BtkVec3d localNormal() const
    {
        const double length = std::sqrt(1.0 + riseNorth * riseNorth + riseEast * riseEast);
        return {-riseNorth / length, -riseEast / length, -1.0 / length};
    }

    VntTerrainBounds area;
    double originLatitude, originLongitude;
    double elevation, riseNorth, riseEast;
    bool hasTiles = true;
    double tileMean = 0.0; // m
    int queries = 0;
};

// An airmass item with the same vertical speed everywhere in its box.
class ConstantAirmass : public VntAirmass
{
public:
    ConstantAirmass(int32_t kindBits, double speedMs, double south, double west, double north, double east)
        : speed(speedMs)
    {
        kind = kindBits;
        extendBox(south, west);
        extendBox(north, east);
    }
    double verticalSpeed(double, double, double) override { return speed; }
    double turbulence(double, double, double) override { return 0.0; }
    double speed;
};
