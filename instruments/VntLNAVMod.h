// The pages of the flight computer. VntLNAVMod is the abstract page: it samples the
// aircraft once per physics step, tells the refresh what it shows, and takes the go, up
// and down buttons. Home shows altitude, distance, wind component, netto and average
// climb, and while go is held the flight or task timer; the vario-scale page sets the
// linked variometer's divisor; the G-meter page keeps its own minimum and maximum.
#pragma once

#include "instruments/VntGlassPage.h"

class VntAircraft;
class VntFlightContext;
class VntLNAV;

class VntLNAVMod
{
public:
    explicit VntLNAVMod(VntLNAV* lnav) : lnav(lnav) {}
    virtual ~VntLNAVMod() = default;
    VntLNAVMod(const VntLNAVMod&) = delete;
    VntLNAVMod& operator=(const VntLNAVMod&) = delete;

    // Once per physics step (s) of the aircraft that owns the panel.
    virtual void step(double dt, VntAircraft* aircraft) {}
    // Adds what the page shows; elapsed is the time (s) since the last refresh.
    virtual void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) = 0;
    virtual void goPressed() {}
    virtual void upPressed() {}
    virtual void downPressed() {}
    virtual void goReleased() {}
    virtual void upReleased() {}
    virtual void downReleased() {}

protected:
    VntLNAV* lnav;
};

class VntLNAVHome : public VntLNAVMod
{
public:
    // What the main page shows (without the timer).
    struct Readings
    {
        double altitude = 0;          // m
        bool hasNavigator = false;
        double distance = 0;          // km, the navigator's
        double bearing = 0;           // deg, the navigator's
        bool hasWind = false;         // an atmosphere was there to ask
        double windNorth = 0, windEast = 0; // m/s, the air's velocity
        double netto = 0;             // m/s, the air mass's vertical speed
        double averageClimb = 0;      // m/s, 30 s
        bool imperial = false;
    };

    using VntLNAVMod::VntLNAVMod;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    void goPressed() override;
    void goReleased() override;

    // The flight timer at the clock (s) for the aircraft's speed (m/s): it starts above
    // 10 m/s and stops, keeping its value, below 8 m/s.
    void runTimer(double clock, double speed);
    // The timer lines while go is held: the running task's time, else the flight timer,
    // which holding go for more than 3 s restarts.
    void drawTimer(VntGlassPage& page, double elapsed, double clock, const double* taskTime);
    static void drawMain(VntGlassPage& page, const Readings& readings);

    double timer = 0;      // s
    double timerStart = 0; // s of the clock
    double holdTime = 0;   // s of refreshes with go held
    bool showTimer = false;
    bool timerRunning = false;
};

class VntLNAVVarioScale : public VntLNAVMod
{
public:
    using VntLNAVMod::VntLNAVMod;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    // x2 up to 2, x0.5 down to 0.5; only with a linked variometer, whose divisor follows.
    void upReleased() override;
    void downReleased() override;

    float scale = 1.0f;
};

class VntLNAVGMeter : public VntLNAVMod
{
public:
    using VntLNAVMod::VntLNAVMod;
    // Samples the load factor (g, positive up) into a ten-step mean.
    void step(double dt, VntAircraft* aircraft) override;
    void draw(VntGlassPage& page, double elapsed, VntFlightContext* flight) override;
    // Up resets the minimum, down the maximum.
    void upReleased() override;
    void downReleased() override;

    double minimum = 1.0, maximum = 1.0, average = 1.0; // g
    double samples[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int nextSample = 0;
};
