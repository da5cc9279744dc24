// A sink area: a cylinder of descending air between a base and a top altitude whose strength
// across its radius follows the shared sink profile through its life. Sinks age by the
// wall-clock time of day scaled by the simulation's time speed-up.
#pragma once

#include "weather/VntAirmass.h"

// Aligned to cache lines, as the thermal: a query reads the whole of it.
class alignas(64) VntSink final : public VntAirmass
{
public:
    // Degrees, m above sea level, radius (m), strength (m/s, positive sinks), life (s).
    VntSink(double latitude, double longitude, double base, double top, float radius, float strength, float life);

    double verticalSpeed(double latitude, double longitude, double altitude) override;
    // From the base to the top.
    bool reachAltitudes(double south, double west, double north, double east, double& lowest,
                        double& highest) const override;
    double turbulence(double latitude, double longitude, double altitude) override;
    // A sink of positive strength that ages forwards only sinks (up to rounding).
    double highestLift() const override;

    // Whether every answer at the altitude, anywhere, is negative or +0 (or not a number)
    // at the present instant: then, where some item answers +0 at the point, this one
    // changes nothing that the strongest vertical air takes. False where that cannot tell.
    bool sinksOnlyAt(double altitude) const;

    // Wall-clock ms since birth at the time of day nowMs; a day that restarted at local
    // midnight since the birth is counted in.
    double ageMs(double nowMs) const;
    // Wall-clock ms since local midnight (Btk::timeOfDay, cheaply).
    static double timeOfDayMs();
    // Age as a fraction of the life at the current time of day (held through one air
    // query), speed-up included.
    double ageFraction() const;

    float strength;   // m/s
    double birth;     // ms since local midnight (wall clock) at creation
    float life;       // s
    float radius;     // m
    double latitude, longitude; // degrees, centre
    double base, top; // m

private:
    bool relativeRadius(double pointLatitude, double pointLongitude, double altitude, double& r, double& fades) const;
};
