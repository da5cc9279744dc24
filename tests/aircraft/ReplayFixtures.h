// What the replay tests share: IGC files written by the test, fix tracks laid out in the
// local frame, and a terrain that steps from one elevation to another.
#pragma once

#include "aircraft/IGCLib.h"
#include "aircraft/VntPlaybackAircraft.h"
#include "base/VntTerrainSurface.h"
#include "support/TempDir.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// West of the step longitude one elevation, east of it another.
class SteppedTerrain : public VntTerrainSurface
{
public:
    SteppedTerrain(double westM, double eastM, double stepLongitude) : west(westM), east(eastM), step(stepLongitude) {}
    bool querySurface(double, double longitude, VntSurfaceQuery& query) override
    {
        query.elevation = longitude < step ? west : east;
        return true;
    }
    void calcNormal(VntSurfaceQuery& query) override { query.normalStale = false; }
    double west, east, step;
};

struct IgcFixSpec
{
    int secondOfDay;
    double lat, lon; // deg
    int altitude;    // m, GNSS
    char validity = 'A';
};

inline IgcFix igcFixOf(const IgcFixSpec& s)
{
    IgcFix fix;
    const int t = s.secondOfDay % 86400;
    fix.hour = uint8_t(t / 3600);
    fix.minute = uint8_t(t / 60 % 60);
    fix.second = uint8_t(t % 60);
    const IgcPoint p(s.lat, s.lon, "");
    fix.latDegrees = p.latDegrees;
    fix.latMinutes = p.latMinutes;
    fix.lonDegrees = p.lonDegrees;
    fix.lonMinutes = p.lonMinutes;
    fix.gnssAltitude = int16_t(s.altitude);
    fix.pressureAltitude = 0;
    fix.validity = s.validity;
    return fix;
}

// n fixes every interval seconds from 10:00 going east 0.001 degrees per fix.
inline std::vector<IgcFixSpec> eastwardFixes(int n, int interval, int altitude = 800)
{
    std::vector<IgcFixSpec> fixes;
    for (int i = 0; i < n; ++i)
        fixes.push_back({36000 + interval * i, 46.0, 8.0 + 0.001 * i, altitude});
    return fixes;
}

inline std::string writeIgc(const TempDir& dir, const std::vector<IgcFixSpec>& fixes, const std::string& frType = "LX",
                            const std::function<void(IGCLib&)>& edit = {})
{
    IGCLib igc;
    igc.date = {17, 6, 26};
    igc.pilot = "Jo Bloggs";
    igc.gliderType = "VT Trainer";
    igc.gliderId = "D-9999";
    igc.competitionId = "JB";
    igc.frType = frType;
    for (const IgcFixSpec& s : fixes)
        igc.fixes.push_back(igcFixOf(s));
    if (edit)
        edit(igc);
    const std::string path = dir.file("flight.igc");
    igc.writeFile(path);
    return path;
}

// A track given by position (deg, deg, m) as a function of time (s), sampled every
// interval seconds from t0 into raw fixes.
inline void sampleTrack(VntPlaybackAircraft& aircraft, double t0, double seconds, double interval,
                        const std::function<void(double t, double& lat, double& lon, double& alt)>& at)
{
    for (double t = 0.0; t <= seconds + 1e-9; t += interval) {
        double lat = 0, lon = 0, alt = 0;
        at(t, lat, lon, alt);
        aircraft.appendFix({float(t0 + t), float(lat), float(lon), float(alt)});
    }
}
