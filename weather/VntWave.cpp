/*
 * Computes the air motion of a standing wave downwind of a crest and draws it for debugging. A
 * query is turned into the wave's flat frame, checked against its domain, and traced by calcH0 to
 * the upwind height of the streamline through it; the slope of that streamline then tilts the
 * layer wind found at that height. Points below the lowest streamline get a blend of surface wind
 * and rotor instead. The solved height is kept in startHeight for the next query, so getWind
 * changes the object and calls on one wave must not overlap. The debug lines must be built before
 * drawDebug can show them.
 */
#include "weather/VntWave.h"

#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntAtmospherePainter.h"
#include "weather/VntLogForm.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double scale = Vnt::earthRadius * Vnt::degToRad; // m per degree of latitude
constexpr double twoPi = 2.0 * M_PI;

// Unit vector from the crest to another point, on the flat frame at the crest.
VntWaveAxis axisTo(double latitude, double longitude, double cosLatitude, double toLatitude, double toLongitude)
{
    VntWaveAxis axis;
    axis.east = cosLatitude * (toLongitude - longitude) * scale;
    axis.north = (toLatitude - latitude) * scale;
    const double length = std::sqrt(axis.east * axis.east + axis.north * axis.north);
    // Coincident points leave a zero vector instead of dividing by zero.
    if (length > 0.0) {
        axis.east /= length;
        axis.north /= length;
    }
    return axis;
}


bool isFinite(const BtkVec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

VntWave::VntWave(VntAtmosphere* atmosphere_, double latitude_, double longitude_, double crestHeight_, double top_,
                 double heading_, double wavelength_, double amplitude_, double trainCount, double width_,
                 int32_t lineIndex_)
    : atmosphere(atmosphere_), latitude(latitude_), longitude(longitude_), heading(heading_),
      crestHeight(crestHeight_), top(top_), wavelength(wavelength_), amplitude(amplitude_),
      trainLength(trainCount * wavelength_), width(width_), startHeight(top_ / 2.0), lineIndex(lineIndex_),
      cosLatitude_(std::cos(latitude_ * Vnt::degToRad))
{
    // The end and side points serve twice: they fix the two axes of the wave frame and they extend
    // the bounding box.
    kind = AIRMASS | WAVE;
    double endLatitude, endLongitude, sideLatitude, sideLongitude, otherLatitude, otherLongitude;
    destinationPoint(latitude, longitude, heading, trainLength, endLatitude, endLongitude);
    destinationPoint(latitude, longitude, heading + 90.0, width / 2.0, sideLatitude, sideLongitude);
    destinationPoint(latitude, longitude, heading + 270.0, width / 2.0, otherLatitude, otherLongitude);
    alongAxis = axisTo(latitude, longitude, cosLatitude_, endLatitude, endLongitude);
    acrossAxis = axisTo(latitude, longitude, cosLatitude_, sideLatitude, sideLongitude);
    extendBox(latitude, longitude);
    extendBox(endLatitude, endLongitude);
    extendBox(sideLatitude, sideLongitude);
    extendBox(otherLatitude, otherLongitude);
    // The box also holds the whole domain getWind answers for (from half a wavelength
    // upwind of the crest, 0.75 widths to each side); narrower, the quadtree would hide the
    // wave's edges and the wind would jump at the crest line and at half the width.
    auto corner = [this](double x, double y) {
        double alongLatitude, alongLongitude, cornerLatitude, cornerLongitude;
        // Distances are passed as positive values, so a negative x or y turns the heading round
        // instead.
        destinationPoint(latitude, longitude, x >= 0.0 ? heading : heading + 180.0, std::fabs(x), alongLatitude,
                         alongLongitude);
        destinationPoint(alongLatitude, alongLongitude, y >= 0.0 ? heading + 90.0 : heading + 270.0, std::fabs(y),
                         cornerLatitude, cornerLongitude);
        extendBox(cornerLatitude, cornerLongitude);
    };
    // For a wavelength of 6000 m, a train of 18000 m and a width of 2000 m the corners lie at x =
    // -3000 and 18000, y = -1500 and 1500. These limits must match the domain test in getWind.
    for (double x : {-wavelength / 2.0, trainLength})
        for (double y : {-0.75 * width, 0.75 * width})
            corner(x, y);
}

double VntWave::envelope(double x) const
{
    // Four parabolas joined without a jump in value or slope. With a wavelength of 6000 and a
    // train of 18000, the result is 0.5 at x = 1500, 1 at 3000, 0.5 again at 12000 and 0 from
    // 21000 on.
    const double a = wavelength / 2.0, length = trainLength;
    if (x < 0.0)
        return 0.0;
    if (x < a / 2.0)
        return 2.0 * (x / a) * (x / a);
    if (x < a)
        return 1.0 - 2.0 * ((x - a) / a) * ((x - a) / a);
    if (x < a + length / 2.0)
        return 1.0 - 2.0 * ((x - a) / length) * ((x - a) / length);
    if (x < a + length)
        return 2.0 * ((x - a - length) / length) * ((x - a - length) / length);
    return 0.0;
}

// The streamlines lean slightly downwind with height (m).
double VntWave::phaseShift(double h0) const
{
    if (h0 >= top)
        return 0.6;
    // Grows from 0 at h0 = 0 to 0.6 at the top, quickest low down: half-way up it is already 0.45.
    const double f = 1.0 - h0 / top;
    return 0.6 * (1.0 - f * f);
}

double VntWave::streamHeight(double x, double h0) const
{
    // The offset of a sixth of a wavelength puts the first trough, where s is half a wavelength,
    // about a third of a wavelength downwind of the crest. getWind repeats this expression for its
    // weight, so the two must change together.
    const double s = x + wavelength / 6.0 + phaseShift(h0);
    if (s <= 0.0)
        return h0;
    // The factor is 1 at h0 = 0, 0.5 from both formulas at half the top, and 0 at the top. Outside
    // that range it stays 0 and the height comes back unchanged.
    double vertical = 0.0; // the displacement is largest low down and ends at the top
    if (h0 >= 0.0 && h0 < top / 2.0)
        vertical = 1.0 - 2.0 * (h0 / top) * (h0 / top);
    else if (h0 >= top / 2.0 && h0 < top)
        vertical = 2.0 * ((top - h0) / top) * ((top - h0) / top);
    return h0 + amplitude * envelope(s) * std::cos(twoPi * s / wavelength) * vertical;
}

void VntWave::waveFrame(double pointLatitude, double pointLongitude, double& x, double& y) const
{
    // Offsets in metres are projected on the two unit axes. The longitude scale is that of the
    // crest's latitude, matching axisTo, so the frame is accurate only near the crest.
    const double north = (pointLatitude - latitude) * scale;
    const double east = (pointLongitude - longitude) * scale * cosLatitude_;
    x = north * alongAxis.north + east * alongAxis.east;
    y = north * acrossAxis.north + east * acrossAxis.east;
}

double VntWave::layerStrength(double altitude) const
{
    BtkVec3d direction;
    double strength = 0.0;
    atmosphere->getLayerWind(altitude, direction, strength);
    return strength;
}

// Newton's method from the last solution, which neighbouring queries of one aircraft share.
bool VntWave::calcH0(double x, double z, double& h0, double& blend)
{
    // No streamline is displaced by more than the amplitude, so the solution must lie within one
    // amplitude of z, and between 0 and the top.
    const double lo = std::max(0.0, z - amplitude), hi = std::min(top, z + amplitude);
    h0 = (startHeight >= lo && startHeight <= hi) ? startHeight : z;
    bool settled = false, left = false;
    for (int i = 0; i < 30 && !settled && !left; ++i) {
        const double f = streamHeight(x, h0) - z;
        // Central difference over 2 m of upwind height, in place of an analytic derivative.
        const double slope = (streamHeight(x, h0 + 1.0) - streamHeight(x, h0 - 1.0)) / 2.0;
        const double step = f / slope;
        h0 -= step;
        // Leaving the bracket is tested before convergence, so a tiny last step that lands outside
        // is not accepted as a solution. A point below the crest height ends here when its search
        // goes under 0, which leads to the surface layer below.
        if (!std::isfinite(step) || h0 < lo || h0 > hi) // a flat spot gives 0 / 0
            left = true;
        else if (std::fabs(step) < 1.0)
            settled = true;
    }
    if (settled) {
        blend = 1.0;
        return true;
    }
    if (!left)
        logError() << "calcH0 failed, max iterations reached! (h1 = " << z << ", h0 = " << h0 << ")";

    // Below the lowest streamline: the surface layer down to 1.1 amplitudes under the crest.
    if (h0 >= top || h0 > 0.0 || z < -1.1 * amplitude)
        return false;
    h0 = 0.0;
    // Runs from 0 at the bottom of the surface layer to 1 at the lowest streamline. With an
    // amplitude of 200 and that streamline at -100, z = -160 gives 60 / 120 = 0.5. The streamline
    // sinks at most one amplitude, so the divisor keeps at least a tenth of a positive amplitude.
    blend = std::max(0.0, (z + 1.1 * amplitude) / (streamHeight(x, 0.0) + 1.1 * amplitude));
    return true;
}

void VntWave::logInvalid(const char* what, const BtkVec3d& v, double strength, double slope, double angle,
                         const BtkVec3d* direction) const
{
    logWarning() << what << Vnt::vectorLogForm(v);
    logDebug() << "str   = " << strength;
    logDebug() << "ds    = " << slope;
    logDebug() << "angle = " << angle;
    logDebug() << "o     = " << width / 2.0;
    if (direction)
        logDebug() << "dir   = " << Vnt::vectorLogForm(*direction);
}

bool VntWave::getWind(double pointLatitude, double pointLongitude, double altitude, BtkVec3d& velocity,
                      double& turbulenceOut, double& weight, double& lateralWeight)
{
    double x, y;
    waveFrame(pointLatitude, pointLongitude, x, y);
    // All rejections up to the calcH0 call come before any output is written, which keeps the
    // caller's values intact on false.
    if (x > trainLength || x < -wavelength / 2.0 || y > 0.75 * width || y < -0.75 * width ||
        altitude < crestHeight - 1.1 * amplitude || altitude > crestHeight + top)
        return false;
    const double across = std::fabs(y);
    // Full weight to a quarter of the width, then linear to 0 at three quarters. Two waves side by
    // side one width apart thus add up to 1: at 0.3 widths from one, the weights are 0.9 and 0.1.
    const double fy = across <= width / 4.0 ? 1.0 : 1.0 - (across - width / 4.0) / (width / 2.0);

    const double z = altitude - crestHeight;
    double h0 = 0.0, blend = 1.0;
    if (!calcH0(x, z, h0, blend))
        return false;
    // In the surface layer this stores 0, so the next solve starts at the lowest streamline if its
    // bracket allows.
    startHeight = h0;

    // Along the streamline at the layer wind of its upwind height.
    const double slope = (streamHeight(x + 1.0, h0) - streamHeight(x - 1.0, h0)) / 2.0;
    const double angle = std::atan(slope);
    const double strength = layerStrength(crestHeight + h0);
    double u = std::cos(angle) * strength;
    // Negative because w is positive downwards: a rising streamline gives rising air. The speed
    // along the streamline remains the layer wind: slope 0.1 at 20 m/s gives u = 19.9 and w =
    // -1.99.
    double w = -std::sin(angle) * strength;
    // Only logged; the value is still used. The check before returning is the one that replaces a
    // bad velocity.
    if (std::sqrt(u * u + w * w) > 50.0)
        logInvalid("VntWave: Invalid wind vector 1: ", BtkVec3d(u, 0.0, w), strength, slope, angle, nullptr);

    turbulenceOut = 0.0;
    if (blend < 1.0) {
        // Towards the bottom the flow turns into the horizontal wind of that level, and the
        // vertical part fades to 0.
        const double surface = layerStrength(crestHeight - 1.1 * amplitude);
        u = (1.0 - blend) * surface + blend * u;
        w = blend * w;
        // Counts the stretches between troughs. With a wavelength of 6000, x from 2000 up to 8000
        // belongs to rotor 1, centred at 5000; nearer the crest the number is 0 and there is no
        // rotor.
        const int rotor = int(std::floor((x + wavelength / 6.0 - wavelength / 2.0) / wavelength)) + 1;
        if (rotor >= 1) {
            // The rotor turns with the reversed flow at its bottom, rising on its upwind side.
            const double centre = rotor * 5.0 * wavelength / 6.0;
            const double dx = x - centre;
            const double r = std::sqrt(dx * dx + z * z);
            // Zero straight above the centre, where the rotor blows downwind at q; straight below,
            // the cosine is -1 and it blows upwind.
            const double theta = std::atan2(z, dx) - M_PI / 2.0;
            const double rotorEnvelope = envelope(centre);
            const double q = 0.5 * layerStrength(crestHeight);
            const double ur = q * std::cos(theta), wr = -q * std::sin(theta);
            double k;
            // Inside 10 m the rotor replaces the flow and its speed falls linearly to 0 at the
            // centre, where the angle has no meaning. Both branches give k = 1 at 10 m, so the
            // wind does not jump there.
            if (r < 10.0) {
                k = r / 10.0;
                u = k * ur;
                w = k * wr;
            } else {
                // The rotor fades out over its envelope times the amplitude: with 0.8 and 200 m, k
                // is 0.5 at r = 90 and 0 from r = 170.
                k = std::max(0.0, 1.0 - (r - 10.0) / (rotorEnvelope * amplitude));
                u = (1.0 - k) * u + k * ur;
                w = (1.0 - k) * w + k * wr;
            }
            turbulenceOut = 0.3 * q * k * rotorEnvelope;
        }
    }

    BtkVec3d direction;
    double pointStrength = 0.0;
    // The direction comes from the point's own altitude, while the speed above came from the
    // streamline's upwind height. pointStrength is only logged.
    atmosphere->getLayerWind(altitude, direction, pointStrength);
    velocity = BtkVec3d(direction.x * u, direction.y * u, w);
    weight = envelope(x + wavelength / 6.0 + phaseShift(h0));
    lateralWeight = fy;
    // Non-finite values, or speeds above about 141 m/s, become still air. The call still returns
    // true, with weights and turbulence as computed.
    if (!isFinite(velocity) || velocity.length2() > 20000.0) {
        logInvalid("VntWave: Invalid wind vector: ", velocity, pointStrength, slope, angle, &direction);
        velocity = BtkVec3d();
    }
    return true;
}

void VntWave::buildDebugLines()
{
    debugLines.clear();
    for (int i = 0; i < 5; ++i) {
        // With a top of 10000 the lines start at 100, 2080, 4060, 6040 and 8020 m above the crest.
        const double h0 = 100.0 + i * (top - 100.0) / 5.0;
        VntWaveStreamline line;
        line.height = crestHeight + h0;
        line.dashCount = int32_t(trainLength / 600.0);
        line.vertices.reserve(size_t(line.dashCount) * 15 * 3);
        auto add = [&line](double x, double y, double z) {
            line.vertices.push_back(float(x));
            line.vertices.push_back(float(y));
            line.vertices.push_back(float(z));
        };
        for (int j = 0; j < line.dashCount; ++j) {
            // Declared outside the loop because the arrow's base reuses the height of the last
            // pair, which lies at the same x.
            double z = 0.0;
            // Six pairs 40 m apart make a 200 m dash; with the three arrow vertices that is 15,
            // the count drawDebug relies on.
            for (int k = 0; k <= 5; ++k) {
                const double x = 600.0 * j + 40.0 * k;
                z = -(crestHeight + streamHeight(x, h0));
                add(x, 25.0, z);
                add(x, -25.0, z);
            }
            const double x = 600.0 * j + 200.0;
            add(x, 50.0, z);
            add(x, -50.0, z);
            add(x + 50.0, 0.0, -(crestHeight + streamHeight(x + 50.0, h0)));
        }
        debugLines.push_back(std::move(line));
    }
}

void VntWave::drawDebug(VntAtmospherePainter& painter, const BtkVec3d& eye) const
{
    // Positions are passed to the painter relative to the eye.
    const BtkVec3d origin = Vnt::earthCentred(latitude, longitude, 0.0) - eye;
    const double h = heading * Vnt::degToRad, c = std::cos(h), s = std::sin(h);
    // Wave frame (x downwind, y to the right of it, z down) into north-east-down.
    auto local = [c, s](double x, double y, double z) { return BtkVec3d(x * c - y * s, x * s + y * c, z); };

    const double eyeHeight = eye.length() - Vnt::earthRadius;
    for (const VntWaveStreamline& line : debugLines) {
        // Full strength at the line's own height, gone a quarter of the top above or below it:
        // 2500 m for a top of 10000.
        const double fade = 1.0 - std::fabs(eyeHeight - line.height) / (top / 4.0);
        if (fade <= 0.0)
            continue;
        for (int j = 0; j < line.dashCount; ++j) {
            VntLocalShape shape;
            shape.strips.emplace_back();
            // Each dash takes 15 vertices of 3 floats, so the stride of 45 must follow any change
            // in buildDebugLines.
            const float* v = line.vertices.data() + size_t(j) * 45;
            for (int k = 0; k < 15; ++k)
                shape.strips.back().push_back(local(v[3 * k], v[3 * k + 1], v[3 * k + 2]));
            // Opacity falls from 0.6 at the first dash to 0 at the last, times the height fade.
            // The lower bound of 1 avoids 0 / 0 when there is a single dash.
            const float rgba[4] = {0.0f, 0.0f, 0.8f,
                                   float((1.0 - double(j) / std::max(1, line.dashCount - 1)) * 0.6 * fade)};
            painter.drawLocalShape(origin, latitude, longitude, rgba, shape);
        }
    }

    // Rotor circles fade out within 10 km of the crest.
    const double eyeLatitude = std::asin(eye.z / std::max(1.0, eye.length()));
    const double eyeLongitude = std::atan2(eye.y, eye.x);
    double course, distance;
    greatCircleDistBearing(eyeLatitude, eyeLongitude, latitude * Vnt::degToRad, longitude * Vnt::degToRad, course,
                           distance);
    const double near = std::max(0.0, 1.0 - distance / 10000.0);
    if (near <= 0.0)
        return;
    const double radius = amplitude / 2.0, stepDeg = 4.0;
    for (int i = 1; i <= 2; ++i) {
        const float rgba[4] = {0.8f, 0.0f, 0.0f, float((1.0 - i / 3.0) * 0.6 * near)};
        for (double offset : {-width / 4.0, 0.0, width / 4.0}) {
            VntLocalShape shape;
            // The same centre as in getWind, at crest height; z is negative because it points
            // down.
            const double cx = i * 5.0 * wavelength / 6.0, cz = -crestHeight;
            // Clockwise seen with downwind to the right: back upwind along the bottom.
            auto point = [&](double deg, double y) {
                const double a = -deg * Vnt::degToRad;
                return local(cx + radius * std::cos(a), offset + y, cz - radius * std::sin(a));
            };
            // Each quarter is a band of ten pairs from 0 to 36 degrees with an arrowhead to 44,
            // leaving a gap before the next.
            for (int quarter = 0; quarter < 4; ++quarter) {
                const double start = 90.0 * quarter;
                std::vector<BtkVec3d> strip;
                for (int k = 0; k < 10; ++k) {
                    strip.push_back(point(start + k * stepDeg, 25.0));
                    strip.push_back(point(start + k * stepDeg, -25.0));
                }
                shape.strips.push_back(std::move(strip));
                shape.triangles.push_back(point(start + 36.0, -50.0));
                shape.triangles.push_back(point(start + 36.0, 50.0));
                shape.triangles.push_back(point(start + 44.0, 0.0));
            }
            painter.drawLocalShape(origin, latitude, longitude, rgba, shape);
        }
    }
}
