/*
 * Builds a sky dome and colours its vertices from the sun's position and the turbidity. init
 * creates the geometry and sets the defaults; from then on setSunPosition leads to setSunAngles,
 * and that, like setTurbidity, recolours the whole dome through updateColors. Geometry and colours
 * share one layout: vertex 0 is the zenith, ring i starts at 1 + (i - 1) * segments, and ring
 * stacks + 1 is a skirt below the horizon. The z axis points down, so the zenith lies at -radius.
 */
#include "terrain/GgSky.h"

#include "base/BtkLogger.h"

#include "engine/GngIndexArray.h"
#include "engine/GngIndexRender.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr double degToRad = M_PI / 180.0;
constexpr double skirtTheta = 3.0543261909900767; // rad, 175 deg from the zenith
// Stops short of 90 degrees because perez divides by the cosine of this angle.
constexpr double ringSpan = 0.99 * M_PI / 2.0;     // rad, lowest ring 89.1 deg from the zenith

// Rows T^2, T, 1 by columns s^3, s^2, s, 1 of the zenith chromaticity polynomials.
constexpr double zenithX[3][4] = {{0.00166, -0.00375, 0.00209, 0.0},
                                  {-0.02903, 0.06377, -0.03203, 0.00394},
                                  {0.11693, -0.21196, 0.06052, 0.25886}};
constexpr double zenithY[3][4] = {{0.00275, -0.00610, 0.00317, 0.0},
                                  {-0.04214, 0.08970, -0.04153, 0.00516},
                                  {0.15346, -0.26756, 0.06670, 0.26688}};

// Evaluates the row vector (t^2, t, 1) times the matrix times the column (s^3, s^2, s, 1), with s
// the sun's zenith angle in radians.
double zenithChromaticity(const double (&matrix)[3][4], double t, double s)
{
    const double tv[3] = {t * t, t, 1.0};
    const double sv[4] = {s * s * s, s * s, s, 1.0};
    double sum = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            sum += tv[r] * matrix[r][c] * sv[c];
    return sum;
}

// The argument order matters for NaN: std::max(0.0, v) then returns 0, so a failed colour
// computation ends as black instead of spreading.
float clamp01(double v)
{
    return float(std::min(1.0, std::max(0.0, v)));
}

// Gamma on r, g, b (a negative linear value maps to 0), then every channel into 0..1.
GngVec4f displayColor(const GngVec4f& linear, double gamma)
{
    // With gamma 2.5 a linear 0.5 becomes 0.5^0.4, about 0.76. Alpha is clamped without the gamma.
    GngVec4f out;
    for (int c = 0; c < 3; ++c)
        out[c] = linear[c] > 0.0f ? clamp01(std::pow(double(linear[c]), 1.0 / gamma)) : 0.0f;
    out[3] = clamp01(linear[3]);
    return out;
}

GngIndexRender* makeRender(GngScene* scene, GngIndexArray16* indices, const char* name)
{
    auto* render = new GngIndexRender(scene);
    render->setName(name);
    render->addIndexArray(indices);
    return render;
}
} // namespace

GgSky::GgSky() = default;

GgSky::~GgSky()
{
    colors = nullptr;
    vertices = nullptr;
    domeGroup = nullptr;
}

bool GgSky::init(GngScene* targetScene, int segmentCount, int stackCount, double domeRadius)
{
    scene = targetScene;
    // Vertices are addressed by 16-bit indices, hence the limit; 32 segments and 16 stacks need 32
    // * 17 + 1 = 545. The product is formed in long long so that large arguments are refused
    // instead of wrapping round.
    long long count = (long long)segmentCount * (stackCount + 1) + 1;
    if (segmentCount < 1 || stackCount < 1 || count >= 65536) {
        std::fprintf(stderr, "GgSky: no dome for %d segments and %d stacks\n", segmentCount, stackCount);
        return false;
    }
    buildDome(segmentCount, stackCount, domeRadius);
    // Turbidity and gamma must be in place before setSunAngles, which computes the first colours
    // from them.
    turbidity = 2.0;
    gamma = 2.5;
    setSunAngles(0.0, 45.0);
    return true;
}

// Ring 0 would be the zenith and ring stacks the lowest one at 89.1 degrees; with 9 stacks the
// rings are 9.9 degrees apart.
double GgSky::ringTheta(int ring) const
{
    return ring * ringSpan / stacks;
}

void GgSky::buildDome(int segmentCount, int stackCount, double domeRadius)
{
    if (segmentCount <= 0 || stackCount <= 0)
        return;
    segments = segmentCount;
    stacks = stackCount;
    radius = domeRadius;
    vertexCount = segments * (stacks + 1) + 1;

    domeGroup = new GngVertexArrayGroup(scene);
    domeGroup->setName("Sky Dome");
    vertices = new GngVertexArray3f(size_t(vertexCount));
    colors = new GngColorArray4ub(size_t(vertexCount));
    domeGroup->vertices = vertices.get();
    domeGroup->colours = colors.get();

    auto* state = new GngState();
    state->enable(GL_CULL_FACE);
    // The dome neither tests nor writes depth, so whatever is drawn after it covers it, however
    // small the radius.
    state->disable(GL_DEPTH_TEST);
    state->disable(GL_FOG);
    state->disable(GL_LIGHTING);
    state->setTextureModeOff(GL_TEXTURE_2D, 0);
    state->setAttribute(new GngDepthMask(0));
    domeGroup->setState(state);

    vertices->set(0, GngVec3d(0, 0, -radius));
    for (int i = 1; i <= stacks + 1; ++i) {
        // The extra last ring is the skirt, which carries the dome on below the horizon almost to
        // the nadir.
        double theta = i <= stacks ? ringTheta(i) : skirtTheta;
        for (int j = 0; j < segments; ++j) {
            double phi = j * 2.0 * M_PI / segments;
            vertices->set(size_t(1 + (i - 1) * segments + j),
                          GngVec3d(radius * std::cos(phi) * std::sin(theta), radius * std::sin(phi) * std::sin(theta),
                                   -radius * std::cos(theta)));
        }
    }

    // With 4 segments the fan is 0 1 2 3 4 1: the zenith, the first ring, and its first vertex
    // again to close the circle.
    auto* top = new GngIndexArray16(GL_TRIANGLE_FAN, 0);
    for (int j = 0; j <= segments; ++j)
        top->append(j);
    top->append(1);
    domeGroup->addChild(makeRender(scene, top, "Sky Dome Top"));
    for (int i = 1; i <= stacks; ++i) {
        // Joins ring i to ring i + 1, the last strip reaching the skirt. With 4 segments the first
        // strip is 1 5 2 6 3 7 4 8 1 5. Taking the upper ring first makes the triangles face
        // inwards; swapping the pair would let face culling remove them.
        auto* strip = new GngIndexArray16(GL_TRIANGLE_STRIP, 0);
        for (int j = 0; j < segments; ++j) {
            strip->append((i - 1) * segments + j + 1);
            strip->append(i * segments + j + 1);
        }
        strip->append((i - 1) * segments + 1);
        strip->append(i * segments + 1);
        char name[32];
        std::snprintf(name, sizeof name, "Sky Dome Layer %d", i);
        domeGroup->addChild(makeRender(scene, strip, name));
    }
}

// The longitude is not used, so hour counts as local time. The sine terms give the sun's
// declination for the day and correct the clock to solar time. The hour angle h starts at
// midnight, which is why cos(h) is subtracted: at t = 12 with no declination, latitude 50 gives an
// elevation of 40 degrees and an azimuth of 0.
void GgSky::setSunPosition(double latitude, double, int dayOfYear, double hour)
{
    double lat = latitude * degToRad;
    double j = dayOfYear;
    double delta = 0.4093 * std::sin(2.0 * M_PI * (j - 81.0) / 368.0);
    double t = hour + 0.170 * std::sin(4.0 * M_PI * (j - 80.0) / 373.0) - 0.129 * std::sin(2.0 * M_PI * (j - 8.0) / 355.0);
    double h = M_PI * t / 12.0;
    double elevation =
        std::asin(std::sin(lat) * std::sin(delta) - std::cos(lat) * std::cos(delta) * std::cos(h));
    double azimuth = std::atan2(-std::cos(delta) * std::sin(h),
                                -(std::cos(delta) * std::sin(lat) * std::cos(h) + std::cos(lat) * std::sin(delta)));
    logPrintf(LOG_DEBUG, "solar az = %g, elev = %g", azimuth / degToRad, elevation / degToRad);
    setSunAngles(azimuth / degToRad, elevation / degToRad);
}

void GgSky::setSunAngles(double azimuthDeg, double elevationDeg)
{
    double azimuth = azimuthDeg * degToRad;
    double elevation = elevationDeg * degToRad;
    sunAzimuth = azimuth;
    sunZenith = M_PI / 2.0 - elevation;
    // The vector points towards the sun: with z down, a positive elevation gives a negative z.
    // Azimuth 0 lies along negative x, the offset that updateColors makes up for.
    sunVector[0] = -std::cos(azimuth) * std::cos(elevation);
    sunVector[1] = -std::sin(azimuth) * std::cos(elevation);
    sunVector[2] = -std::sin(elevation);
    logPrintf(LOG_DEBUG, "vec sun = [%g %g %g]", sunVector[0], sunVector[1], sunVector[2]);
    updateColors();
}

void GgSky::setTurbidity(double t)
{
    turbidity = t;
    updateColors();
}

double GgSky::perez(const Coefficients& k, double theta, double sigma)
{
    double cosSigma = std::cos(sigma);
    return (1.0 + k.a * std::exp(k.b / std::cos(theta))) * (1.0 + k.c * std::exp(k.d * sigma) + k.e * cosSigma * cosSigma);
}

// Relative to the zenith, where theta is 0 and sigma equals the sun's zenith angle: there the
// ratio is 1 and the zenith values come through unchanged.
double GgSky::perezRatio(const Coefficients& k, double theta, double sigma) const
{
    return perez(k, theta, sigma) / perez(k, 0.0, sunZenith);
}

GgSky::Coefficients GgSky::luminanceCoefficients() const
{
    double t = turbidity;
    return {0.1787 * t - 1.4630, -0.3554 * t + 0.4275, -0.0227 * t + 5.3251, 0.1206 * t - 2.5771,
            -0.0670 * t + 0.3703};
}

GgSky::Coefficients GgSky::xCoefficients() const
{
    double t = turbidity;
    return {-0.0193 * t - 0.2592, -0.0665 * t + 0.0008, -0.0004 * t + 0.2125, -0.0641 * t - 0.8989,
            -0.0033 * t + 0.0452};
}

GgSky::Coefficients GgSky::yCoefficients() const
{
    double t = turbidity;
    return {-0.0167 * t - 0.2608, -0.0950 * t + 0.0092, -0.0079 * t + 0.2102, -0.0441 * t - 1.6537,
            -0.0109 * t + 0.0529};
}

GngVec4f GgSky::skyColor(double theta, double phi) const
{
    // Cosine of the angle between the viewed direction and the sun. Rounding can carry it slightly
    // past 1 or -1, where acos would return NaN, so the ends are handled separately.
    double cosSigma = std::sin(sunZenith) * std::sin(theta) * std::cos(sunAzimuth - phi) +
                      std::cos(sunZenith) * std::cos(theta);
    double sigma = cosSigma > 1.0 ? 0.0 : cosSigma < -1.0 ? M_PI : std::acos(cosSigma);

    double t = turbidity;
    double chi = (4.0 / 9.0 - t / 120.0) * (M_PI - 2.0 * sunZenith);
    // With the sun below the horizon chi and its tangent are negative and can pull the sum below
    // zero; the absolute value keeps the luminance usable.
    double zenithLuminance = std::fabs((4.0453 * t - 4.9710) * std::tan(chi) - 0.2155 * t + 2.4192);
    // The exponential compresses an open-ended luminance: large values approach 1 instead of being
    // cut off.
    double luminance = 1.0 - std::exp(-0.04 * perezRatio(luminanceCoefficients(), theta, sigma) * zenithLuminance);

    double x = zenithChromaticity(zenithX, t, sunZenith) * perezRatio(xCoefficients(), theta, sigma);
    double y = zenithChromaticity(zenithY, t, sunZenith) * perezRatio(yCoefficients(), theta, sigma);

    // Chromaticity x, y and luminance are turned into X, Y, Z and then into linear red, green and
    // blue. Components may still be negative or above 1 here; displayColor brings them into range.
    double bigX = x * luminance / y;
    double bigY = luminance;
    double bigZ = (1.0 - x - y) * luminance / y;
    return GngVec4f(float(3.240479 * bigX - 1.537150 * bigY - 0.498535 * bigZ),
                    float(-0.969256 * bigX + 1.875991 * bigY + 0.041556 * bigZ),
                    float(0.055648 * bigX - 0.204043 * bigY + 1.057311 * bigZ), 1.0f);
}

// Full brightness until the sun is 5 degrees below the horizon, then a linear fall: a zenith angle
// of 105 gives 0.5, and from 113 on it stays at 0.1.
double GgSky::dimmingFactor() const
{
    double l = 1.0 - (sunZenith / degToRad - 95.0) / 20.0;
    return std::min(1.0, std::max(0.1, l));
}

void GgSky::storeColor(int index, GngVec4f colour, double dimming)
{
    GngVec4f c = displayColor(colour, gamma);
    // Dimming comes after the gamma and scales alpha as well.
    for (int k = 0; k < 4; ++k)
        c[k] = float(c[k] * dimming);
    colors->set(size_t(index), c);
}

void GgSky::updateColors()
{
    double l = dimmingFactor();
    logPrintf(LOG_DEBUG, "GgSky: l_scale = %g", l);
    // Setters may be called before a dome exists; the sun and turbidity are then just stored.
    if (!colors || colors->size() < size_t(vertexCount))
        return;
    storeColor(0, skyColor(0.0, 0.0), l);
    for (int i = 1; i <= stacks; ++i) {
        double theta = ringTheta(i);
        for (int j = 0; j < segments; ++j) {
            // Half a turn is added because azimuth 0 lies along negative x. For a sun at azimuth 0
            // the vertices at angle pi get psi = 2 pi, whose difference from the sun has cosine 1,
            // so the glow sits where sunVector points.
            double psi = j * 2.0 * M_PI / segments + M_PI;
            if (psi > 2.0 * M_PI)
                psi -= 2.0 * M_PI;
            storeColor(1 + (i - 1) * segments + j, skyColor(theta, psi), l);
        }
    }
    // The skirt copies the bytes of the lowest ring above the horizon.
    for (int j = 0; j < segments; ++j) {
        // Copied and not computed, as the colour formula does not hold for directions below the
        // horizon.
        size_t index = size_t(1 + stacks * segments + j);
        const uint8_t* above = colors->store.element(index - size_t(segments));
        std::copy(above, above + 4, colors->store.element(index));
    }
    // The skirt's bytes were written straight into the store, so the buffer is marked as changed
    // by hand.
    colors->store.buffer.changed = true;
}

void GgSky::getSunColor(GngVec4f& out)
{
    // A sun near or below the horizon is read at the lowest ring's angle, which keeps the cosine
    // in perez above 0. The result has the gamma applied but not the dimming.
    double theta = std::min(sunZenith, ringSpan);
    out = displayColor(skyColor(theta, sunAzimuth), gamma);
    logPrintf(LOG_DEBUG, "Sun color = [%g %g %g %g], elev = %g", out[0], out[1], out[2], out[3], theta / degToRad);
}
