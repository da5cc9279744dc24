// The view cameras over the demo scenery under Mesa: a picture of each outside view of
// the demo flight, the overview's display switches and the fog switch.
#include "DemoFlightFixture.h"
#include "FlightModuleFakes.h"

#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "base/BtkApplicationPaths.h"
#include "engine/GngGL.h"
#include "engine/GngLensFlare.h"
#include "engine/GngScene.h"
#include "engine/GngState.h"
#include "engine/GngTransform.h"
#include "navdata/VntOptions.h"
#include "navdata/VntSituation.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "sim/VntTaskMarksNode.h"
#include "support/GlTestContext.h"
#include "support/TempDir.h"
#include "terrain/VntSun.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntCloudGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace demo_flight;
// Degrees in one radian, 180 / pi. The aircraft's heading is in radians, and the spot camera below
// is given its angle in degrees.
constexpr double radToDeg = 57.29577951308232;

// Adds two tools to the demo flight: a frame of chosen length and a measure that tells a real
// picture from a blank one.
class FlightViews : public DemoFlightFixture<>
{
protected:
    // One frame of dt seconds: the step (which gives the chase camera its poses), the render.
    bool frame(double dt = 1.0 / 30.0)
    {
        // The clock moves before the step, so that the step sees the new time. The default 1/30 s
        // is cut to 33333333 ns.
        nowNs += int64_t(dt * 1e9);
        flight->step();
        flight->render();
        // Reading the GL error also clears the flag it returns, so checking after each frame ties
        // an error to the frame that raised it.
        return glGetError() == GL_NO_ERROR;
    }
    // Spread of brightness over the picture: a flat picture shows nothing.
    static double contrast(const QImage& image)
    {
        // One pass gives the standard deviation as the root of the mean square minus the squared
        // mean. Half the samples at 0 and half at 20 give a mean of 10, a mean square of 200 and a
        // contrast of sqrt(200 - 100) = 10.
        double sum = 0, squares = 0;
        int n = 0;
        // Steps of two in both directions read about a quarter of the pixels, enough for a measure
        // of spread.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                const double v = (c.red() + c.green() + c.blue()) / 3.0;
                sum += v;
                squares += v * v;
                ++n;
            }
        const double mean = sum / n;
        // On a flat picture rounding can make the difference slightly negative; the lower limit of
        // 0 keeps the square root from giving NaN.
        return std::sqrt(std::max(0.0, squares / n - mean * mean));
    }
};

TEST_F(FlightViews, EachOutsideViewOfTheDemoFlight)
{
    ASSERT_TRUE(start());
    flight->setPaused(false);
    VntAircraft* glider = flight->playerAircraft;
    ASSERT_NE(glider, nullptr);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(frame());
    // Taken once, before the views: the spot camera is turned relative to this track, even if the
    // glider turns during later frames.
    const double track = glider->heading * radToDeg;
    struct View
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Only the spot
        // view uses the track.
        void (*select)(VntFlightModule&, double track);
        // Frames to run before the picture is taken. Flyby and chase get 40 and 45, that is 1.3 s
        // and 1.5 s of flight, while the others need at most 8.
        int frames;
    };
    const View views[] = {
        {"spot", [](VntFlightModule& f, double t) { f.setSpotView(); f.spotCamera.setOrientation(t + 150, -10); }, 5},
        {"fixed", [](VntFlightModule& f, double) { f.setFixedView(); f.fixedCamera.setOrientation(-150, -15); }, 5},
        {"flyby", [](VntFlightModule& f, double) { f.setFlybyView(); }, 40},
        {"chase", [](VntFlightModule& f, double) { f.setChaseView(); f.chaseCamera.distance = 15; f.chaseCamera.applyDistance(); }, 45},
        // Backing away from the glider at about 50 m/s, looking down at it.
        {"free_flight", [](VntFlightModule& f, double) {
             f.setFreeFlightView();
             f.freeFlightCamera.flightPitch = -20;
             // Eight frames of 1/30 s at that speed move the eye back by about 13 m.
             f.freeFlightCamera.throttle = -0.01;
         }, 8},
        {"overview", [](VntFlightModule& f, double) { f.setOverviewView(); }, 5},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        view.select(*flight, track);
        // Right after the selection either sign of a change will do; the stricter check on the
        // camera follows once the frames have run.
        EXPECT_TRUE(flight->viewChanged || flight->currentCamera != &flight->insideCamera);
        for (int i = 0; i < view.frames; ++i)
            ASSERT_TRUE(frame()) << "GL error in frame " << i;
        const QImage image = gl.grabFrame();
        image.save(QString::fromStdString(picture(std::string("view_") + view.name + ".png")));
        // The brightness scale is 0 to 255, so an evenly coloured picture scores near 0 and fails.
        EXPECT_GT(contrast(image), 8.0);
        EXPECT_NE(flight->currentCamera, &flight->insideCamera);
        // The last column of the view matrix holds its translation; a NaN or infinite eye position
        // would show up here.
        for (double v : {flight->viewMatrix.at(0, 3), flight->viewMatrix.at(1, 3), flight->viewMatrix.at(2, 3)})
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_FALSE(glider->exteriorVisual->root->hidden);
    }
    // The chase eye stands behind the glider: at least 7 m from it.
    flight->setChaseView();
    // The loop ended in the overview, so the chase camera needs new frames to take up its place.
    // Its distance is still the 15 set above.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(frame());
    // The view matrix takes world points to the eye, so the translation of its inverse is the
    // eye's position. Its length is a distance from the origin, and the check relies on the glider
    // being there.
    GngMatrixd inverse = flight->viewMatrix;
    ASSERT_TRUE(inverse.invertAffine());
    const BtkVec3d eye(inverse.at(0, 3), inverse.at(1, 3), inverse.at(2, 3));
    EXPECT_GE(eye.length(), 7.0 - 0.01);
    EXPECT_LT(eye.length(), 60.0);
}

TEST_F(FlightViews, OverviewHidesAndLeavingRestoresTheDisplays)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(frame());
    // Labels, ribbons and task marks start in states the overview does not use, so the test can
    // see both the change on entry and the return on leaving.
    labelMode = 2;
    flight->setRibbonsVisible(false);
    flight->taskGfx->hidden = true;
    flight->setOverviewView();
    ASSERT_EQ(flight->currentCamera, &flight->overviewCamera);
    EXPECT_TRUE(flight->ribbonsShown()); // server bit 1, always in a single-player flight
    EXPECT_TRUE(flight->taskMarksShown());
    EXPECT_EQ(labelMode, 1);
    EXPECT_FALSE(flight->labels->hidden);
    EXPECT_TRUE(flight->cloudGroup->hidden);
    ASSERT_TRUE(flight->lensFlare);
    EXPECT_TRUE(flight->lensFlare->hidden);
    EXPECT_DOUBLE_EQ(flight->overviewCamera.distance, 10000.0);
    EXPECT_NEAR(flight->overviewCamera.pitch, -45.0, 1e-12);
    ASSERT_TRUE(frame());

    // Each wheel notch of -120 multiplies the distance by 1.1: 10000 becomes 11000, then 12100,
    // and so on.
    const double expected[] = {11000, 12100, 13310, 14641, 16105.1, 17715.61, 19487.171};
    for (double d : expected) {
        flight->overviewCamera.wheel(-120);
        EXPECT_NEAR(flight->overviewCamera.distance, d, 1e-6);
        // Dome and sun disappear beyond 19000 m: 17715.61 still shows them, 19487.171 does not. No
        // frame is drawn between the notches, so the wheel call itself has to switch them.
        const bool sky = d <= 19000;
        EXPECT_EQ(!flight->sky.domeGroup->hidden, sky) << d;
        EXPECT_EQ(!flight->sun->hidden, sky) << d;
    }
    ASSERT_TRUE(frame());
    gl.saveFrame(picture("view_overview_far.png"));

    // Dome and sun are hidden at this distance. Leaving has to bring them back along with what was
    // hidden on entry.
    flight->setSpotView();
    EXPECT_FALSE(flight->ribbonsShown());
    EXPECT_FALSE(flight->taskMarksShown());
    EXPECT_EQ(labelMode, 2);
    EXPECT_FALSE(flight->sky.domeGroup->hidden);
    EXPECT_FALSE(flight->sun->hidden);
    EXPECT_FALSE(flight->cloudGroup->hidden);
    EXPECT_FALSE(flight->lensFlare->hidden);
    ASSERT_TRUE(frame());
}

TEST_F(FlightViews, FogSwitchGoesThroughTheRootState)
{
    // The option has to be on for the first half of the test, because setFog(true) turns fog on
    // only when the option allows it.
    theOptions.use_fog = true;
    ASSERT_TRUE(start());
    flight->setFog(false);
    GngState* root = flight->scene->root->state();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->disables.count(GL_FOG), 1u);
    EXPECT_EQ(root->enables.count(GL_FOG), 0u);
    // No fog density can be negative, so -1 would remain visible if the query wrote nothing.
    GLfloat density = -1;
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_EQ(density, 0.0f);
    flight->setFog(true);
    EXPECT_EQ(root->enables.count(GL_FOG), 1u);
    EXPECT_EQ(root->disables.count(GL_FOG), 0u);
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_FLOAT_EQ(density, float(flight->atmosphere->fogDensity));
    EXPECT_GT(density, 0.0f);
    // The option counts at the moment of the call: changing it after the start is enough to make
    // the next setFog(true) disable fog.
    theOptions.use_fog = false;
    flight->setFog(true); // fog off in the options: stays off
    EXPECT_EQ(root->disables.count(GL_FOG), 1u);
}
} // namespace
