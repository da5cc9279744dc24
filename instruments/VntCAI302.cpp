/*
 * Runs a needle and a screen at different rates from the same aircraft. update() moves the needle
 * through the limits, the rate limiter and the table, while the page is rebuilt only once
 * refreshPeriod has passed. readingsOf() collects the aircraft's values and screenPage() lays them
 * out without touching the instrument. update() then keeps the average just drawn, so that the
 * next page can show a trend.
 */
#include "instruments/VntCAI302.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngFont.h"
#include "flight/VntAircraftControls.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntGaugeUnits.h"

#include <algorithm>

VntCAI302::VntCAI302(GngScene* scene) : VntInstrument(scene)
{
    name_ = "CAI302";
    needleLimiter.a = 30.0;
    needleLimiter.vmax = 15.0;
    needleLimiter.p = 0.0;
}

VntCAI302::~VntCAI302() = default;

bool VntCAI302::initialize(const std::string& path, const float pos[3], double width, double height,
                           const std::vector<double>& args, const std::vector<double>& vals, double lower,
                           double upper, const float screenPos[3], double screenWidth, double screenHeight)
{
    if (!loadModel(path, pos, width, height))
        return false;
    if (VntDigitalScreen::available()) {
        const float paper[4] = {0.71f, 0.69f, 0.57f, 1.0f};
        screen_ = addScreen(screenPos, screenWidth, screenHeight, 128, 128, paper);
    }
    lowerLimit = lower;
    upperLimit = upper;
    table.set(args, vals, "VntCAI302");
    needle_ = static_cast<GngTransform*>(findNode("needle", GngTypeId::Transform));
    if (!needle_) {
        logError() << "VntCAI302 error: couldn't find needle!";
        return false;
    }
    return true;
}

double VntCAI302::needleTarget(const VntAircraft& aircraft, bool imperial)
{
    const bool speedCommand = aircraft.controls && aircraft.controls->speedCommandMode;
    // With the air mass rising at 2 m/s and vario at 1 m/s, speed-command mode gives 1.8 m/s
    // before conversion.
    const double climb = speedCommand ? 0.8 * aircraft.airmassVerticalSpeed + 0.2 * aircraft.vario : aircraft.vario;
    return VntGaugeUnits::climb(climb, imperial);
}

VntCAI302::Readings VntCAI302::readingsOf(const VntAircraft& aircraft, bool imperial)
{
    Readings r;
    r.averageClimb = aircraft.varioAverage;
    r.altitude = aircraft.altitude;
    r.macCready = aircraft.controls ? aircraft.controls->macCready : 0.0;
    r.speed = aircraft.speed * 3.6;
    // Without a polar there is no command: the arrows stay off.
    r.speedToFly = aircraft.config ? aircraft.getSpeedToFlyNetto() : r.speed;
    r.imperial = imperial;
    return r;
}

VntGlassPage VntCAI302::screenPage(const Readings& r, double previous)
{
    VntGlassPage page;
    page.text(false, 10, 45, "Avg");
    // In the needle's unit, so that the two agree with imperial units.
    const double average = VntGaugeUnits::climb(r.averageClimb, r.imperial);
    page.textf(true, 5, 20, "% 5.1f", average);
    // previous has to be in the same display unit as average. 1.2 after 1.3 draws the downward
    // triangle; a change within 0.01 draws none.
    if (average - previous > 0.01)
        page.triangle(35, 40, 50, 40, 42.5f, 47.5f);
    else if (average - previous < -0.01)
        page.triangle(35, 17, 42.5f, 9.5f, 50, 17);
    page.text(false, 15, 86, "A");
    page.text(false, 15, 76, "L");
    page.text(false, 15, 66, "t");
    // Feet are converted before the cut to an integer: 100.7 m shows as 330 ft.
    const int altitude = r.imperial ? int(r.altitude * VntGaugeUnits::feetPerMetre) : int(r.altitude);
    page.textf(true, 20, 80, "% 6d", altitude);
    page.text(false, 95, 80, r.imperial ? "ft" : "m");
    page.text(false, 85, 45, "Mc");
    page.textf(true, 55, 20, "% 5.1f", r.macCready);
    const double command = r.speedToFly - r.speed; // km/h
    // A negative command means flying too fast: 100 wanted at 120 gives -20 and the arrow at the
    // top of the page. Within 1 km/h either way no arrow is drawn.
    if (command < -1.0) {
        page.quad(59, 105, 69, 112.5f);
        page.triangle(54, 112.5f, 74, 112.5f, 64, 120.5f);
    } else if (command > 1.0) {
        page.quad(59, 10, 69, 17.5f);
        page.triangle(54, 10, 64, 2, 74, 10);
    }
    return page;
}

bool VntCAI302::loadFonts()
{
    const char* message = "VntGPSNav: couldn't open font ";
    return VntGlassPage::loadFont(smallFont_, Btk::dataDir + "/instruments/sserif.ttf", 12, GngFont::Texture,
                                  message) &&
           VntGlassPage::loadFont(largeFont_, Btk::dataDir + "/instruments/digital.ttf", 26, GngFont::Texture,
                                  message);
}

void VntCAI302::update(double dt, VntFlightContext* flight)
{
    const VntAircraft* aircraft = flight ? flight->viewAircraft : nullptr;
    if (!aircraft)
        return;
    const bool imperial = VntGaugeUnits::imperial(flight);
    // The target is limited before the rate limiter sees it, so the needle is not sent after a
    // value off the scale.
    const double target = VntGaugeUnits::clamp(needleTarget(*aircraft, imperial), lowerLimit, upperLimit);
    shownValue = needleLimiter.step(target, dt);
    if (table.ready())
        rotateNeedle(needle_.get(), table.lookup(shownValue));
    elapsed_ += dt;
    // elapsed_ starts at 1, above the period, so the first update can draw. When a font fails it
    // is not reset, and the next update tries again.
    if (elapsed_ < refreshPeriod || !loadFonts())
        return;
    // Reset before the screen is tried, so a refused beginDraw() waits a whole period. The surplus
    // is dropped: steps of 0.02 s refresh every 29 steps, or 0.58 s.
    elapsed_ = 0.0;
    if (!screen_ || !screen_->beginDraw())
        return;
    const Readings readings = readingsOf(*aircraft, imperial);
    screenPage(readings, previousAverage).draw(largeFont_.get(), smallFont_.get());
    // Stored only after the page is built, which still needs the old average.
    previousAverage = VntGaugeUnits::climb(readings.averageClimb, imperial);
    screen_->endDraw();
    ++pagesDrawn_;
}
