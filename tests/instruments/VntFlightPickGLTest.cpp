// The flight screen's pick over the demo glider's cockpit under Mesa: a click on a gauge of
// the panel reaches that instrument through the 3D pick, a docked instrument is found by
// the overlay first, and a point the overlay does not cover still reaches the cockpit.
#include "InstrumentFlightSupport.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGL.h"
#include "instruments/VntAirspeedInd.h"
#include "instruments/VntAltimeter.h"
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

#include <map>
#include <type_traits>

namespace {

constexpr int frameWidth = 640, frameHeight = 400;

struct Point
{
    int x, y;
};

} // namespace

TEST(FlightPickGL, ClicksReachTheInstrumentUnderTheCursor)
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
        auto* panel = dynamic_cast<VntInstrumentPanel*>(flight.playerAircraft->instrumentPanel.get());
        ASSERT_NE(panel, nullptr);
        auto frame = [&] {
            nowNs += int64_t(1e9 / 60);
            flight.wallMs += 1000.0 / 60;
            flight.step();
            flight.render();
        };
        flight.insideCamera.setOrientation(0.0, -35.0); // looking down at the panel
        frame();
        frame();
        gl.saveFrame(std::string(VT_BINARY_DIR) + "/demo_flight_pick.png");

        // Which instrument the pick finds over a grid of the frame.
        std::map<GngNode*, std::vector<Point>> hits;
        for (int y = 10; y < frameHeight; y += 20)
            for (int x = 10; x < frameWidth; x += 20) {
                BtkRefPtr<GngNode> instrument, hit;
                if (flight.pick(x, y, instrument, hit))
                    hits[instrument.get()].push_back({x, y});
            }
        // The middle grid point of each instrument, away from its edge.
        std::map<GngNode*, Point> found;
        for (const auto& entry : hits)
            found[entry.first] = entry.second[entry.second.size() / 2];
        ASSERT_GE(found.size(), 3u) << "the panel's gauges are under the view";
        for (const auto& entry : found) {
            bool listed = false;
            for (const auto& gauge : panel->instruments())
                listed = listed || gauge.get() == entry.first;
            EXPECT_TRUE(listed);
        }

        // A drag across the altimeter sets it, through press, drag and release.
        auto firstOf = [&](auto* kind) -> VntInstrument* {
            using Kind = std::remove_pointer_t<decltype(kind)>;
            for (const auto& gauge : panel->instruments())
                if (dynamic_cast<Kind*>(gauge.get()))
                    return gauge.get();
            return nullptr;
        };
        VntInstrument* altimeter = firstOf(static_cast<VntAltimeter*>(nullptr));
        ASSERT_NE(altimeter, nullptr);
        ASSERT_TRUE(found.count(altimeter)) << "the altimeter is on the grid";
        const Point at = found[altimeter];
        const double setting = static_cast<VntAltimeter*>(altimeter)->settingOffset;
        flight.mousePress(at.x, at.y, 1);
        EXPECT_EQ(flight.pickedInstrument.get(), altimeter);
        flight.mouseDrag(at.x - 2, at.y);
        flight.mouseRelease(at.x - 2, at.y, 1);
        EXPECT_NE(static_cast<VntAltimeter*>(altimeter)->settingOffset, setting);

        // Docked, the airspeed indicator sits in the bottom-left corner: the overlay finds it
        // there, before any cockpit gauge behind it.
        VntInstrument* airspeed = firstOf(static_cast<VntAirspeedInd*>(nullptr));
        ASSERT_NE(airspeed, nullptr);
        const Point corner{40, frameHeight - 40};
        BtkRefPtr<GngNode> before, beforeHit;
        const bool cockpitThere = flight.pick(corner.x, corner.y, before, beforeHit);
        EXPECT_TRUE(!cockpitThere || before.get() != airspeed) << "the corner is not the airspeed's in the cockpit";
        airspeed->mouseDoubleClick(0, 0, 1, nullptr);
        frame();
        gl.saveFrame(std::string(VT_BINARY_DIR) + "/demo_flight_pick_docked.png");
        BtkRefPtr<GngNode> instrument, hit;
        ASSERT_TRUE(flight.pick(corner.x, corner.y, instrument, hit));
        EXPECT_EQ(instrument.get(), airspeed);
        // Where the overlay has nothing, the cockpit's gauge is still found.
        frame();
        BtkRefPtr<GngNode> again, againHit;
        ASSERT_TRUE(flight.pick(at.x, at.y, again, againHit));
        EXPECT_EQ(again.get(), altimeter);
    }
}
