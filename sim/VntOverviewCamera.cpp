/*
 * Places a camera at a distance, heading and pitch from a target point and turns mouse and wheel
 * input into changes of these. The target tracks the viewed aircraft through follow until a press
 * picks a point on the ground. enter saves display settings before overriding them and leave works
 * from those copies, so enter has to come first. The eye position is derived, which is why the
 * input handlers that move the camera finish with updateEye.
 */
#include "sim/VntOverviewCamera.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkGeodesy.h"
#include "base/VntTerrainSurface.h"
#include "navdata/VntOptions.h"
#include "sim/VntFlightModule.h"
#include "sim/VntSimGlobals.h"
#include "terrain/GgRayIntersectVisitor.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double degToRad = M_PI / 180.0;
constexpr double earthRadius = 6378000.0; // m
constexpr double noHeight = 99999.0;      // m: queries at or above this found no terrain

// fmod keeps the sign, so -90 needs the extra turn to become 270; 540 becomes 180.
double belowFullCircle(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}
} // namespace

void VntOverviewCamera::enter(double lat, double lon, double alt, double dist, VntFlightModule& flight)
{
    flight_ = &flight;
    latitude = lat;
    longitude = lon;
    altitude = alt;
    updateLocalFrame();
    setOrientation(0.0, -45.0);
    distance = dist;
    applyDistance();
    updatePixelScale();
    updateEye();
    // Must be read before the calls below change them, or leave would restore the overview's own
    // settings.
    savedTaskDisplay = flight.taskMarksShown();
    savedRibbons = flight.ribbonsShown();
    savedLabelMode = labelMode;
    following = true;
    rotating = panning = false;
    if (serverFlags & 0x02)
        flight.setRibbonsVisible(true);
    labelMode = 1;
    flight.setLabelsVisible(true);
    flight.showTaskMarks(true);
    flight.setLensFlareVisible(false);
    flight.setCloudsVisible(false);
    flight.setFog(false);
}

void VntOverviewCamera::leave(VntFlightModule& flight)
{
    flight.showTaskMarks(savedTaskDisplay);
    flight.setRibbonsVisible(savedRibbons);
    labelMode = savedLabelMode;
    if (labelMode != 0)
        flight.setLabelsVisible(true);
    flight.setSkyDomeVisible(true);
    flight.setSunVisible(true);
    flight.setLensFlareVisible(true);
    flight.setCloudsVisible(true);
    flight.setFog(true);
}

void VntOverviewCamera::follow(VntFlightModule& flight)
{
    // Once a pick has cleared following, the target stays where the user put it.
    if (!following || !flight.viewAircraft)
        return;
    latitude = flight.viewAircraft->latitude;
    longitude = flight.viewAircraft->longitude;
    altitude = flight.viewAircraft->altitude;
    updateLocalFrame();
}

bool VntOverviewCamera::nearestHit(const std::vector<GgRayHit>& hits, BtkVec3d& point)
{
    const GgRayHit* best = nullptr;
    // A negative t lies behind the ray's start and is skipped: of -3, 7 and 2, the hit at 2 wins.
    // Without a hit, point is left unchanged.
    for (const GgRayHit& hit : hits)
        if (hit.t >= 0 && (!best || hit.t < best->t))
            best = &hit;
    if (best)
        point = best->point;
    return best != nullptr;
}

void VntOverviewCamera::mousePress(int x, int y, int pressedButtons)
{
    if (pressedButtons == 1) {
        BtkVec3d hit;
        if (following && flight_ && flight_->viewAircraft && flight_->pickWindowCentre(hit)) {
            const double r = hit.length();
            if (r > 0) {
                // Converts the earth-centred hit to angles on a sphere: z = r / 2 gives acos 60,
                // so latitude 30. The test on r avoids dividing by zero.
                latitude = 90.0 - std::acos(hit.z / r) / degToRad;
                longitude = std::atan2(hit.y, hit.x) / degToRad;
                altitude = r - earthRadius;
                applyDistance();
                updateLocalFrame();
                following = false;
            }
        }
        // Taken after the pick, so the drag starts from the new target.
        panStartX = x;
        panStartY = y;
        panStartLatitude = latitude;
        panStartLongitude = longitude;
        panning = true;
    } else if (pressedButtons == 4) {
        rotateStartX = x;
        rotateStartY = y;
        rotateStartHeading = heading;
        rotateStartPitch = pitch;
        rotating = true;
    }
    updateEye();
}

void VntOverviewCamera::mouseDrag(int x, int y)
{
    if (panning) {
        const double dx = x - panStartX, dy = y - panStartY;
        const double pixels = std::sqrt(dx * dx + dy * dy);
        // The target moves against the drag: 10 pixels to the right at heading 0 gives 90 + 180 =
        // 270, west, so the ground follows the pointer. Working from the press position keeps
        // rounding errors from adding up.
        const double bearing = belowFullCircle(std::atan2(dx, dy) / degToRad + heading + 180.0);
        destinationPoint(panStartLatitude, panStartLongitude, bearing, pixels * pixelScale * distance, latitude,
                         longitude);
        double height = 0;
        // Where no terrain is found, the target keeps its previous altitude.
        if (terrainHeight(latitude, longitude, height) && height < noHeight)
            altitude = height;
        updateLocalFrame();
    }
    if (rotating) {
        // A drag across the full width turns 180 degrees. From heading 170, a quarter width gives
        // 215, wrapped to -145.
        double h = double(x - rotateStartX) / viewportWidth * 180.0 + rotateStartHeading;
        if (h > 180.0)
            h -= 360.0;
        else if (h < -180.0)
            h += 360.0;
        double ground = 0;
        terrainHeight(eyeLatitude, eyeLongitude, ground);
        ground += 1.0;
        double p;
        if (ground > eyeHeight + altitude)
            p = -std::atan2(ground, distance) / degToRad;
        else
            p = std::clamp(double(y - rotateStartY) / viewportHeight * 90.0 + rotateStartPitch, -90.0, 90.0);
        setOrientation(h, p);
    }
    updateEye();
}

void VntOverviewCamera::mouseRelease(int, int, int releasedButtons)
{
    // Tested as bits, so a value of 5 ends both gestures.
    if (releasedButtons & 1)
        panning = false;
    if (releasedButtons & 4)
        rotating = false;
}

void VntOverviewCamera::wheel(int delta)
{
    // The step is a tenth of the current distance, so one notch in and one out do not cancel:
    // 1000, 900, 990.
    const double step = distance * 0.1;
    distance += delta <= 0 ? step : -step;
    applyDistance();
    if (flight_) {
        const bool sky = distance <= skyDistance;
        flight_->setSkyDomeVisible(sky);
        flight_->setSunVisible(sky);
    }
    updateEye();
}

void VntOverviewCamera::setViewport(int w, int h)
{
    // Both sizes are divisors in mouseDrag and updatePixelScale, so they never drop below 1.
    viewportWidth = std::max(1, w);
    viewportHeight = std::max(1, h);
    updatePixelScale();
}

void VntOverviewCamera::updateEye()
{
    // The eye height is relative to the target's altitude. Pitch -45 at distance 1000 puts the eye
    // 707 above the target and 707 behind it, opposite to the heading.
    eyeHeight = std::sin(-pitch * degToRad) * distance;
    destinationPoint(latitude, longitude, belowFullCircle(heading + 180.0), std::cos(-pitch * degToRad) * distance,
                     eyeLatitude, eyeLongitude);
}

bool VntOverviewCamera::terrainHeight(double lat, double lon, double& height)
{
    if (!flight_ || !flight_->terrainSurface || !flight_->terrainSurface->querySurface(lat, lon, surfaceQuery))
        return false;
    height = surfaceQuery.elevation;
    return true;
}

void VntOverviewCamera::updatePixelScale()
{
    // Width seen by one pixel per unit of distance: a 60 degree angle over 1000 pixels gives
    // 0.00115, or about 11.5 per pixel at distance 10000.
    pixelScale = float(2.0 * std::tan(theOptions.fov_angle * degToRad / 2.0) / viewportHeight);
}
