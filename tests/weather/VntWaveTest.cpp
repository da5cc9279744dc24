#include "WeatherTestSupport.h"

#include "navdata/VntSituation.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntAtmospherePainter.h"
#include "weather/VntWave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double crestLatitude = 47.05, crestLongitude = 10.2, crest = 1000.0; // degrees, m
constexpr double wavelength = 6000.0, amplitude = 400.0, width = 1000.0, top = 10000.0;
constexpr double trainLength = 3.0 * wavelength;

// One wave blowing north (heading 0) in an atmosphere with a single layer from the south.
struct Wave : ::testing::Test
{
    void SetUp() override { build(15.0); }
    void build(double strength)
    {
        atmosphere = new VntAtmosphere(nullptr);
        VntSituation situation;
        situation.windLayers.push_back({0.0, 180.0, strength});
        ASSERT_TRUE(atmosphere->initialize(situation, static_cast<VntTerrainSurface*>(nullptr)));
        wave = new VntWave(atmosphere.get(), crestLatitude, crestLongitude, crest, top, 0.0, wavelength, amplitude,
                           3.0, width, 0);
    }
    // The point at x m downwind and y m across in the wave's own frame.
    void point(double x, double y, double& latitude, double& longitude) const
    {
        const VntWaveAxis& a = wave->alongAxis;
        const VntWaveAxis& c = wave->acrossAxis;
        const double det = a.north * c.east - a.east * c.north;
        const double north = (x * c.east - y * a.east) / det;
        const double east = (y * a.north - x * c.north) / det;
        const double scale = Vnt::earthRadius * Vnt::degToRad;
        latitude = crestLatitude + north / scale;
        longitude = crestLongitude + east / (scale * std::cos(crestLatitude * Vnt::degToRad));
    }
    struct Answer
    {
        bool inside = false;
        BtkVec3d velocity{-1.0, -1.0, -1.0};
        double turbulence = -1.0, weight = -1.0, lateral = -1.0;
    };
    // z in m above the crest.
    Answer at(double x, double y, double z)
    {
        double latitude, longitude;
        point(x, y, latitude, longitude);
        Answer a;
        a.inside = wave->getWind(latitude, longitude, crest + z, a.velocity, a.turbulence, a.weight, a.lateral);
        return a;
    }

    BtkRefPtr<VntAtmosphere> atmosphere;
    BtkRefPtr<VntWave> wave;
};

TEST_F(Wave, DomainEndsJustBeyondItsEdges)
{
    struct Case
    {
        double x, y, z;
        bool inside;
    } cases[] = {
        {-wavelength / 2.0 - 1.0, 0.0, 1000.0, false}, {-wavelength / 2.0 + 1.0, 0.0, 1000.0, true},
        {trainLength + 1.0, 0.0, 1000.0, false},       {trainLength - 1.0, 0.0, 1000.0, true},
        {wavelength, 0.75 * width + 1.0, 1000.0, false}, {wavelength, -0.75 * width - 1.0, 1000.0, false},
        {wavelength, 0.75 * width - 1.0, 1000.0, true},  {wavelength, -0.75 * width + 1.0, 1000.0, true},
        {wavelength, 0.0, -1.1 * amplitude - 1.0, false}, {wavelength, 0.0, -1.1 * amplitude + 1.0, true},
        {wavelength, 0.0, top + 1.0, false},             {wavelength, 0.0, top - 1.0, true},
    };
    for (const Case& c : cases) {
        const Answer a = at(c.x, c.y, c.z);
        EXPECT_EQ(a.inside, c.inside) << c.x << ", " << c.y << ", " << c.z;
        // Wherever the wave answers, the quadtree must find it: its box holds the point.
        if (c.inside) {
            double latitude, longitude;
            point(c.x, c.y, latitude, longitude);
            EXPECT_TRUE(wave->boxContains(latitude, longitude)) << c.x << ", " << c.y;
        }
        if (!c.inside) { // outputs untouched
            EXPECT_EQ(a.velocity, BtkVec3d(-1.0, -1.0, -1.0)) << c.x << ", " << c.y << ", " << c.z;
        }
    }
}

TEST_F(Wave, LateralWeightFadesBeyondAQuarterWidth)
{
    struct Case
    {
        double y, lateral;
    } cases[] = {
        {0.0, 1.0}, {width / 4.0, 1.0}, {-width / 4.0, 1.0}, {width / 2.0, 0.5}, {-width / 2.0, 0.5},
        {0.75 * width - 0.001, 0.0}, {-0.75 * width + 0.001, 0.0},
    };
    for (const Case& c : cases) {
        const Answer a = at(wavelength, c.y, 1500.0);
        ASSERT_TRUE(a.inside) << c.y;
        EXPECT_NEAR(a.lateral, c.lateral, 1e-5) << c.y;
    }
}

TEST_F(Wave, EnvelopeRisesOverHalfAWavelengthAndFallsOverTheTrain)
{
    const double a = wavelength / 2.0;
    struct Case
    {
        double x, e;
    } cases[] = {
        {-1.0, 0.0}, {0.0, 0.0}, {a / 2.0, 0.5}, {a, 1.0}, {a + trainLength / 2.0, 0.5}, {a + trainLength, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(wave->envelope(c.x), c.e, 1e-12) << c.x;
}

TEST_F(Wave, StreamlinesAreUndisturbedUpwindAndAboveTheTop)
{
    EXPECT_EQ(wave->streamHeight(-wavelength / 6.0 - 1.0, 2000.0), 2000.0);
    EXPECT_EQ(wave->streamHeight(wavelength, top), top);
    EXPECT_EQ(wave->streamHeight(wavelength, -5.0), -5.0);
    // Under the first wave crest the lowest streamline rises by nearly the amplitude.
    EXPECT_NEAR(wave->streamHeight(5.0 * wavelength / 6.0, 0.0), amplitude * wave->envelope(wavelength), 1.0);
}

TEST_F(Wave, SolvedStreamlinePassesThroughThePointAndIsKept)
{
    struct Case
    {
        double x, z;
    } cases[] = {{wavelength / 2.0, 1500.0}, {0.6 * wavelength, 300.0}, {2.2 * wavelength, 4000.0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(at(c.x, 0.0, c.z).inside) << c.x;
        EXPECT_NEAR(wave->streamHeight(c.x, wave->startHeight), c.z, 1.0) << c.x;
    }
}

TEST_F(Wave, AirRisesUpwindOfAWaveCrestAndSinksDownwindOfIt)
{
    // The first wave crest stands 5/6 wavelength behind the ridge.
    const Answer rising = at(7.0 * wavelength / 12.0, 0.0, 1500.0);
    const Answer sinking = at(13.0 * wavelength / 12.0, 0.0, 1500.0);
    ASSERT_TRUE(rising.inside);
    ASSERT_TRUE(sinking.inside);
    EXPECT_LT(rising.velocity.z, -1.0);
    EXPECT_GT(sinking.velocity.z, 1.0);
    EXPECT_GT(rising.velocity.x, 0.0); // downwind is north
    EXPECT_NEAR(rising.velocity.y, 0.0, 1e-9);
    EXPECT_EQ(rising.turbulence, 0.0); // no rotor up there
}

TEST_F(Wave, SurfaceLayerFadesTheVerticalSpeedToTheBottom)
{
    // Below the lowest streamline just upwind of the first rotor's segment.
    const double x = wavelength / 3.0 - 100.0;
    ASSERT_LT(-1.1 * amplitude, -420.0);
    ASSERT_GT(wave->streamHeight(x, 0.0), -420.0 - 50.0);
    ASSERT_LT(wave->streamHeight(x, 0.0), -420.0 + 30.0);
    const Answer higher = at(x, 0.0, -420.0), lower = at(x, 0.0, -430.0), bottom = at(x, 0.0, -1.1 * amplitude + 0.01);
    ASSERT_TRUE(higher.inside && lower.inside && bottom.inside);
    // Linear in the height above crest - 1.1 A: 20 m against 10 m.
    EXPECT_NEAR(higher.velocity.z / lower.velocity.z, 2.0, 1e-9);
    EXPECT_NEAR(bottom.velocity.z, 0.0, 1e-3);
    EXPECT_NEAR(bottom.velocity.x, 15.0, 1e-3); // the layer wind at crest - 1.1 A
    EXPECT_EQ(higher.turbulence, 0.0);          // no rotor upwind of a third of a wavelength
}

TEST_F(Wave, RotorsSitUnderTheWaveCrests)
{
    struct Case
    {
        double x;
    } centres[] = {{5.0 * wavelength / 6.0}, {5.0 * wavelength / 3.0}};
    for (const Case& c : centres) {
        const Answer centre = at(c.x, 0.0, 0.0);
        ASSERT_TRUE(centre.inside) << c.x;
        // (within the nanometres the point loses on its way through latitude and longitude)
        EXPECT_NEAR(centre.velocity.x, 0.0, 1e-6) << c.x;
        EXPECT_NEAR(centre.velocity.y, 0.0, 1e-6) << c.x;
        EXPECT_NEAR(centre.velocity.z, 0.0, 1e-6) << c.x;
        EXPECT_NEAR(centre.turbulence, 0.0, 1e-6) << c.x;

        // Around the centre the rotor turns: back upwind below it, rising on its upwind side.
        const Answer below = at(c.x, 0.0, -60.0), upwind = at(c.x - 60.0, 0.0, 0.0);
        ASSERT_TRUE(below.inside && upwind.inside) << c.x;
        EXPECT_LT(below.velocity.x, 0.0) << c.x;
        EXPECT_LT(upwind.velocity.z, 0.0) << c.x;
        EXPECT_GT(below.turbulence, 0.0) << c.x;
    }
}

TEST_F(Wave, SpeedsStayFiniteAndBounded)
{
    for (double strength : {15.0, 45.0}) {
        build(strength);
        int answered = 0;
        for (double x = -wavelength / 2.0; x <= trainLength; x += wavelength / 7.3)
            for (double y : {-740.0, -300.0, 0.0, 420.0, 749.0})
                for (double z = -1.1 * amplitude; z <= top; z += 137.0) {
                    const Answer a = at(x, y, z);
                    if (!a.inside)
                        continue;
                    ++answered;
                    ASSERT_TRUE(std::isfinite(a.velocity.x) && std::isfinite(a.velocity.y) &&
                                std::isfinite(a.velocity.z))
                        << x << ", " << y << ", " << z;
                    ASSERT_LE(a.velocity.length(), std::sqrt(20000.0)) << x << ", " << y << ", " << z;
                    ASSERT_TRUE(a.turbulence >= 0.0 && std::isfinite(a.turbulence)) << x << ", " << z;
                    ASSERT_TRUE(a.weight >= 0.0 && a.weight <= 1.0) << x;
                }
        EXPECT_GT(answered, 1000) << strength;
    }
}

TEST_F(Wave, ImplausibleWindIsLoggedAndZeroed)
{
    build(150.0); // above sqrt(20000) m/s
    testing::internal::CaptureStderr();
    const Answer a = at(wavelength, 0.0, 2000.0);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(a.inside);
    EXPECT_EQ(a.velocity, BtkVec3d());
    EXPECT_NE(log.find("VntWave: Invalid wind vector 1: ["), std::string::npos) << log;
    EXPECT_NE(log.find("VntWave: Invalid wind vector: ["), std::string::npos) << log;
}

TEST_F(Wave, AtmosphereKeepsTheLayerWindWhereTheWaveWeightVanishes)
{
    atmosphere->airmassTree()->root->insert(wave.get());
    auto windAt = [this](double x) {
        double latitude, longitude;
        point(x, 0.0, latitude, longitude);
        VntSurfaceQuery query; // sea level, 2000 m below: no ridge lift, no ground gradient
        query.localNormal = {0.0, 0.0, -1.0};
        query.normalStale = false;
        return atmosphere->getWinds(latitude, longitude, crest + 1000.0, query);
    };
    // Where the train begins its weight is about 5e-7, while the wave's wind times it is
    // still above 1e-6.
    const double phase = 0.6 * (1.0 - 0.9 * 0.9); // m, the streamline shift 1000 m up
    const double x = -wavelength / 6.0 - phase + 1.5;
    double latitude, longitude;
    point(x, 0.0, latitude, longitude);
    BtkVec3d v;
    double turbulence, weight, lateral;
    ASSERT_TRUE(wave->getWind(latitude, longitude, crest + 1000.0, v, turbulence, weight, lateral));
    ASSERT_LT(weight * lateral, 1e-6);
    ASSERT_GT(v.length() * weight * lateral, 1e-6);
    EXPECT_NEAR(windAt(x).length(), 15.0, 1e-3);
    // Well inside the train the wave's wind answers.
    EXPECT_LT(windAt(7.0 * wavelength / 12.0).z, -1.0);
    atmosphere->airmassTree()->root->remove(wave.get());
}

// Under each crest the rotor turns at half the layer wind of the crest height (15 m/s
// here), scaled by the envelope at its centre: 1 - 2 (2000 / 18000)^2 at 5000 m,
// 1 - 2 (7000 / 18000)^2 at 10000 m.
TEST_F(Wave, RotorWindAndTurbulenceBelowTheCrests)
{
    const double first = 1.0 - 2.0 / 81.0, second = 1.0 - 2.0 * 49.0 / 324.0;
    struct Case
    {
        double x, z, along, turbulence;
    } cases[] = {
        // In the core (5 m below the centre, k = 0.5) the flow runs back at k x 7.5 m/s.
        {5.0 * wavelength / 6.0, -5.0, -0.5 * 7.5, 0.3 * 7.5 * 0.5 * first},
        {5.0 * wavelength / 3.0, -5.0, -0.5 * 7.5, 0.3 * 7.5 * 0.5 * second},
        // 60 m below: k = 1 - 50 / (E x 400 m).
        {5.0 * wavelength / 6.0, -60.0, NAN, 0.3 * 7.5 * (1.0 - 50.0 / (first * amplitude)) * first},
        {5.0 * wavelength / 3.0, -60.0, NAN, 0.3 * 7.5 * (1.0 - 50.0 / (second * amplitude)) * second},
    };
    for (const Case& c : cases) {
        const Answer a = at(c.x, 0.0, c.z);
        ASSERT_TRUE(a.inside) << c.x << ", " << c.z;
        EXPECT_NEAR(a.turbulence, c.turbulence, 1e-6) << c.x << ", " << c.z;
        if (!std::isnan(c.along)) {
            EXPECT_NEAR(a.velocity.x, c.along, 1e-6) << c.x; // the wave blows north
            EXPECT_NEAR(a.velocity.y, 0.0, 1e-6) << c.x;
            EXPECT_NEAR(a.velocity.z, 0.0, 1e-6) << c.x;
        }
    }
    // The atmosphere passes the rotor turbulence of a lone wave on at full lateral weight.
    atmosphere->airmassTree()->root->insert(wave.get());
    double latitude, longitude;
    point(5.0 * wavelength / 6.0, 0.0, latitude, longitude);
    VntSurfaceQuery query; // sea level: no lee slope; one layer: no shear
    query.localNormal = {0.0, 0.0, -1.0};
    query.normalStale = false;
    atmosphere->turbulenceStrength = 2.0;
    EXPECT_NEAR(atmosphere->getTurbulence(latitude, longitude, crest - 5.0, query), 2.0 * 0.3 * 7.5 * 0.5 * first,
                1e-6);
    atmosphere->airmassTree()->root->remove(wave.get());
}

// Two waves over one point, the second 400 m across (lateral weight 0.7): of two scan lines
// their winds average by weight; of one line the last one's lateral weight blends the
// waves' wind into the layer wind.
TEST_F(Wave, WavesOfTwoScanLinesAverageOfOneLineBlendIntoTheLayerWind)
{
    double latitude, longitude;
    point(7.0 * wavelength / 12.0, 0.0, latitude, longitude);
    const double altitude = crest + 1000.0;
    VntSurfaceQuery query; // 2000 m above sea level: no ridge deflection, no ground gradient
    query.localNormal = {0.0, 0.0, -1.0};
    query.normalStale = false;
    for (const int secondLine : {1, 0}) {
        double aLat, aLon;
        point(0.0, 400.0, aLat, aLon);
        BtkRefPtr<VntWave> other = new VntWave(atmosphere.get(), aLat, aLon, crest, top, 0.0, wavelength,
                                               2.0 * amplitude, 3.0, width, secondLine);
        BtkVec3d v1, v2;
        double t, e1, e2, f1, f2;
        ASSERT_TRUE(wave->getWind(latitude, longitude, altitude, v1, t, e1, f1));
        ASSERT_TRUE(other->getWind(latitude, longitude, altitude, v2, t, e2, f2));
        ASSERT_DOUBLE_EQ(f1, 1.0);
        ASSERT_NEAR(f2, 0.7, 1e-6);
        atmosphere->airmassTree()->root->insert(wave.get());
        atmosphere->airmassTree()->root->insert(other.get());
        const BtkVec3d sum = v1 * e1 + v2 * (e2 * f2);
        const double weights = e1 + e2 * f2;
        const BtkVec3d layer(15.0, 0.0, 0.0);
        const BtkVec3d expected = secondLine ? sum / weights : sum * (f2 / weights) + layer * (1.0 - f2);
        const BtkVec3d v = atmosphere->getWinds(latitude, longitude, altitude, query);
        EXPECT_NEAR(v.x, expected.x, 1e-9) << secondLine;
        EXPECT_NEAR(v.y, expected.y, 1e-9) << secondLine;
        EXPECT_NEAR(v.z, expected.z, 1e-9) << secondLine;
        EXPECT_GT(std::fabs(v1.z - v2.z), 0.5); // the two waves really differ
        atmosphere->airmassTree()->root->remove(wave.get());
        atmosphere->airmassTree()->root->remove(other.get());
    }
}

// Keeps what the wave draws.
class RecordingPainter : public VntAtmospherePainter
{
public:
    void setFog(float) override {}
    void drawLocalShape(const BtkVec3d&, double, double, const float* rgba, const VntLocalShape& shape) override
    {
        shapes.push_back(shape);
        colours.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
    }
    std::vector<VntLocalShape> shapes;
    std::vector<std::vector<float>> colours;
};

TEST_F(Wave, DebugDrawingShowsStreamlinesNearTheEyeHeightAndRotorsNearTheCrest)
{
    wave->buildDebugLines();
    ASSERT_EQ(wave->debugLines.size(), 5u);
    EXPECT_EQ(wave->debugLines[1].height, crest + 2080.0);
    EXPECT_EQ(wave->debugLines[1].dashCount, 30);
    EXPECT_EQ(wave->debugLines[1].vertices.size(), 30u * 15u * 3u);

    auto eyeAt = [](double latitudeDeg, double altitude) {
        const double lat = latitudeDeg * Vnt::degToRad, lon = crestLongitude * Vnt::degToRad;
        const double r = Vnt::earthRadius + altitude;
        return BtkVec3d(r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat));
    };
    RecordingPainter close;
    wave->drawDebug(close, eyeAt(crestLatitude, crest + 2080.0));
    // Three streamlines lie within a quarter of the top of the eye (30 dashes each), and six
    // rotor circles.
    ASSERT_EQ(close.shapes.size(), 3u * 30u + 6u);
    EXPECT_EQ(close.colours.front()[2], 0.8f); // streamlines blue
    EXPECT_EQ(close.colours.back()[0], 0.8f);  // rotors red
    // Dashes point downwind, here north: the arrow tip lies north of the dash.
    const std::vector<BtkVec3d>& dash = close.shapes.front().strips.front();
    ASSERT_EQ(dash.size(), 15u);
    EXPECT_GT(dash[14].x, dash[0].x);
    EXPECT_NEAR(dash[14].y, 0.0, 1e-3);

    // High above every streamline and 55 km away: nothing.
    RecordingPainter distant;
    wave->drawDebug(distant, eyeAt(crestLatitude + 0.5, crest + 20000.0));
    EXPECT_TRUE(distant.shapes.empty());
}

} // namespace
