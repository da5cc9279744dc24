// The competition variometer: its rate-limited needle, the speed-command blend, the screen
// (average and trend, altitude, MacCready, speed arrows) in metric and imperial units, and
// the screen drawn in a real GL context (saved in the build tree).
#include "engine/GngGL.h"
#include "engine/GngStateManager.h"
#include "flight/VntAircraftControls.h"
#include "instruments/VntCAI302.h"
#include "instruments/VntDigitalScreen.h"
#include "support/LogCapture.h"

#include "InstrumentTestSupport.h"

// Qt last: its "emit" macro would meet the engine headers.
#include "support/GlTestContext.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

namespace {

const float origin[3] = {0, 0, 0};
// These lengths go with the size 1 by 1 that makeVario passes; the panel text of the GL test gives
// a size of 0.1 and a tenth of them, -0.0012 and 0.02.
const float screenCentre[3] = {-0.012f, 0, 0.2f};

std::string model(const char* name)
{
    return Btk::dataDir + "/instruments/" + name;
}

// A variometer of +-limit m/s (table -limit..limit -> -250..70 degrees) without a screen
// unless render-to-texture is available.
BtkRefPtr<VntCAI302> makeVario(PanelFixture& f, double limit = 5.0)
{
    BtkRefPtr<VntCAI302> vario = new VntCAI302(&f.scene);
    // With the default limit of 5 the table spans 320 degrees over 10 m/s, so 32 degrees per m/s
    // and zero at -90. EXPECT is used because ASSERT cannot return from a function with a result;
    // the variometer is handed back even if this fails.
    EXPECT_TRUE(vario->initialize(model("vt_cai302.gng"), origin, 1, 1, {-limit, limit}, {-250, 70}, -limit, limit,
                                  screenCentre, 0.34, 0.34));
    return vario;
}

// Compares the whole list exactly, so the corners must come in the same order. Exact equality
// works since the expected coordinates are whole or half numbers, which a float holds without
// rounding.
bool hasShape(const VntGlassPage& page, std::vector<float> xy)
{
    for (const VntGlassPage::Shape& shape : page.shapes)
        if (shape.xy == xy)
            return true;
    return false;
}

// Corners as x, y pairs on a page whose y grows upwards: the base is at 40 and the tip above it at
// 47.5. The down arrow has its base at 17 and its tip at 9.5.
const std::vector<float> upTrend = {35, 40, 50, 40, 42.5f, 47.5f};
const std::vector<float> downTrend = {35, 17, 42.5f, 9.5f, 50, 17};
// The slow-down sign is at the top of the page with its tip at 120.5, the speed-up sign at the
// bottom with its tip at 2. Each is a bar and a separate triangle that share an edge height.
const std::vector<float> slowDownBar = {59, 105, 69, 105, 69, 112.5f, 59, 112.5f};
const std::vector<float> slowDownArrow = {54, 112.5f, 74, 112.5f, 64, 120.5f};
const std::vector<float> speedUpBar = {59, 10, 69, 10, 69, 17.5f, 59, 17.5f};
const std::vector<float> speedUpArrow = {54, 10, 64, 2, 74, 10};

} // namespace

TEST(CAI302, AClimbStepMovesTheNeedleWithLimitedAccelerationAndNoOvershoot)
{
    PanelFixture f;
    BtkRefPtr<VntCAI302> vario = makeVario(f);
    EXPECT_EQ(vario->name(), "CAI302");
    f.aircraft.vario = 5.0;
    const double dt = 0.005;
    // A negative value means not reached yet, so the time is taken once, and a needle that never
    // arrives fails the check on it below.
    double reached = -1.0, previous = 0.0, fastest = 0.0;
    for (int i = 1; i <= 400; ++i) {
        vario->update(dt, &f.flight);
        const double shown = vario->shownValue;
        ASSERT_LE(shown, 5.0 + 1e-9) << "overshoot at " << i * dt << " s";
        fastest = std::max(fastest, (shown - previous) / dt);
        previous = shown;
        if (i == 1) {
            EXPECT_LT(shown, 0.01); // no jump
        }
        // Step 40 is 0.2 s, before the half-way point at about 0.41 s where braking must begin;
        // the expected value is 0.6 m/s.
        if (i == 40) {
            EXPECT_NEAR(shown, 0.5 * 30.0 * 0.2 * 0.2, 0.1); // still accelerating at 30 m/s^2
        }
        if (reached < 0 && std::fabs(shown - 5.0) < 1e-6)
            reached = i * dt;
    }
    // Bang-bang over 5 m/s at 30 m/s^2: 2 x sqrt(5 / 30) = 0.816 s, peak speed 12.2 m/s.
    EXPECT_NEAR(reached, 0.816, 0.06);
    EXPECT_LT(fastest, 13.0);
    // The remainder makes angles a full turn apart equal, so 70 and -290 degrees both pass; 70 is
    // the table's end for +5 m/s.
    EXPECT_NEAR(std::remainder(angleAboutX(static_cast<GngTransform*>(vario->findNode("needle", GngTypeId::Transform))) - 70.0, 360.0), 0.0, 1e-3);
}

TEST(CAI302, ALargeStepIsLimitedTo15PerSecond)
{
    PanelFixture f;
    // The wider limit lets the needle travel 10 m/s. Without a cap, 30 m/s^2 would give a peak of
    // sqrt(30 x 10) = 17.3, so the cap of 15 shows here, while the 5 m/s step above peaks below
    // it.
    BtkRefPtr<VntCAI302> vario = makeVario(f, 10.0);
    f.aircraft.vario = 10.0;
    double previous = 0.0, fastest = 0.0;
    for (int i = 0; i < 400; ++i) {
        vario->update(0.005, &f.flight);
        fastest = std::max(fastest, (vario->shownValue - previous) / 0.005);
        previous = vario->shownValue;
    }
    EXPECT_NEAR(fastest, 15.0, 0.2);
    EXPECT_NEAR(vario->shownValue, 10.0, 1e-6);
}

// The first case fits weights of 0.8 for netto and 0.2 for vario: 0.8 x 2 - 0.2 x 1 = 1.4. The
// target itself is not limited, as 8 stays 8; only the needle that update moves stops at 5.
TEST(CAI302, TheNeedlesTargetBlendsNettoInSpeedCommandModeAndHoldsTheLimits)
{
    struct Case
    {
        bool speedCommand;
        double netto, vario; // m/s
        int units;
        double target, settled; // display units
    } cases[] = {
        {true, 2.0, -1.0, 0, 1.4, 1.4},
        {false, 2.0, -1.0, 0, -1.0, -1.0},
        {true, 2.0, -1.0, 1, 1.4 * 1.9438446603753485, 1.4 * 1.9438446603753485},
        {false, 0.0, 8.0, 0, 8.0, 5.0},   // above max_lift
        {false, 0.0, -9.0, 0, -9.0, -5.0}, // below -max_sink
    };
    for (const Case& c : cases) {
        // A new fixture and instrument for each case, so that no needle starts from where the
        // previous case left it.
        PanelFixture f;
        f.options.units = c.units;
        f.aircraft.controls = new VntAircraftControls; // the aircraft deletes it
        f.aircraft.controls->speedCommandMode = c.speedCommand;
        f.aircraft.airmassVerticalSpeed = c.netto;
        f.aircraft.vario = c.vario;
        EXPECT_NEAR(VntCAI302::needleTarget(f.aircraft, c.units == 1), c.target, 1e-9);
        BtkRefPtr<VntCAI302> vario = makeVario(f);
        // Three seconds of steps, well beyond the 0.82 s that a full travel of 5 takes.
        for (int i = 0; i < 300; ++i)
            vario->update(0.01, &f.flight);
        EXPECT_NEAR(vario->shownValue, c.settled, 1e-6) << c.vario;
    }
}

// The cases put the threshold between 0.005 and 0.02 m/s, the same in both directions; a smaller
// change draws neither arrow.
TEST(CAI302, TheTrendArrowFollowsTheChangeOfTheAverageBetweenRefreshes)
{
    struct Case
    {
        double average, previous; // m/s
        bool up, down;
    } cases[] = {
        {1.02, 1.0, true, false}, {1.005, 1.0, false, false}, {0.995, 1.0, false, false},
        {0.98, 1.0, false, true}, {-2.0, 0.0, false, true},
    };
    for (const Case& c : cases) {
        VntCAI302::Readings r;
        r.averageClimb = c.average;
        // The previous average is an argument, so a page can be checked without an instrument or a
        // refresh before it.
        const VntGlassPage page = VntCAI302::screenPage(r, c.previous);
        EXPECT_EQ(hasShape(page, upTrend), c.up) << c.average;
        EXPECT_EQ(hasShape(page, downTrend), c.down) << c.average;
    }
}

// A difference of 0.9 km/h draws nothing and one of 1.5 draws a sign, so the dead band ends
// between them on the slow-down side.
TEST(CAI302, TheSpeedArrowsAskToSlowDownOrToSpeedUp)
{
    struct Case
    {
        double speed, speedToFly; // km/h
        bool slowDown, speedUp;
    } cases[] = {
        {150, 120, true, false}, {100, 120, false, true}, {120.9, 120, false, false},
        {119.1, 120, false, false}, {121.5, 120, true, false},
    };
    for (const Case& c : cases) {
        VntCAI302::Readings r;
        r.speed = c.speed;
        r.speedToFly = c.speedToFly;
        // The previous average of 0 equals the one in the untouched readings, which keeps a trend
        // arrow out of the shape count below.
        const VntGlassPage page = VntCAI302::screenPage(r, 0.0);
        EXPECT_EQ(hasShape(page, slowDownBar) && hasShape(page, slowDownArrow), c.slowDown) << c.speed;
        EXPECT_EQ(hasShape(page, speedUpBar) && hasShape(page, speedUpArrow), c.speedUp) << c.speed;
        EXPECT_EQ(page.shapes.size(), size_t(c.slowDown || c.speedUp ? 2 : 0)) << c.speed;
    }
}

// In imperial units 2 m/s is 3.89 knots, shown as 3.9, and 1234.7 m is 4050.8 ft. The altitude is
// cut to whole units, not rounded: 1234 and 4050. MacCready is expected as 1.5 in both cases.
TEST(CAI302, TheScreenShowsItsValuesInTheNeedlesUnits)
{
    struct Case
    {
        bool imperial;
        const char* average;
        const char* altitude;
        const char* unit;
    } cases[] = {
        {false, "  2.0", "  1234", "m"},
        // The average in knots beside a needle in knots.
        {true, "  3.9", "  4050", "ft"},
    };
    for (const Case& c : cases) {
        VntCAI302::Readings r;
        r.averageClimb = 2.0;
        r.altitude = 1234.7;
        r.macCready = 1.5;
        r.imperial = c.imperial;
        const VntGlassPage page = VntCAI302::screenPage(r, 0.0);
        ASSERT_NE(page.textAt(5, 20), nullptr);
        EXPECT_EQ(page.textAt(5, 20)->text, c.average);
        EXPECT_TRUE(page.textAt(5, 20)->large);
        EXPECT_EQ(page.textAt(20, 80)->text, c.altitude);
        EXPECT_EQ(page.textAt(95, 80)->text, c.unit);
        EXPECT_EQ(page.textAt(55, 20)->text, "  1.5");
        // The first element names the tuple type that the braced ones take. The letters A, L and t
        // stand at falling y, so they read downwards.
        for (auto [x, y, text] : {std::tuple{10.0f, 45.0f, "Avg"}, {85.0f, 45.0f, "Mc"}, {15.0f, 86.0f, "A"},
                                  {15.0f, 76.0f, "L"}, {15.0f, 66.0f, "t"}}) {
            ASSERT_NE(page.textAt(x, y), nullptr) << text;
            EXPECT_EQ(page.textAt(x, y)->text, text);
            EXPECT_FALSE(page.textAt(x, y)->large);
        }
    }
}

TEST(CAI302, WithoutItsNeedleTheModelIsRefused)
{
    PanelFixture f;
    LogCapture log;
    BtkRefPtr<VntCAI302> vario = new VntCAI302(&f.scene);
    EXPECT_FALSE(vario->initialize(model("vt_edcs.gng"), origin, 1, 1, {-5, 5}, {-250, 70}, -5, 5, screenCentre, 0.3,
                                   0.3));
    // Checked before the second attempt, so the message must come from the model without a needle
    // and not from the missing file.
    EXPECT_TRUE(log.contains("VntCAI302 error: couldn't find needle!"));
    EXPECT_FALSE(vario->initialize(model("missing.gng"), origin, 1, 1, {-5, 5}, {-250, 70}, -5, 5, screenCentre,
                                   0.3, 0.3));
}

TEST(CAI302GL, ThePanelBuildsItAndItsScreenRefreshesAboutEvery058Seconds)
{
    GlTestContext gl(64, 64);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    if (!GngGL::hasFramebufferObject())
        GTEST_SKIP() << "no frame buffer objects";
    // Declared after the context, so it is destroyed before it and its GL objects go while the
    // context still exists.
    PanelFixture f;
    GngStateManager::makeCurrent(f.scene.stateManager());
    bool ok = false;
    BtkRefPtr<VntInstrumentPanel> panel =
        f.read("cai302 {\n  pos = [ 0 0 0 ]\n  file = vt_cai302.gng\n  width = 0.1\n  height = 0.1\n"
               "  max_sink = 5\n  max_lift = 5\n  args = [ -5 5 ]\n  vals = [ -250 70 ]\n"
               "  screen_pos = [ -0.0012 0 0.02 ]\n  screen_width = 0.034\n  screen_height = 0.034\n}\n",
               ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(panel->instruments().size(), 1u);
    auto* vario = dynamic_cast<VntCAI302*>(panel->instruments()[0].get());
    ASSERT_NE(vario, nullptr);
    ASSERT_NE(vario->screen(), nullptr);

    f.aircraft.controls = new VntAircraftControls;
    f.aircraft.controls->macCready = 2.0f;
    f.aircraft.varioAverage = 1.3;
    f.aircraft.altitude = 987.0;
    // The default polar gives a speed to fly of 0 at MacCready 2: slow down.
    f.aircraft.speed = 150.0 / 3.6;
    vario->update(0.02, &f.flight);
    ASSERT_EQ(vario->pagesDrawn(), 1); // elapsed starts at 1 s
    // Half a second after the first page is too short for a new one; the 0.08 s that follow make
    // it 0.58 s.
    vario->update(0.5, &f.flight);
    EXPECT_EQ(vario->pagesDrawn(), 1);
    vario->update(0.08, &f.flight);
    ASSERT_EQ(vario->pagesDrawn(), 2);
    // The average did not change between the two pages, so the second one, which is read back
    // below, has no trend arrow.
    EXPECT_NEAR(vario->previousAverage, 1.3, 1e-12);

    QImage image = vario->screen()->renderTarget()->renderTarget()->toImage();
    ASSERT_EQ(image.width(), 128);
    image.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/cai302_page.png"));
    // Counts dark pixels in page coordinates, upper bounds excluded. The image has its first row
    // at the top while the page's y grows upwards, hence 127 - y.
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        int dark = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dark += qGray(image.pixel(x, 127 - y)) < 80;
        return dark;
    };
    EXPECT_GT(qGray(image.pixel(120, 60)), 150); // the paper colour
    EXPECT_GT(darkIn(20, 80, 95, 105), 30);      // the altitude
    EXPECT_GT(darkIn(5, 20, 50, 40), 20);        // the average
    EXPECT_GT(darkIn(55, 20, 100, 40), 20);      // MacCready
    // The box just encloses the up arrow's triangle, x 35 to 50 and y 40 to 47.5.
    EXPECT_EQ(darkIn(35, 40, 51, 48), 0);        // no trend: the previous average was equal
    EXPECT_GT(darkIn(54, 105, 75, 121), 100);    // the slow-down bar and arrow
    EXPECT_EQ(darkIn(54, 2, 75, 18), 0);          // and not the other
}

TEST(CAI302GL, WithoutRenderToTextureTheNeedleStillWorks)
{
    GlTestContext gl(16, 16);
    if (!gl.valid())
        GTEST_SKIP() << "no GL context";
    GngGL::initExtensions();
    PanelFixture f;
    // The switch is static and shared by all tests of the process, so it is off only while the
    // instrument is made and is set back at once.
    VntDigitalScreen::fboOption = false;
    BtkRefPtr<VntCAI302> vario = makeVario(f);
    VntDigitalScreen::fboOption = true;
    EXPECT_EQ(vario->screen(), nullptr);
    f.aircraft.vario = 2.0;
    // Two seconds of steps; a travel of 2 m/s at 30 m/s^2 needs about 0.52 s.
    for (int i = 0; i < 200; ++i)
        vario->update(0.01, &f.flight);
    EXPECT_NEAR(vario->shownValue, 2.0, 1e-6);
    EXPECT_EQ(vario->pagesDrawn(), 0);
}
