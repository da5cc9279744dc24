/*
 * Flies the camera over a spherical earth from mouse drags. The mouse handlers set the turn rate,
 * pitch and throttle; update() then moves the position along the attitude left by the previous
 * frame, and only afterwards renews heading, bank, ground height, local frame and attitude.
 */
#include "sim/VntFreeFlightCamera.h"

#include "base/VntTerrainSurface.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double earthRadius = 6378000.0; // m
constexpr double radToDeg = 180.0 / M_PI;
} // namespace

void VntFreeFlightCamera::mousePress(int pressedButtons, double x, double y)
{
    pressX = x;
    lastY = y;
    buttons = pressedButtons;
}

void VntFreeFlightCamera::mouseDrag(double x, double y)
{
    if (buttons & 1) {
        // The turn rate follows the distance from the press point, so a mouse held a quarter
        // window to the right keeps turning at 45 degrees per second. Pitch follows each movement
        // and stops with it.
        turnRateCommand = (x - pressX) * 180.0;
        flightPitch += (y - lastY) * 180.0;
    } else if (buttons & 4) {
        throttle = std::clamp(throttle + (lastY - y), -1.0, 1.0);
    }
    lastY = y;
}

void VntFreeFlightCamera::mouseRelease(double, double)
{
    turnRateCommand = 0;
    buttons = 0;
}

void VntFreeFlightCamera::stop() { throttle = 0; }

void VntFreeFlightCamera::update(double realDt, VntTerrainSurface* terrain)
{
    const double h = altitude;
    const double full = throttle * 1000.0; // m/s at any height
    double byHeight = 0;
    if (h >= 0)
        byHeight = std::sqrt(h / (h + 2.0 * earthRadius)) * throttle * 0.1 * earthRadius;
    // The larger magnitude wins: at full throttle 10 m up, 1000 beats about 565 m/s, but at 1000 m
    // the height term gives about 5650.
    speed = (h < 0 || std::fabs(full) > std::fabs(byHeight)) ? full : byHeight;

    // The camera's forward axis in north-east-down is the attitude's first row.
    const double fN = attitude.at(0, 0), fE = attitude.at(0, 1), fD = attitude.at(0, 2);
    const double cosLatitude = std::cos(latitude / radToDeg);
    latitude += fN * speed / (earthRadius + h) * realDt * radToDeg;
    // Avoids dividing by zero at a pole.
    if (cosLatitude != 0.0)
        longitude += fE * speed / (cosLatitude * (earthRadius + h)) * realDt * radToDeg;
    altitude -= fD * speed * realDt;

    bank = turnRateCommand;
    flightHeading += turnRateCommand * realDt;
    // Clamped after the heading step, so maxBank limits the tilt and not the turn.
    bank = std::clamp(bank, -maxBank, maxBank);

    groundHeight = 0;
    if (terrain && terrain->querySurface(latitude, longitude, surfaceQuery))
        groundHeight = surfaceQuery.elevation;
    updateLocalFrame();
    updateAttitude();
}

void VntFreeFlightCamera::updateAttitude() { attitude = attitudeOf(flightHeading, flightPitch, bank); }
