// Fakes behind the flight library's seams: an aircraft that records what its parts report,
// and flat and sloped terrain surfaces on the 6378000 m sphere.
#pragma once

#include "flight/VntAircraftBase.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntAirVelocity.h"
#include "base/VntTerrainSurface.h"

#include <cmath>
#include <string>
#include <vector>

class FakeAircraft : public VntAircraftBase
{
public:
    FakeAircraft() { controls = &ownControls; }

    BtkVec3d getLoadFactor() const override { return loadFactor; }
    void impact() override { ++impacts; }
    void structuralDamage(const std::string& partName, const std::string& nodeName) override
    {
        damage.push_back(partName + "/" + nodeName);
    }
    bool engineFuelFlow(double& kgPerSecond) const override
    {
        kgPerSecond = fuelFlow;
        return burnsFuel;
    }
    bool isSimulated() const override { return simulated; }
    void emitWaterSpray(int count, const BtkVec3d& from, const BtkVec3d& to, const BtkVec3d&) override
    {
        emissions.push_back({count, from, to});
    }

    struct Emission
    {
        int count;
        BtkVec3d from, to;
    };

    VntAircraftControls ownControls;
    BtkVec3d loadFactor{0.0, 0.0, -1.0};
    int impacts = 0;
    std::vector<std::string> damage;
    bool burnsFuel = false;
    double fuelFlow = 0.0; // kg/s
    bool simulated = true;
    std::vector<Emission> emissions;
};

// Unit vector up at a point of the sphere, earth-centred axes.
inline BtkVec3d radialUp(double latitudeDeg, double longitudeDeg)
{
    const double lat = latitudeDeg * M_PI / 180.0, lon = longitudeDeg * M_PI / 180.0;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Level ground at one elevation everywhere.
class FlatTerrain : public VntTerrainSurface
{
public:
    explicit FlatTerrain(double elevationM = 0.0) : elevation(elevationM) {}

    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        ++queries;
        query.elevation = elevation;
        query.level = 0;
        query.normalStale = true;
        lastLatitude = latitude;
        lastLongitude = longitude;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override
    {
        query.normal = radialUp(lastLatitude, lastLongitude);
        query.localNormal = {0.0, 0.0, -1.0};
        query.normalStale = false;
    }

    double elevation;
    int queries = 0;
    double lastLatitude = 0.0, lastLongitude = 0.0;
};

// A plane that rises towards the north by `slope` metres per metre from elevation 0 at the
// equator, near latitude 0 and longitude 0.
class SlopedTerrain : public VntTerrainSurface
{
public:
    explicit SlopedTerrain(double riseNorth) : slope(riseNorth) {}

    bool querySurface(double latitude, double longitude, VntSurfaceQuery& query) override
    {
        query.elevation = slope * latitude * M_PI / 180.0 * 6378000.0;
        query.level = 0;
        query.normalStale = true;
        lastLatitude = latitude;
        lastLongitude = longitude;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override
    {
        // north-east-down: up is -z, the ground rises to the north
        const double length = std::sqrt(1.0 + slope * slope);
        query.localNormal = {-slope / length, 0.0, -1.0 / length};
        VntAircraftState frame;
        frame.setFrames(lastLatitude, lastLongitude, 0.0, 0.0, 0.0, 0.0);
        query.normal = transformVector(frame.localToEarth, query.localNormal);
        query.normalStale = false;
    }

    double slope;
    double lastLatitude = 0.0, lastLongitude = 0.0;
};

// The same wind everywhere (m/s, north-east-down), installed for the lifetime of the object.
class UniformWind : public VntWindField
{
public:
    explicit UniformWind(const BtkVec3d& windNed) : wind(windNed) { Vnt::setStandInWindField(this); }
    ~UniformWind() override { Vnt::setStandInWindField(nullptr); }
    BtkVec3d getWinds(double, double, double, const VntSurfaceQuery&) override { return wind; }
    BtkVec3d wind;
};
