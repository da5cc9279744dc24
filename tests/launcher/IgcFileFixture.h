// Small IGC files written by the tests: an A record, pilot and glider headers, an I record
// with ENL at columns 36-38, an optional task declaration, and B records from a table.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace igcfile {

struct Fix
{
    int seconds;     // of the day; 86400 and more wrap to the next day
    double lat, lon; // degrees, north and east positive
    int pressure = 0; // m
    int enl = 0;
    int gnss = 0; // m
};

inline std::string latLon(double lat, double lon)
{
    auto part = [](double value, int degreeDigits, char plus, char minus) {
        const double magnitude = std::fabs(value);
        const int degrees = static_cast<int>(magnitude);
        const int thousandths = static_cast<int>(std::lround((magnitude - degrees) * 60000.0));
        char text[32];
        snprintf(text, sizeof text, "%0*d%05d%c", degreeDigits, degrees, thousandths, value < 0 ? minus : plus);
        return std::string(text);
    };
    return part(lat, 2, 'N', 'S') + part(lon, 3, 'E', 'W');
}

inline std::string fixLine(const Fix& f)
{
    const int t = f.seconds % 86400;
    char text[96];
    snprintf(text, sizeof text, "B%02d%02d%02d%sA%05d%05d%03d\n", t / 3600, t / 60 % 60, t % 60,
             latLon(f.lat, f.lon).c_str(), f.pressure, f.gnss, f.enl);
    return text;
}

struct Point
{
    double lat, lon;
    std::string name;
};

// C records: declaration line, take-off, start, the turn points, finish, landing.
inline std::string declaration(const std::vector<Point>& points)
{
    char first[64];
    snprintf(first, sizeof first, "C1706261200001706260001%02dTest task\n", static_cast<int>(points.size()) - 2);
    std::string text = first;
    text += "C" + latLon(0, 0) + "Takeoff\n";
    for (const Point& p : points)
        text += "C" + latLon(p.lat, p.lon) + p.name + "\n";
    text += "C" + latLon(0, 0) + "Landing\n";
    return text;
}

inline std::string file(const std::vector<Fix>& fixes, const std::string& task = std::string(),
                        const std::string& pilot = "Jo Bloggs", const std::string& cid = "JB")
{
    std::string text = "AXXX001\nHFDTE170626\nHFPLTPILOTINCHARGE:" + pilot +
                       "\nHFGTYGLIDERTYPE:Trainer\nHFGIDGLIDERID:D-1234\nHFCIDCOMPETITIONID:" + cid +
                       "\nI013638ENL\n" + task;
    for (const Fix& f : fixes)
        text += fixLine(f);
    return text;
}

// A point `metres` north of (lat, lon) on the 111195 m per degree sphere.
inline double north(double lat, double metres)
{
    return lat + metres / 111195.0;
}

// A foot-launched flight with a fix every 2 s: 10 min on the launch hill at 1500 m with
// the receiver's scatter, `flightSeconds` of glides at `speed` m/s (sinking 1.3 m/s)
// back and forth across (lat, lon) and climbs in thermals (circles of 30 m radius at the
// same speed, 1.8 m/s up), then 2 min walking away at 1.2 m/s and 8 min standing. Take-off
// at 10:00:00 + 600 s, landing `flightSeconds` later. The altitude goes into the GNSS
// field, and into the pressure field too when `pressure` is set.
inline std::vector<Fix> footLaunchedFlight(double lat, double lon, double speed, int flightSeconds, bool pressure)
{
    const double metresEast = 111195.0 * std::cos(lat * M_PI / 180.0);
    std::vector<Fix> fixes;
    double northM = 0, eastM = 0, altitude = 1500;
    auto add = [&](int t, double scatter) {
        // A repeatable scatter of about a metre, as a receiver at rest shows.
        const double n = scatter * std::sin(t * 1.7), e = scatter * std::cos(t * 2.3), z = scatter * std::sin(t * 0.9);
        Fix f{36000 + t, lat + (northM + n) / 111195.0, lon + (eastM + e) / metresEast};
        const int metres = static_cast<int>(std::lround(altitude + z));
        f.gnss = metres;
        f.pressure = pressure ? metres : 0;
        fixes.push_back(f);
    };
    int t = 0;
    for (; t < 600; t += 2)
        add(t, 1.5);
    const int landing = 600 + flightSeconds;
    double heading = M_PI / 2, circle = 0;
    for (; t < landing; t += 2) {
        const int inCycle = (t - 600) % 420; // 240 s of glide, 180 s in a thermal
        if (inCycle < 240) {
            if (inCycle == 0)
                heading = heading > M_PI ? M_PI / 2 : 3 * M_PI / 2; // turn back
            northM += 2 * speed * std::cos(heading);
            eastM += 2 * speed * std::sin(heading);
            altitude -= 2 * 1.3;
        } else {
            circle += 2 * speed / 30.0;
            northM += 2 * speed * std::cos(circle);
            eastM += 2 * speed * std::sin(circle);
            altitude += 2 * 1.8;
        }
        add(t, 0.0);
    }
    for (; t < landing + 120; t += 2) {
        eastM += 2 * 1.2;
        add(t, 1.0);
    }
    for (; t < landing + 600; t += 2)
        add(t, 1.5);
    return fixes;
}

} // namespace igcfile
