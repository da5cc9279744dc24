// The demo flight with the cockpit instruments in: the flight screen builds the demo
// glider's panel, hangs it in the cockpit, moves its needles every frame and draws the
// docked ones over the frame. Pictures of the cockpit 5 s apart are
// saved in the build tree.
#include "InstrumentFlightSupport.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGL.h"
#include "instruments/VntAirspeedInd.h"
#include "instruments/VntAltimeter.h"
#include "instruments/VntCommRadio.h"
#include "instruments/VntInstrumentDisplay.h"
#include "instruments/VntInstrumentPanel.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/DemoSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"


// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <gtest/gtest.h>


namespace {

constexpr int frameWidth = 640, frameHeight = 400;

double angleOf(VntInstrument* gauge, const char* needle)
{
    return angleAboutX(static_cast<GngTransform*>(gauge->findNode(needle, GngTypeId::Transform)));
}

} // namespace

TEST(FlightCockpitGL, TheDemoFlightsNeedlesMoveAndTheRenderDrawsTheDockedOnes)
{
    GlTestContext gl(frameWidth, frameHeight);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    DemoFlightSetting flightSetting(frameWidth, frameHeight);
    const VntSituation situation = demoGliderSituation();

    InstrumentFakeServices services;
    int64_t nowNs = 1000000000;
    {
        ClockedFlight flight(nullptr, &services);
        flight.simClock.setTimeSource([&] { return nowNs; });
        ASSERT_TRUE(startDemoFlight(flight, situation, frameWidth, frameHeight));
        VntAircraft* glider = flight.playerAircraft;
        ASSERT_NE(glider, nullptr);
        auto* panel = dynamic_cast<VntInstrumentPanel*>(glider->instrumentPanel.get());
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->instruments().size(), 13u); // the glass instruments last
        ASSERT_FALSE(panel->parents().empty()) << "the panel hangs in the cockpit";
        EXPECT_EQ(panel->parents()[0], glider->interiorVisual->panelRoot.get());

        auto frame = [&] {
            nowNs += int64_t(1e9 / 60);
            flight.wallMs += 1000.0 / 60;
            flight.step();
            flight.render();
        };
        // Looking down at the panel.
        flight.insideCamera.setOrientation(0.0, -35.0);
        flight.setPaused(false);
        for (int i = 0; i < 3; ++i)
            frame();
        const QImage start = gl.grabFrame();
        start.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/demo_flight_cockpit_0s.png"));
        VntInstrument* airspeed = panel->instruments()[0].get();
        VntInstrument* altimeter = panel->instruments()[2].get();
        const double speed0 = angleOf(airspeed, "needle"), height0 = angleOf(altimeter, "hundred needle");
        const double altitude0 = glider->altitude;
        for (int i = 0; i < 300; ++i)
            frame();
        const QImage later = gl.grabFrame();
        later.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/demo_flight_cockpit_5s.png"));
        EXPECT_NE(angleOf(airspeed, "needle"), 0.0) << "the airspeed needle follows the flight";
        EXPECT_GT(std::fabs(glider->altitude - altitude0), 2.0);
        EXPECT_GT(std::fabs(std::remainder(angleOf(altimeter, "hundred needle") - height0, 360.0)), 0.5);
        (void)speed0;
        int changed = 0;
        for (int y = frameHeight / 2; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
                changed += start.pixel(x, y) != later.pixel(x, y);
        EXPECT_GT(changed, 100);

        // The radio follows the flight screen's channel and writes its own back.
        VntCommRadio* radio = nullptr;
        for (const auto& instrument : panel->instruments())
            if (auto* found = dynamic_cast<VntCommRadio*>(instrument.get()))
                radio = found;
        ASSERT_NE(radio, nullptr);
        flight.commChannel = 403;
        frame();
        EXPECT_EQ(radio->frequencyText(), "128.075");
        radio->setFrequency(123.45);
        EXPECT_EQ(flight.commChannel, 218);

        // Docked: the airspeed indicator in the bottom-left corner of the next frame.
        const QRgb corner = later.pixel(40, frameHeight - 40);
        airspeed->mouseDoubleClick(0, 0, 1, nullptr);
        frame();
        const QImage docked = gl.grabFrame();
        docked.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/demo_flight_docked.png"));
        EXPECT_NE(docked.pixel(40, frameHeight - 40), corner);
        EXPECT_EQ(panel->windowWidth, frameWidth);
    }
}
