// The label's cycle of alternating lines, its fading and its texts.
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftLabel.h"
#include "navdata/VntOptions.h"

#include <gtest/gtest.h>

// nextPage() moves on to the next enabled line and wraps round at the end. With altitude as the
// sole choice it goes from page 0 past the disabled page 1 to page 2; the next call passes 3, 4, 0
// and 1 and ends on 2 again.
TEST(AircraftLabel, OnlyAltitudeEnabledMovesToItAndStays)
{
    VntOptions options;
    options.l_ac_3d = options.l_reg_3d = options.l_speed_3d = options.l_hdg_3d = false;
    options.l_alt_3d = true;
    VntAircraftLabel label(nullptr, nullptr);
    label.applyOptions(options);
    EXPECT_EQ(label.page, 0);
    label.nextPage();
    EXPECT_EQ(label.page, 2);
    label.nextPage();
    EXPECT_EQ(label.page, 2);

    options.l_alt_3d = false; // none enabled: the page stays
    label.applyOptions(options);
    // Page 0 is disabled as well, so staying on it shows that the search ends after a full round
    // instead of looping for ever or settling on some other line.
    label.page = 0;
    label.nextPage();
    EXPECT_EQ(label.page, 0);
}

TEST(AircraftLabel, TitleIsThePilotsLastNameWithTheCompetitionId)
{
    struct Case
    {
        const char* pilot;
        const char* comp;
        const char* title;
    };
    // The last word counts after trailing blanks are dropped, so "Anna Berger " still gives
    // Berger, and a name of blanks alone is treated as missing.
    for (const Case& c : {Case{"Anna Maria Berger", "", "Berger"}, Case{"", "", "Unknown"},
                          Case{"  ", "", "Unknown"}, Case{"Anna Berger ", "AB", "Berger (AB)"}}) {
        VntAircraft aircraft("label");
        aircraft.pilotName = c.pilot;
        aircraft.competitionId = c.comp;
        VntAircraftLabel label(nullptr, nullptr);
        label.updateText(&aircraft);
        EXPECT_EQ(label.text, c.title) << '"' << c.pilot << '"';
    }
}

TEST(AircraftLabel, ClimbAndAlternatingLinesReadInTheUnits)
{
    struct Case
    {
        bool imperial;
        double climb;
        int page;
        const char* climbText;
        const char* pageText;
    };
    // Climb is held within 9.9 either way and is in knots with imperial units: 2.0 m/s is 3.89
    // kts, hence +3.9. Altitude is cut, not rounded: 1234.9 m reads 1234, and its 4051.5 ft read
    // 4051. A slight sink keeps its minus sign, so -0.04 reads -0.0.
    const Case cases[] = {
        {false, 12.3, 2, "+9.9", "1234 m"},   {false, -0.04, 3, "-0.0", "97 km/h"},
        {true, 2.0, 2, "+3.9", "4051 ft"},    {true, -30.0, 3, "-9.9", "52 kts"},
        {false, 0.0, 4, "+0.0", "HDG: 90"},   {false, 0.0, 0, "+0.0", "VT Trainer"},
        {false, 0.0, 1, "+0.0", "D-VTTR"},
    };
    for (const Case& c : cases) {
        VntAircraft aircraft("label");
        aircraft.aircraftType = "VT Trainer";
        aircraft.registration = "D-VTTR";
        aircraft.varioAverage = c.climb;
        aircraft.altitude = 1234.9;
        aircraft.indicatedAirspeed = 27.0;
        aircraft.heading = M_PI / 2;
        VntOptions options;
        options.units = c.imperial ? 1 : 0;
        VntAircraftLabel label(nullptr, nullptr);
        label.applyOptions(options);
        label.page = c.page;
        label.updateText(&aircraft);
        EXPECT_EQ(label.climbText, c.climbText) << c.climb;
        EXPECT_EQ(label.pageText, c.pageText) << c.page;
    }
}

TEST(AircraftLabel, FadedCycleShowsFadesOutSwitchesFadesInInThreeSeconds)
{
    VntAircraft aircraft("label");
    VntAircraftLabel label(nullptr, nullptr); // switch time 2 s, fading on
    const double dt = 0.25; // exact in binary
    double t = 0.0, switchedAt = -1.0, endedAt = -1.0;
    double fadeAt2p25 = -1.0, fadeAt2p75 = -1.0;
    // The cap of 20 steps, 5 s, makes a cycle that does not come round fail the checks below
    // instead of hanging the test.
    for (int i = 0; i < 20 && endedAt < 0.0; ++i) {
        label.update(dt, &aircraft);
        t += dt;
        // Sampled after each step: at 2.5 s, with the fade-out just over, the old line is still
        // set, so the change is first seen at 2.75 s.
        if (switchedAt < 0.0 && label.page != 0)
            switchedAt = t;
        if (std::fabs(t - 2.25) < 1e-9)
            fadeAt2p25 = label.fade;
        if (std::fabs(t - 2.75) < 1e-9)
            fadeAt2p75 = label.fade;
        if (label.elapsed == 0.0)
            endedAt = t;
        if (t < 2.0 - 1e-9) {
            EXPECT_EQ(label.fade, 1.0);
        }
    }
    EXPECT_NEAR(switchedAt, 2.75, 1e-9);
    EXPECT_NEAR(fadeAt2p25, 0.5, 1e-6);
    EXPECT_NEAR(fadeAt2p75, 0.5, 1e-6);
    EXPECT_NEAR(endedAt, 3.0, 1e-6);
    EXPECT_EQ(label.page, 2); // registration is off by default
    EXPECT_FALSE(label.switched);
}

TEST(AircraftLabel, WithoutFadingTheLineSwitchesEverySwitchTime)
{
    VntOptions options;
    options.fade_labels = false;
    options.l_switch_time = 1.0;
    VntAircraft aircraft("label");
    VntAircraftLabel label(nullptr, nullptr);
    label.applyOptions(options);
    // A step as long as the switch time changes the line at once and restarts the clock at 0. Page
    // 1 is skipped because registration is off by default.
    for (int expected : {2, 3, 4, 0}) {
        label.update(1.0, &aircraft);
        EXPECT_EQ(label.page, expected);
        EXPECT_EQ(label.elapsed, 0.0);
    }
}
