// A competition variometer: a needle for the total-energy climb, or in speed-command mode
// a netto-weighted value, moved with limited acceleration and speed; and a 128 x 128
// screen refreshed about every 0.58 s with the altitude, the 30 s average climb and its
// trend, the MacCready setting and a speed-to-fly arrow. Without render-to-texture the
// needle works and the screen is left out.
#pragma once

#include "base/BtkRefPtr.h"
#include "base/VntRateLimiter.h"
#include "instruments/VntGlassPage.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntNeedleTable.h"

#include <string>
#include <vector>

class GngFont;
class VntDigitalScreen;

class VntCAI302 : public VntInstrument
{
public:
    // What one screen refresh shows.
    struct Readings
    {
        double averageClimb = 0; // m/s, 30 s
        double altitude = 0;     // m
        double macCready = 0;    // as the controls hold it
        double speedToFly = 0;   // km/h, for the MacCready setting and the air mass
        double speed = 0;        // km/h over ground
        bool imperial = false;
    };

    explicit VntCAI302(GngScene* scene);
    ~VntCAI302() override;

    // lower = -max_sink, upper = max_lift (display units); args and vals map display
    // values to needle degrees. False without the model or its "needle".
    bool initialize(const std::string& path, const float pos[3], double width, double height,
                    const std::vector<double>& args, const std::vector<double>& vals, double lower, double upper,
                    const float screenPos[3], double screenWidth, double screenHeight);

    void update(double dt, VntFlightContext* flight) override;

    // The needle's target in display units before the limits: in speed-command mode
    // 0.8 x the air mass's vertical speed + 0.2 x the total-energy climb.
    static double needleTarget(const VntAircraft& aircraft, bool imperial);
    static Readings readingsOf(const VntAircraft& aircraft, bool imperial);
    // The screen for the readings; the trend arrow compares with the previous average.
    static VntGlassPage screenPage(const Readings& readings, double previousAverage);

    static constexpr double refreshPeriod = 0.5763; // s

    VntDigitalScreen* screen() const { return screen_.get(); }
    int pagesDrawn() const { return pagesDrawn_; }

    VntNeedleTable table;
    double shownValue = 0.0; // display units, after the limiter
    double upperLimit = 0.0;
    double lowerLimit = 0.0;
    double previousAverage = 0.0; // as shown at the last refresh
    VntRateLimiter needleLimiter;

private:
    bool loadFonts();

    BtkRefPtr<GngTransform> needle_;
    BtkRefPtr<VntDigitalScreen> screen_;
    BtkRefPtr<GngFont> smallFont_, largeFont_;
    double elapsed_ = 1.0; // s since the last screen refresh
    int pagesDrawn_ = 0;
};
