/*
 * Fills the pages of the flight computer with text and keeps the state behind them. step() samples
 * the load factor, draw() adds text at fixed positions on a refresh, and the button handlers
 * change what the next draw() shows. The home page advances its flight timer inside draw(), from
 * the flight's clock. The scale page also writes into the linked variometer.
 */
#include "instruments/VntLNAVMod.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntFlightContext.h"
#include "instruments/VntGPSNav.h"
#include "instruments/VntGaugeUnits.h"
#include "instruments/VntLNAV.h"
#include "instruments/VntVariometer.h"
#include "navdata/VntTask.h"
#include "weather/VntAtmosphere.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr bool large = true, small = false;
constexpr double degToRad = 0.017453292519943295;

} // namespace

// The gap between 8 and 10 m/s keeps the timer from toggling: at 9 m/s a running timer runs on and
// a stopped one stays stopped. The value is a difference of clock readings, so irregular calls
// lose no time.
void VntLNAVHome::runTimer(double clock, double speed)
{
    if (timerRunning) {
        timer = clock - timerStart;
        if (speed < 8.0)
            timerRunning = false;
    } else if (speed > 10.0) {
        timer = 0.0;
        timerStart = clock;
        timerRunning = true;
    }
}

void VntLNAVHome::drawTimer(VntGlassPage& page, double elapsed, double clock, const double* taskTime)
{
    double t = 0;
    if (taskTime) {
        page.text(large, 20, 80, "Task time");
        t = *taskTime;
    } else {
        // The hold grows only while no task runs, so watching a task's time leaves the flight
        // timer alone. Past 3 s each refresh moves the start again, and a running timer then
        // counts from the last of them.
        holdTime += elapsed;
        if (holdTime > 3.0) {
            timer = 0.0;
            timerStart = clock;
            t = 0.0;
        } else {
            t = timer;
        }
        page.text(large, 30, 80, "Timer");
    }
    // Fractions are cut and hours wrap at 24: 3725.9 s shows as 01:02:05.
    const long seconds = long(t);
    page.textf(large, 20, 60, "%02ld:%02ld:%02ld", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

void VntLNAVHome::drawMain(VntGlassPage& page, const Readings& r)
{
    // Cut to whole metres before the conversion, so feet advance in steps of about three: 1000.9 m
    // becomes 1000 m, then 3280 ft.
    int altitude = int(r.altitude);
    if (r.imperial)
        altitude = int(altitude * VntGaugeUnits::feetPerMetre);
    page.textf(large, 50, 32, "%d", altitude);
    page.text(small, 30, 34, "Alt");
    if (r.hasNavigator)
        page.textf(large, 60, 60, "%.1f", r.distance);
    page.text(small, 30, 62, "Dist");
    double wind = 0; // along the navigator's bearing, positive behind
    if (r.hasWind && r.hasNavigator) {
        // Projects the air's velocity on the bearing: air moving east at 5 m/s is a tailwind of 5
        // at bearing 90 and a headwind of 5 at bearing 270.
        const double b = r.bearing * degToRad;
        // + 0.0: a negative zero would print as "TW -0.0 A".
        wind = VntGaugeUnits::speed(r.windNorth * std::cos(b) + r.windEast * std::sin(b), r.imperial) + 0.0;
    }
    if (wind >= 0)
        page.textf(large, 6, 6, "TW %.1f A", wind);
    else
        page.textf(large, 6, 6, "HW %.1f A", -wind);
    page.text(small, 30, 112, "Net");
    page.textf(large, 30, 90, "%.1f", VntGaugeUnits::climb(r.netto, r.imperial));
    page.text(small, 70, 112, "Avg");
    page.textf(large, 70, 90, "%.1f", VntGaugeUnits::climb(r.averageClimb, r.imperial));
}

void VntLNAVHome::draw(VntGlassPage& page, double elapsed, VntFlightContext* flight)
{
    VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft)
        return;
    const double clock = VntLNAV::clockSeconds(flight);
    runTimer(clock, aircraft->speed);
    if (showTimer) {
        const VntTask* task = VntGPSNav::runningTask(flight);
        drawTimer(page, elapsed, clock, task ? &task->elapsedTime : nullptr);
        return;
    }
    Readings r;
    r.altitude = aircraft->altitude;
    if (const VntGPSNav* navigator = lnav->gpsNav()) {
        r.hasNavigator = true;
        r.distance = navigator->distance;
        r.bearing = navigator->bearing;
    }
    if (flight->atmosphere) {
        const BtkVec3d air = flight->atmosphere->getWinds(*aircraft);
        r.hasWind = true;
        r.windNorth = air.x;
        r.windEast = air.y;
    }
    r.netto = aircraft->airmassVerticalSpeed;
    r.averageClimb = aircraft->varioAverage;
    r.imperial = VntGaugeUnits::imperial(flight);
    drawMain(page, r);
}

void VntLNAVHome::goPressed()
{
    showTimer = true;
    holdTime = 0.0;
}

void VntLNAVHome::goReleased()
{
    showTimer = false;
}

void VntLNAVVarioScale::draw(VntGlassPage& page, double, VntFlightContext*)
{
    if (scale > 0.5f)
        page.textf(large, 10, 20, "Scale: x%d", int(scale));
    else
        page.text(large, 10, 20, "Scale: x.5");
}

void VntLNAVVarioScale::upReleased()
{
    VntVariometer* vario = lnav->vario();
    if (!vario)
        return;
    // Doubling and halving from 1 is exact in a float, so these handlers give just 0.5, 1 and 2,
    // and draw() can print int(scale) for the upper two.
    scale = std::min(scale * 2.0f, 2.0f);
    vario->scaleDivisor = scale;
}

void VntLNAVVarioScale::downReleased()
{
    VntVariometer* vario = lnav->vario();
    if (!vario)
        return;
    scale = std::max(scale * 0.5f, 0.5f);
    vario->scaleDivisor = scale;
}

void VntLNAVGMeter::step(double, VntAircraft* aircraft)
{
    if (!aircraft)
        return;
    // The body z axis points down: a pull-up loads it negatively.
    samples[nextSample] = -aircraft->getLoadFactor().z;
    // The ring overwrites its oldest sample. The extremes follow the mean, not the raw sample: one
    // step of 11 g among nine of 1 g records 2.0.
    nextSample = (nextSample + 1) % 10;
    double sum = 0;
    for (double sample : samples)
        sum += sample;
    average = sum / 10.0;
    maximum = std::max(maximum, average);
    minimum = std::min(minimum, average);
}

void VntLNAVGMeter::draw(VntGlassPage& page, double, VntFlightContext*)
{
    page.textf(large, 30, 90, "%.1f", minimum);
    page.textf(large, 70, 90, "%.1f", maximum);
    page.textf(large, 70, 40, "%.1f", average);
    page.text(large, 10, 20, "G-Meter");
}

void VntLNAVGMeter::upReleased()
{
    // Back to 1 g, not to the present mean; the next step() lowers it again if the mean is below.
    minimum = 1.0;
}

void VntLNAVGMeter::downReleased()
{
    maximum = 1.0;
}
