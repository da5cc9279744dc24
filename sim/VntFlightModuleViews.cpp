// The flight screen's view switches and the per-frame orientation of the current camera.
#include "sim/VntFlightModule.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkGeodesy.h"
#include "base/BtkLogger.h"
#include "base/BtkRandom.h"
#include "base/VntTerrainSurface.h"
#include "engine/GngCamera.h"
#include "engine/GngLensFlare.h"
#include "engine/GngScene.h"
#include "flight/VntAircraftConfig.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "sim/VntHeadTracker.h"
#include "sim/VntSimGlobals.h"
#include "terrain/GgRayIntersectVisitor.h"
#include "terrain/GgTerrainGroup.h"

#include <algorithm>
#include <cmath>

namespace {
// The unnumbered angles in this code come in two units: aircraft attitude and rates are in
// radians, camera angles in degrees, so values are converted where they cross over.
constexpr double degToRad = M_PI / 180.0;
constexpr double radToDeg = 57.29577951308232;
// A drop distance of 1000 m northward comes to about 0.009 degrees of latitude.
constexpr double degreesPerMetre = 1.0 / (60.0 * 1852.0); // one nautical mile per arc minute
// Equal to one degree per second.
constexpr double slowYawRate = 0.017453292519943295;     // rad/s: below it the flyby stands aside
constexpr double flybyEyeHeight = 1.75;                   // m above the ground at least
constexpr double atRestSpeed = 0.1;                       // m/s: no sink allowance below it

// Copies only the nine rotation elements and marks the result as a pure rotation. A caller that
// adds a translation must widen the kind itself, as fromCameraPoint does.
GngMatrixd frameToMatrix(const VntFrameMatrix& frame)
{
    GngMatrixd matrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix.at(r, c) = frame.m[r][c];
    matrix.kind = GngKind::rotation;
    return matrix;
}

// True course (degrees, 0 .. 360) and ground distance (m) from point 1 to point 2.
void courseAndDistance(double lat1, double lon1, double lat2, double lon2, double& course, double& ground)
{
    double reversed = 0;
    greatCircleDistBearing(lat1 * degToRad, lon1 * degToRad, lat2 * degToRad, lon2 * degToRad, reversed, ground);
    // The bearing comes back counted the other way round, so it is mirrored: 90 gives 270, and -90
    // gives 450, which fmod brings to 90. An input above 360 leaves a negative remainder, which
    // the next test lifts into range.
    course = std::fmod(360.0 - reversed * radToDeg, 360.0);
    if (course < 0)
        course += 360.0;
}

// Degrees from -180 to 180, with x as the north and y as the east component, as placeFlyby uses
// it. With no horizontal movement atan2(0, 0) yields 0, which is north.
double groundTrack(const VntAircraft& aircraft)
{
    return std::atan2(aircraft.localVelocity.y, aircraft.localVelocity.x) * radToDeg;
}
} // namespace

// Has to run while currentCamera still points at the camera being left; after the switch the test
// could no longer tell that the overview was showing.
void VntFlightModule::leaveOverview()
{
    if (currentCamera == &overviewCamera)
        overviewCamera.leave(*this);
}

// The common path of the view setters except the overview's. It does not check for a viewed
// aircraft, so setters whose view depends on one test that first.
void VntFlightModule::switchView(VntViewCamera& view, bool lensFlareShown)
{
    leaveOverview();
    viewChanged = true;
    currentCamera = &view;
    setLensFlareVisible(lensFlareShown);
}

void VntFlightModule::setInsideView()
{
    if (viewAircraft)
        switchView(insideCamera, false);
}

void VntFlightModule::setSpotView()
{
    if (viewAircraft)
        switchView(spotCamera, true);
}

void VntFlightModule::setFixedView()
{
    if (viewAircraft)
        switchView(fixedCamera, true);
}

void VntFlightModule::setFlybyView(bool)
{
    if (!viewAircraft)
        return;
    // The camera gets its place before it becomes current. placeFlyby dereferences viewAircraft,
    // hence the test above.
    placeFlyby();
    switchView(flybyCamera, true);
}

// Where a camera that needs a place of its own starts: the viewed aircraft, else the
// current camera's own place when it has one, else the start point at sea level.
static void startingPoint(const VntFlightModule& flight, double fallbackLat, double fallbackLon, double& lat,
                          double& lon, double& alt)
{
    if (flight.viewAircraft) {
        lat = flight.viewAircraft->latitude;
        lon = flight.viewAircraft->longitude;
        // A latitude of -9999 marks a camera that has no place of its own.
        alt = flight.viewAircraft->altitude;
    } else if (flight.currentCamera->latitude != -9999) {
        lat = flight.currentCamera->latitude;
        lon = flight.currentCamera->longitude;
        alt = flight.currentCamera->altitude;
    } else {
        lat = fallbackLat;
        lon = fallbackLon;
        alt = 0;
    }
}

// Works without a viewed aircraft too. The switch comes last because startingPoint reads the place
// of the camera that is still current; with no aircraft, the free camera then takes over where the
// previous camera stood.
void VntFlightModule::setFreeFlightView()
{
    VntFreeFlightCamera& free = freeFlightCamera;
    startingPoint(*this, startLatitude, startLongitude, free.latitude, free.longitude, free.altitude);
    free.stop();
    free.bank = 0;
    free.flightPitch = 0;
    free.flightHeading = viewAircraft ? groundTrack(*viewAircraft) : 0.0;
    free.updateLocalFrame();
    free.updateAttitude();
    // The old task is dropped first, so none is left over when the aircraft has no task. Otherwise
    // the camera holds its own task object instead of sharing the aircraft's pointer.
    free.task.reset();
    if (viewAircraft && viewAircraft->task)
        free.task = std::make_shared<VntTask>(*viewAircraft->task);
    switchView(free, true);
}

void VntFlightModule::setChaseView()
{
    if (!viewAircraft)
        return;
    switchView(chaseCamera, true);
    startChase();
}

// Seeds the emptied camera with the present pose at zero elapsed time, because a frame may run no
// physics sub-step and so add no pose before the camera is next updated.
void VntFlightModule::startChase()
{
    chaseCamera.reset();
    addChasePose(0.0);
}

// Needs a viewed aircraft. step() calls it after each sub-step of that aircraft while the chase
// view is current, so dt is simulated time.
void VntFlightModule::addChasePose(double dt)
{
    const VntAircraft& a = *viewAircraft;
    chaseCamera.addPose(dt, a.latitude, a.longitude, a.altitude, a.roll * radToDeg, a.pitch * radToDeg,
                        a.heading * radToDeg);
}

// Carries out the switch itself because this camera also needs the window size and a starting
// point. The point is found before currentCamera changes, as startingPoint may fall back on the
// outgoing camera's place.
void VntFlightModule::setOverviewView()
{
    double lat = 0, lon = 0, alt = 0;
    startingPoint(*this, startLatitude, startLongitude, lat, lon, alt);
    leaveOverview();
    viewChanged = true;
    currentCamera = &overviewCamera;
    overviewCamera.setViewport(width, height);
    overviewCamera.enter(lat, lon, alt, 10000.0, *this);
}

// Ahead on the track at the height the aircraft will have when it passes; aside of the
// track in straight flight so that it flies by rather than through the camera.
void VntFlightModule::placeFlyby()
{
    const VntAircraft& a = *viewAircraft;
    const double drop = theOptions.flyby_drop_distance;
    double track = groundTrack(a);
    // In near-straight flight the bearing is turned 5 to 15 degrees to a random side. With a drop
    // distance of 1000 m the camera stands about 87 to 259 m beside the track. In a turn the
    // aircraft curves off the line anyway.
    if (std::fabs(a.bodyRates.z) < slowYawRate) {
        const double turn = 5.0 + 10.0 * Btk::rand() / double(BtkRandom::max);
        track += (Btk::rand() % 2 == 0) ? turn : -turn;
    }
    VntViewCamera& fly = flybyCamera;
    // Latitude is set first because the longitude step divides by its cosine: at 60 degrees north
    // a degree of longitude is half as long, so the same distance needs twice the degrees.
    fly.latitude = a.latitude + drop * degreesPerMetre * std::cos(track * degToRad);
    fly.longitude = a.longitude + drop * degreesPerMetre * std::sin(track * degToRad) / std::cos(fly.latitude * degToRad);
    // Stays at sea level when there is no terrain surface or the query fails.
    double ground = 0;
    if (terrainSurface && terrainSurface->querySurface(fly.latitude, fly.longitude, fly.surfaceQuery))
        ground = fly.surfaceQuery.elevation;
    // At rest the sink over the drop distance is 0/0: no allowance then.
    const double sink = a.speed > atRestSpeed ? a.localVelocity.z * drop / a.speed : 0.0;
    // Up to 20 m above or below the expected height. For example, 1000 m at 25 m/s takes 40 s, so
    // a sink of 1 m/s lowers the camera by 40 m before this scatter; the ground clearance then
    // sets the lower limit.
    const double scatter = -20.0 + 40.0 * Btk::rand() / double(BtkRandom::max);
    fly.altitude = std::max(ground + flybyEyeHeight, a.altitude - sink + scatter);
}

// Keeps the camera standing and turns it after the aircraft. Once the slant distance exceeds the
// switch distance, the camera is placed ahead again and all the measurements are renewed, since
// the old ones belong to the old place.
void VntFlightModule::orientFlyby()
{
    VntViewCamera& fly = flybyCamera;
    const VntAircraft& a = *viewAircraft;
    double course = 0, ground = 0;
    courseAndDistance(fly.latitude, fly.longitude, a.latitude, a.longitude, course, ground);
    double rise = a.altitude - fly.altitude;
    double d = std::sqrt(ground * ground + rise * rise);
    // Written as a negation so that a NaN distance also leads to a new place.
    if (!(d <= theOptions.flyby_switch_distance)) {
        placeFlyby();
        courseAndDistance(fly.latitude, fly.longitude, a.latitude, a.longitude, course, ground);
        rise = a.altitude - fly.altitude;
        d = std::sqrt(ground * ground + rise * rise);
    }
    fly.setOrientation(course, std::atan2(rise, d) * radToDeg);
    fly.distance = d;
    fly.applyDistance();
}

// Null means there is nothing to watch; orientPadlock then returns false and the inside view is
// left to the head tracker or the automatic pan.
VntAircraft* VntFlightModule::padlockAircraft() const
{
    if (padlockTarget == AircraftList::iterator() || padlockTarget == const_cast<AircraftList&>(aircraftList).end())
        return nullptr;
    return *padlockTarget;
}

// Returns true when the padlock has claimed the view, which keeps updateCameraOrientation from
// applying the head tracker or automatic pan over it. Modes without a branch here return true with
// the camera left unturned.
bool VntFlightModule::orientPadlock()
{
    VntViewCamera& view = *currentCamera;
    VntAircraft* target = view.padlock ? padlockAircraft() : nullptr;
    if (!target)
        return false;
    double course = 0, ground = 0;
    // Handled before the count of aircraft, because a free camera can watch the only aircraft
    // there is, while the other views need a second one.
    if (view.mode == VntViewCamera::FreeFlight) {
        courseAndDistance(view.latitude, view.longitude, target->latitude, target->longitude, course, ground);
        view.setOrientation(course, std::atan2(target->altitude - view.altitude, ground) * radToDeg);
        return true;
    }
    if (aircraftList.size() <= 1)
        return false;
    if (target == viewAircraft) {
        cycleVisibleAircraft();
        if (target == viewAircraft)
            return true;
    }
    const VntAircraft& a = *viewAircraft;
    if (view.mode == VntViewCamera::Spot) {
        courseAndDistance(a.latitude, a.longitude, target->latitude, target->longitude, course, ground);
        view.setHeading(course);
    } else if (view.mode == VntViewCamera::Inside || view.mode == VntViewCamera::Fixed) {
        // The line of sight is turned into body axes: x forward, y right, z down. A target at
        // (100, 100, -50) is 150 m away, 45 degrees to the right and about 19.5 degrees up.
        const BtkVec3d toTarget = target->earthPosition - a.earthPosition;
        const BtkVec3d body = transformVector(a.earthToBody, toTarget);
        const double length = toTarget.length();
        const double h = std::atan2(body.y, body.x) * radToDeg;
        // The length test avoids 0/0 when both aircraft share one position. The fixed view follows
        // in heading only.
        if (view.mode == VntViewCamera::Inside && length > 0)
            view.setOrientation(h, std::asin(-body.z / length) * radToDeg);
        else
            view.setHeading(h);
    }
    return true;
}

// The head tracker's pose over the pan limits; the head moves within the pilot's limits.
void VntFlightModule::followHeadTracker()
{
    const VntHeadTracker& head = *trackIR;
    // The signs are flipped so that positive means right and up. Each direction has its own limit:
    // a tracker yaw of -0.5 turns the view half of the right-hand limit.
    const double yaw = -head.yaw, lift = -2.0 * head.pitch;
    const double h = yaw * (yaw < 0 ? theOptions.cam_max_pan_left : theOptions.cam_max_pan_right);
    const double p = lift * (lift < 0 ? theOptions.cam_max_pan_down : theOptions.cam_max_pan_up);
    insideCamera.setOrientation(h, p);
    headRoll = head.roll * M_PI / 2.0;
    const VntAircraftConfig* config = viewAircraft->config;
    const double forward = -head.x, right = -head.y, down = -head.z;
    // Without a configuration the shift stays at the zero that updateCameraOrientation set for
    // this frame.
    if (config)
        headShift = BtkVec3d(forward * (forward >= 0 ? config->cameraFront : config->cameraRear),
                             right * (right >= 0 ? config->cameraRight : config->cameraLeft),
                             down * (down >= 0 ? config->cameraBottom : config->cameraTop));
}

void VntFlightModule::autoPanInside(double realDt)
{
    const bool left = panLeftRequest, right = panRightRequest, up = panUpRequest, back = panDownRequest;
    double yawTarget = 0, pitchTarget = 0;
    if (left && right) {
        yawTarget = panYawTarget;
    } else if (back) {
        if (left)
            yawTarget = -90.0;
        else if (right)
            yawTarget = 90.0;
        else {
            // Looking straight back goes over the shoulder the view is already turned towards. The
            // target keeps the sign of the present pan, so the side does not flip on the way.
            yawTarget = autoPanRest[0] >= 0 ? 120.0 : -120.0;
            pitchTarget = 30.0;
        }
    } else {
        yawTarget = left ? -panYawTarget : right ? panYawTarget : 0.0;
        pitchTarget = up ? panPitchTarget : 0.0;
    }
    // Closes a fraction of the remaining gap each frame: at 0.02 s k is 0.1, so a pan from 0
    // towards 90 goes to 9, then 17.1, slowing as it nears the target.
    const double k = 5.0 * realDt;
    autoPanRest[0] += (yawTarget - autoPanRest[0]) * k;
    autoPanRest[1] += (pitchTarget - autoPanRest[1]) * k;

    const VntAircraft& a = *viewAircraft;
    // Past 90 degrees the bank is folded back, so 170 counts as 10 and the value has no jump at
    // 90.
    double bank = a.roll * radToDeg;
    const double nose = a.pitch * radToDeg;
    if (bank > 90.0)
        bank = 180.0 - bank;
    else if (bank < -90.0)
        bank = -180.0 - bank;
    // Fades the bank out as the nose nears the vertical: full at 60 degrees, half at 70, nothing
    // from 80 on.
    if (std::fabs(nose) > 60.0)
        bank *= std::max(0.0, (80.0 - std::fabs(nose)) / 20.0);
    if (!mouseLook) {
        // The glance into the turn is limited to 30 degrees, but the eased pan is added outside
        // the clamp so that it can reach 120. A 45 degree bank with a yaw rate of 0.2 rad/s gives
        // 4 + 18 = 22 degrees.
        const double h = std::clamp(20.0 * a.bodyRates.z + 0.4 * bank, -30.0, 30.0) + autoPanRest[0];
        const double p =
            std::clamp(0.3 * a.bodyRates.y * std::fabs(bank) - 0.3 * nose - 10.0, -30.0, 30.0) + autoPanRest[1];
        insideCamera.setOrientation(h, p);
    }
    // A request that did not come from the keys lasts one frame and must be made again for the
    // next; key requests stay set.
    if (!panRequestFromKeys)
        panLeftRequest = panRightRequest = panUpRequest = panDownRequest = false;
}

// Subtracts from the shift already in place, so it has to follow the head tracker and relies on
// headShift being reset each frame.
void VntFlightModule::applyGEffects()
{
    if (theOptions.g_effects)
        headShift -= viewAircraft->getLoadFactor() * 0.01;
    if (std::isnan(headShift.x) || std::isnan(headShift.y) || std::isnan(headShift.z))
        logDebug() << "eye_trans = NaN: DEBUG ME!";
}

void VntFlightModule::updateCameraOrientation(double realDt)
{
    // Read every frame: the first pose is what makes the tracker active.
    if (trackIR)
        trackIR->update();
    // These two cameras are served before the test for a viewed aircraft because they can run
    // without one.
    if (currentCamera == &freeFlightCamera)
        freeFlightCamera.update(realDt, terrainSurface.get());
    else if (currentCamera == &overviewCamera)
        overviewCamera.follow(*this);
    if (!viewAircraft)
        return;
    if (currentCamera == &chaseCamera)
        chaseCamera.update(*viewAircraft);
    // The flyby aims itself, so it skips the padlock and the head movement.
    if (currentCamera->mode == VntViewCamera::Flyby) {
        orientFlyby();
        return;
    }
    const bool inside = currentCamera == &insideCamera;
    if (inside) {
        // Cleared every frame; otherwise the load factor's shift would add up from frame to frame.
        headShift = BtkVec3d();
        headRoll = 0;
    }
    // The padlock is tried for the outside views too, and takes precedence over the tracker, which
    // takes precedence over the automatic pan.
    if (!orientPadlock() && inside) {
        if (trackIR && trackIR->active)
            followHeadTracker();
        else if (autoPan)
            autoPanInside(realDt);
    }
    if (inside)
        applyGEffects();
}

// p_camera = C × E × (L × p + aircraft − camera point): C the camera's own transform from
// the north-east-down frame at its point, E that frame from earth-centred axes, L the
// aircraft's local frame to earth-centred axes.
static GngMatrixd fromCameraPoint(const VntAircraft& aircraft, const GngMatrixd& cameraFromLocal,
                                  const VntGeoCamera& view)
{
    // For a rotation the transpose is the inverse, which turns local-to-earth into earth-to-local.
    GngMatrixd earthToLocal = view.localFrame;
    transposeMatrix(earthToLocal);
    GngMatrixd aircraftToEarth = frameToMatrix(aircraft.localToEarth);
    // Subtracting the two earth-centred points first leaves a short offset in the matrix instead
    // of coordinates of millions of metres.
    const BtkVec3d offset = VntAircraftState::earthCentredOf(aircraft.latitude, aircraft.longitude, aircraft.altitude) -
                            view.earthPosition();
    aircraftToEarth.at(0, 3) = offset.x;
    aircraftToEarth.at(1, 3) = offset.y;
    aircraftToEarth.at(2, 3) = offset.z;
    aircraftToEarth.kind = GngKind::rotation | GngKind::translation;
    return GngMatrixd::product(cameraFromLocal, GngMatrixd::product(earthToLocal, aircraftToEarth));
}

// The rightmost matrix acts first, so orbit turns the view and then applies the distance. The
// fixed view goes through body axes and banks with the aircraft; the default case stays in the
// local frame and does not. Flyby uses the default too, since orientFlyby has already set its
// direction and distance.
GngMatrixd VntFlightModule::outsideViewTransform(VntAircraft& aircraft, VntViewCamera& view)
{
    const GngMatrixd orbit = GngMatrixd::product(view.distanceMatrix, view.rotation);
    switch (view.mode) {
    case VntViewCamera::Fixed:
        return GngMatrixd::product(orbit, frameToMatrix(aircraft.localToBody));
    case VntViewCamera::FreeFlight:
        // Under padlock the direction was set by orientPadlock through the view's rotation;
        // otherwise the free camera's own attitude holds.
        return fromCameraPoint(aircraft, view.padlock ? orbit : freeFlightCamera.attitude, freeFlightCamera);
    case VntViewCamera::Chase:
        return fromCameraPoint(aircraft, GngMatrixd::product(view.distanceMatrix, chaseCamera.attitude), chaseCamera);
    case VntViewCamera::Overview:
        return fromCameraPoint(aircraft, orbit, overviewCamera);
    default:
        return orbit;
    }
}

// Sends a ray through the middle of the window into the scene. Returns false without a scene or
// camera; otherwise the result is that of nearestHit.
bool VntFlightModule::pickWindowCentre(BtkVec3d& point)
{
    if (!scene || !camera)
        return false;
    GgRayIntersectVisitor ray(camera.get(), width / 2, height / 2);
    scene->root->accept(ray);
    return VntOverviewCamera::nearestHit(ray.hits, point);
}

void VntFlightModule::setLabelsVisible(bool visible)
{
    if (labels)
        labels->hidden = !visible;
}

// Does nothing while there is no lens flare, so a view may be switched before one exists.
void VntFlightModule::setLensFlareVisible(bool visible)
{
    if (lensFlare)
        lensFlare->hidden = !visible;
}

void VntFlightModule::setSkyDomeVisible(bool visible)
{
    if (sky.domeGroup)
        sky.domeGroup->hidden = !visible;
}
