// The flight screen's render: the scene placed around the eye (floating origin), the
// pre-render pass, the world and cockpit passes, instruments, overlays and the per-frame
// housekeeping (screenshots, web images, canopy reflection, texture budget).
#include "sim/VntFlightModule.h"

#include "aircraft/VntAerotowLaunch.h"
#include "aircraft/VntAircraft.h"
#include "aircraft/VntAircraftVisual.h"
#include "aircraft/VntInstrumentPanelBase.h"
#include "aircraft/VntMPAircraft.h"
#include "aircraft/VntTowRope.h"
#include "aircraft/VntWinch.h"
#include "aircraft/VntWinchLaunch.h"
#include "base/BtkLogger.h"
#include "base/BtkMath.h"
#include "base/BtkMutex.h"
#include "base/BtkGeodesy.h"
#include "engine/GngCamera.h"
#include "engine/GngGLCalls.h"
#include "engine/GngLensFlare.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "flight/VntAircraftConfig.h"
#include "flight/VntHumanPilot.h"
#include "flight/VntTowHook.h"
#include "navdata/VntOptions.h"
#include "sim/VntApplication.h"
#include "sim/VntFlightHud.h"
#include "sim/VntFlightWidget.h"
#include "sim/VntPreRenderVisitor.h"
#include "sim/VntRenderRules.h"
#include "sim/VntSimGlobals.h"
#include "terrain/GgGeoGfxNode.h"
#include "terrain/GgTerrain.h"
#include "terrain/GgTerrainGroup.h"
#include "weather/VntAtmosphere.h"
#include "weather/VntCloudGroup.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace {
// Aircraft attitudes are in radians while cameras and scene nodes use degrees; dividing by this
// factor turns radians into degrees.
constexpr double degToRad = M_PI / 180.0;
constexpr double staleSeconds = 20.0;  // s without data before another player vanishes
constexpr float cockpitNear = 0.01f;   // m
constexpr int canopyTextureSize = 512; // pixels

// Fills only the 3x3 part and leaves the fourth row and column as the default constructor made
// them. The kind is tagged by hand, which holds only while the frame is a pure rotation.
GngMatrixd toMatrix(const VntFrameMatrix& frame)
{
    GngMatrixd matrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matrix.at(r, c) = frame.m[r][c];
    matrix.kind = GngKind::rotation;
    return matrix;
}

// Narrowing to float comes last: at the earth's radius of about 6.4 million metres a float steps
// by half a metre, so offsets from the render origin are formed in double first.
GngMatrix toFloat(const GngMatrixd& matrix)
{
    GngMatrix result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = float(matrix.m[i]);
    result.kind = matrix.kind;
    return result;
}

GngMatrixd translation(const BtkVec3d& offset)
{
    GngMatrixd matrix;
    matrix.makeTranslation(offset.x, offset.y, offset.z);
    return matrix;
}

// A visual that is missing or has no root counts as radius 0, so callers can pass a null pointer.
double boundRadius(VntAircraftVisual* visual)
{
    return visual && visual->root ? visual->root->getBound().radius : 0.0;
}

// A player whose last data is older than 20 s counts as gone.
bool isStale(VntAircraft* aircraft)
{
    auto* remote = dynamic_cast<VntMPAircraft*>(aircraft);
    // The cast gives null for a local aircraft, which therefore never goes stale.
    return remote && remote->dataAge() > staleSeconds;
}
} // namespace

// The steps depend on each other: placeEye sets the origin and view matrix that the visuals, ropes
// and view direction use, and the view direction must be known before the fog colour. The world is
// drawn next, then the cockpit over it, then the overlay over both.
void VntFlightModule::render()
{
    // Without a scene or camera the window is still cleared to black, so it shows no leftovers of
    // an earlier image.
    if (!scene || !camera) {
        GngGLCalls::viewport(0, 0, width, height);
        GngGLCalls::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
        GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    ++scene->frameNumber;
    // Held until the method returns, so the simulation state cannot change between the placing of
    // the eye and the last draw.
    BtkScopedLock lock(simulationLock());
    // The reader thread's results cannot free an area while this frame draws it.
    std::vector<BtkRefPtr<GgTerrain>> areas;
    // Copying the list takes a reference to each area, which keeps it alive for this frame even if
    // the group drops it meanwhile.
    if (terrainGroup)
        areas = terrainGroup->areas;
    for (auto& area : areas)
        area->dirtyBound();
    GngStateManager::makeCurrent(scene->stateManager());

    placeEye();
    updateAtmosphereDrawing();
    updateAircraftVisuals();
    updateRopesAndWinches();
    updateViewDirection();
    if (theOptions.use_fog)
        updateFogColour();
    // The camera itself stays at the origin and looks along +x with -z as up, matching the axes x
    // forward and z down. All movement of the eye sits in the group matrices instead.
    camera->lookAt(0, 0, 0, 1, 0, 0, 0, 0, -1);
    // The cockpit pass and the canopy pass swap these two flags, so each frame sets them afresh
    // before the world is drawn.
    cockpitGroup->hidden = true;
    worldGroup->hidden = false;
    setProjection();

    if (wireframe) {
        if (sky.domeGroup)
            sky.domeGroup->hidden = true;
        // The saved polygon mode is restored after the cockpit pass, so the world and cockpit
        // appear as lines while the docked instruments and the overlay stay filled. The sky dome
        // is hidden for the same span.
        GngGLCalls::pushAttrib(GL_POLYGON_BIT);
        GngGLCalls::polygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    {
        VntPreRenderVisitor prepare(camera.get());
        prepare.terrainShadows = theOptions.terrain_shadows;
        // viewChanged lifts the usual cloud limit for one pass and is cleared at once, so the
        // larger job after a change of view is done a single time.
        prepare.cloudLimit = viewChanged ? -1 : 10;
        viewChanged = false;
        scene->root->accept(prepare);
    }
    // Through the state cache, so that it knows what GL holds.
    if (GngStateManager* manager = GngStateManager::current()) {
        manager->disableTexMode(GL_TEXTURE_2D, 0);
        manager->applyAttribute(blendFunc.get());
    }
    // Cleared only after the pre-render pass, so that nothing that pass may draw into the colour
    // or depth buffer remains under the world.
    GngGLCalls::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        GngRenderVisitor world(camera.get());
        camera->apply();
        scene->root->accept(world);
        world.renderBins();
    }
    if (viewAircraft && viewAircraft->instrumentPanel)
        viewAircraft->instrumentPanel->updateFrame(frameTime, &flightContext);
    renderCockpit();
    if (wireframe) {
        GngGLCalls::popAttrib();
        if (sky.domeGroup)
            sky.domeGroup->hidden = false;
    }
    if (viewAircraft && viewAircraft->instrumentPanel)
        viewAircraft->instrumentPanel->drawDocked(width, height);
    drawOverlay();

    if (loadingFade > 0) {
        const double now = wallMilliseconds();
        if (loadingFadeRestart)
            loadingFadeStart = now;
        else
            loadingFade = float(1.0 - (now - loadingFadeStart) * 0.5);
        if (loadingFade < 0)
            loadingFade = 0;
        hud->drawLoadingScreen(loadingFade, -1.0f, nullptr);
    }
    GngGLCalls::flush();
    // frameTime divided by timeScale gives real seconds: 0.08 s of simulated time at x4 is 0.02 s
    // on the clock.
    if (application)
        application->webOutput(frameTime / timeScale);
    if (screenshotRequested) {
        // only a written file is reported as saved
        if (application && application->grabScreenshot())
            showMessage("Screen shot saved", 1.0, 0);
        // Dropped even when the grab failed, so one request makes one attempt and does not repeat
        // each frame.
        screenshotRequested = false;
    }
    // Comes after the web image and the screenshot, because this pass clears and redraws the
    // colour buffer that is bound.
    if (theOptions.canopy_reflection_mode != 0 && insideViewActive())
        renderCanopyReflection();
    trimTextures();
    loadingFadeRestart = false;
}

// The render origin is the viewed aircraft's reference point; the local frame there turns
// earth-centred offsets into north-east-down, the camera's transform turns those into the
// camera's axes (x forward, z down).
void VntFlightModule::placeEye()
{
    GngMatrixd localFrame;
    viewMatrix.makeIdentity();
    // The camera moves in real time, so a head turn does not speed up with the simulation. It has
    // to run before the view transform below reads the cameras.
    updateCameraOrientation(frameTime / timeScale);
    if (viewAircraft) {
        // Without a viewed aircraft the origin stays where the last frame left it, and the view
        // matrix remains the identity.
        eyePosition = VntAircraftState::earthCentredOf(viewAircraft->latitude, viewAircraft->longitude,
                                                       viewAircraft->altitude);
        localFrame = toMatrix(viewAircraft->earthToLocal);
        viewMatrix = cameraViewTransform(*viewAircraft);
    }
    Btk::renderOrigin = eyePosition;
    flightContext.sceneOrigin = eyePosition;
    // The true eye for the terrain's level of detail: the origin moved back by the view.
    GngMatrixd inverse = viewMatrix;
    // When the affine shortcut refuses the matrix, the general inverse reads its input from a
    // fresh copy of viewMatrix, not from the result of the failed attempt.
    if (!inverse.invertAffine()) {
        GngMatrixd copy = viewMatrix;
        inverse.invert(copy);
    }
    // The last column of the inverse is the camera's position in local axes. localToEarth turns it
    // into an earth-centred offset, which is added to the origin.
    const BtkVec3d eyeLocal(inverse.at(0, 3), inverse.at(1, 3), inverse.at(2, 3));
    GgTerrain::eyePoint = eyePosition + (viewAircraft ? transformVector(viewAircraft->localToEarth, eyeLocal) : eyeLocal);

    surfaceGroup->matrix = toFloat(viewMatrix);
    surfaceGroup->dirtyBound();
    geocentricGroup->matrix = toFloat(localFrame);
    geocentricGroup->dirtyBound();
    if (cloudGroup) {
        // The clouds keep an origin of their own. The two large earth-centred positions are
        // subtracted in double, and only the much smaller difference becomes float.
        const BtkVec3d offset = cloudGroup->origin() - eyePosition;
        cloudXform->matrix.makeTranslation(float(offset.x), float(offset.y), float(offset.z));
        cloudXform->dirtyBound();
    }
}

// The thermal cores (Ctrl+t) are drawn around the player, relative to this frame's origin.
void VntFlightModule::updateAtmosphereDrawing()
{
    if (!atmosphere)
        return;
    atmosphere->drawEye = eyePosition;
    atmosphere->drawPlayer = playerAircraft != nullptr;
    if (playerAircraft) {
        atmosphere->drawLatitude = playerAircraft->latitude;
        atmosphere->drawLongitude = playerAircraft->longitude;
    }
    atmosphere->thermalDrawDistance = theOptions.thermal_draw_distance;
}

GngMatrixd VntFlightModule::insideHeadTransform(VntAircraft& aircraft) const
{
    // headShift is added in the aircraft's body axes, so moving the head stays relative to the
    // cockpit whatever the attitude. Without a configuration the eye sits at the body's reference
    // point.
    const BtkVec3d eye = (aircraft.config ? aircraft.config->eyePosition : BtkVec3d()) + headShift;
    GngMatrixd roll;
    roll.makeIdentity();
    if (headRoll != 0.0) {
        // The head tracker's roll turns the view about its own axis.
        roll.at(1, 1) = roll.at(2, 2) = std::cos(headRoll);
        roll.at(1, 2) = std::sin(headRoll);
        roll.at(2, 1) = -std::sin(headRoll);
        roll.kind = GngKind::rotation;
    }
    // Read from right to left: the eye is moved to the origin, the inside camera's rotation is
    // applied, and the head roll comes last, about the x axis that by then points along the line
    // of sight.
    return GngMatrixd::product(roll, GngMatrixd::product(insideCamera.rotation, translation(-eye)));
}

GngMatrixd VntFlightModule::cameraViewTransform(VntAircraft& aircraft)
{
    // Local axes are turned into body axes first and into the camera's axes after that, so the
    // inside view follows each bank and pitch of the aircraft.
    if (currentCamera == &insideCamera)
        return GngMatrixd::product(insideHeadTransform(aircraft), toMatrix(aircraft.localToBody));
    VntViewCamera& view = *currentCamera;
    if (view.mode == VntViewCamera::Spot && terrainSurface) {
        // Keep the eye at least 1 m over the ground behind the aircraft.
        const double ground = std::cos(view.pitch * degToRad) * view.distance;
        double lat = 0, lon = 0;
        destinationPoint(aircraft.latitude, aircraft.longitude, view.heading + 180.0, ground, lat, lon);
        if (terrainSurface->querySurface(lat, lon, view.surfaceQuery)) {
            const double floor = view.surfaceQuery.elevation + 1.0;
            const double eyeHeight = aircraft.altitude - std::sin(view.pitch * degToRad) * view.distance;
            if (floor > eyeHeight && ground > 0) {
                // The pitch is taken from the floor's height relative to the aircraft. With the
                // aircraft at 100 m, a distance of 30 m and a pitch of +20, the eye would be at
                // 89.7 m; ground at 94 m puts the floor at 95 m, so the pitch drops to about +10.
                // The new pitch is stored in the camera and carries over to later frames.
                view.pitch = -std::atan2(floor - aircraft.altitude, ground) / degToRad;
                view.updateRotation();
            }
        }
    }
    return outsideViewTransform(aircraft, view);
}

// The inside view shows the viewed aircraft's cockpit, every other view its outside.
void VntFlightModule::placeViewedModels()
{
    if (!viewAircraft)
        return;
    const bool inside = insideViewActive();
    if (VntAircraftVisual* exterior = viewAircraft->exteriorVisual)
        if (exterior->root)
            exterior->root->hidden = inside || isStale(viewAircraft);
    if (VntAircraftVisual* interior = viewAircraft->interiorVisual)
        if (interior->root) {
            interior->root->hidden = !(inside && showCockpit);
            if (auto* top = dynamic_cast<GngTransform*>(interior->root.get())) {
                // The interior is drawn in body axes directly in front of the eye, so it takes the
                // head transform alone, without the aircraft's attitude or position.
                top->matrix = toFloat(insideHeadTransform(*viewAircraft));
                top->dirtyBound();
            }
        }
}

void VntFlightModule::updateAircraftVisuals()
{
    // Runs before the loop because the loop reads the hidden flags it sets. An exterior hidden for
    // an earlier inside view is shown again below, while that of the aircraft now viewed from
    // inside stays hidden.
    placeViewedModels();
    for (VntAircraft* aircraft : aircraftList) {
        VntAircraftVisual* visual = aircraft->exteriorVisual;
        if (!visual || !visual->root)
            continue;
        if (isStale(aircraft)) {
            visual->root->hidden = true;
            continue;
        }
        if (visual->root->hidden && !(aircraft == viewAircraft && insideViewActive()))
            visual->root->hidden = false;
        // Moving parts freeze during a pause or the quit prompt, but the node below is still
        // placed, since the eye can move around a halted aircraft.
        if (!paused && !quitPromptShown)
            aircraft->updateVisual(frameTime, &flightContext);
        if (GgGeoGfxNode* node = visual->geoNode.get()) {
            node->latitude = aircraft->latitude;
            node->longitude = aircraft->longitude;
            node->altitude = aircraft->altitude;
            node->roll = aircraft->roll / degToRad;
            node->pitch = aircraft->pitch / degToRad;
            node->heading = aircraft->heading / degToRad;
            // Position, attitude and local frame are copied straight from the aircraft, so their
            // dirty flags are cleared. matrixDirty is set all the same, because the render origin
            // moves from frame to frame.
            const BtkVec3d& p = aircraft->earthPosition;
            node->position[0] = p.x;
            node->position[1] = p.y;
            node->position[2] = p.z;
            node->attitude = toFloat(toMatrix(aircraft->localToBody));
            node->localFrame = toFloat(toMatrix(aircraft->earthToLocal));
            node->positionDirty = false;
            node->attitudeDirty = false;
            node->matrixDirty = true;
            node->dirtyBound();
        }
    }
}

void VntFlightModule::updateRopesAndWinches()
{
    if (aerotowLaunch && towRope) {
        // Rope and cable shapes are computed relative to the eye position, so they have to be
        // updated again each frame, after placeEye.
        towRope->updateShape(playerAircraft, towplane, eyePosition);
        towRope->hidden = false;
    } else if (towRope) {
        towRope->hidden = true;
    }
    // Uses the same 20 s limit as isStale, so a rope vanishes together with its glider. It is
    // false for a null glider, which lets the conditions below use the pointer after testing it.
    auto fresh = [](VntMPAircraft* glider) { return glider && glider->dataAge() <= staleSeconds; };
    for (RemoteLaunch& launch : remoteLaunches) {
        VntMPAircraft* glider = launch.glider;
        if (launch.rope) {
            const bool shown = fresh(glider) && launch.towplane && launch.towplane->active && glider->towHook &&
                               glider->towHook->engaged;
            launch.rope->hidden = !shown;
            if (shown)
                launch.rope->updateShape(glider, launch.towplane, eyePosition);
        }
        if (launch.winch) {
            // Either hook counts as being on the cable. The winch also stays visible without a
            // hooked glider while it is still active.
            const bool hooked = glider && ((glider->winchHook && glider->winchHook->engaged) ||
                                           (glider->towHook && glider->towHook->engaged));
            const bool shown = fresh(glider) && (hooked || launch.winch->active);
            launch.winch->hidden = !shown;
            if (shown) {
                launch.winch->updateCableEnd(glider);
                launch.winch->updateCableShape(eyePosition);
            }
        }
    }
    if (winchLaunch && winch) {
        winch->updateCableShape(eyePosition);
        winch->hidden = false;
    } else if (winch) {
        winch->hidden = true;
    }
}

void VntFlightModule::updateViewDirection()
{
    GngMatrixd inverse = viewMatrix;
    if (!inverse.invertAffine()) {
        GngMatrixd copy = viewMatrix;
        inverse.invert(copy);
    }
    // The first column of the inverse is the camera's forward axis in north-east-down. A zero
    // length would make the division meaningless, so north stands in for it.
    BtkVec3d forward(inverse.at(0, 0), inverse.at(1, 0), inverse.at(2, 0));
    const double length = forward.length();
    viewDirection = length > 0 ? forward / length : BtkVec3d(1, 0, 0);
}

void VntFlightModule::updateFogColour()
{
    if (!sky.colors || sky.segments < 1 || sky.stacks < 1)
        return;
    double azimuth = std::atan2(viewDirection.y, viewDirection.x) / degToRad;
    // atan2 gives -180 to 180 degrees, and the lookup gets a compass angle: looking west gives
    // -90, which becomes 270.
    if (azimuth < 0)
        azimuth += 360.0;
    // The lowest ring of the dome above the horizon.
    const int ringStart = 1 + (sky.stacks - 1) * sky.segments;
    const int index = VntRenderRules::fogVertex(azimuth, sky.segments, ringStart);
    // A negative index turns into a huge size_t, so this one test covers both ends of the colour
    // array.
    if (size_t(index) >= sky.colors->size())
        return;
    const GngVec4f colour = sky.colors->get(size_t(index));
    GngGLCalls::fogfv(GL_FOG_COLOR, colour.data());
}

void VntFlightModule::setProjection()
{
    const bool inside = insideViewActive();
    const double altitude = viewAircraft ? viewAircraft->altitude : 0.0;
    double horizon = VntRenderRules::horizonDistance(altitude);
    // Nothing can be seen beyond the visibility, so a hazy day pulls the far plane in and leaves
    // more depth precision for what is near.
    if (atmosphere)
        horizon = std::min(horizon, atmosphere->visibility);
    const double nearPlane = VntRenderRules::nearPlane(inside, currentCamera->distance,
                                                       viewAircraft ? boundRadius(viewAircraft->exteriorVisual) : 0.0);
    const double farPlane = VntRenderRules::farPlane(horizon, nearPlane);
    const double fov = inside ? insideCamera.fieldOfView : theOptions.fov_angle;
    // A window of height 0, as during a resize, gets a square aspect instead of a division by
    // zero.
    const double aspect = height > 0 ? double(width) / height : 1.0;
    camera->setViewport(0, 0, width, height);
    camera->setPerspective(float(fov), float(aspect), float(nearPlane), float(farPlane));
}

void VntFlightModule::renderCockpit()
{
    if (!insideViewActive() || !viewAircraft || !showCockpit)
        return;
    VntAircraftVisual* interior = viewAircraft->interiorVisual;
    if (!interior || !interior->root)
        return;
    // The cockpit has its own near and far planes, so the world's depth values do not compare with
    // it and could cut holes into it. The colours stay and show through the canopy.
    GngGLCalls::clear(GL_DEPTH_BUFFER_BIT);
    // The extra metre keeps the far plane beyond the near one even when the interior's radius is
    // 0.
    camera->setNearFar(cockpitNear, float(boundRadius(interior) + 1.0));
    cockpitGroup->hidden = false;
    worldGroup->hidden = true;
    GngRenderVisitor cockpit(camera.get());
    camera->apply();
    scene->root->accept(cockpit);
    cockpit.renderBins();
}

void VntFlightModule::drawOverlay()
{
    hud->beginOverlay();
    hud->draw(*this);
    for (const auto& widget : rootWidgets)
        widget->draw();
    // Closed windows leave the list; the menu bar only fades and stays for the whole flight.
    rootWidgets.remove_if([this](const BtkRefPtr<VntFlightWidget>& widget) {
        return widget != menuBarWidget && !widget->isShown();
    });
    if (chatWindow)
        chatWindow->draw();

    if (theOptions.g_effects && viewAircraft && viewAircraft->humanPilot) {
        // The sign selects the colour: 0.4 covers the view with black at 40 percent, -0.4 with red
        // at 40 percent. Values within 0.01 of zero draw nothing.
        const double v = viewAircraft->humanPilot->blackoutLevel;
        if (v > 0.01)
            drawFullScreenQuad(0, 0, 0, float(std::min(1.0, v)));
        else if (v < -0.01)
            drawFullScreenQuad(1, 0, 0, float(std::min(1.0, -v)));
    }
    if (theOptions.sun_glare && sunGlare > 0) {
        const BtkVec3d sunDirection(sky.sunVector[0], sky.sunVector[1], sky.sunVector[2]);
        // Glare starts when the cosine between view and sun reaches 0.7, about 45 degrees off.
        // With sunGlare at 1, a cosine of 0.85 gives g = 0.5 and an alpha of 0.25; looking
        // straight at the sun gives 0.5, so the picture never turns fully white there.
        const double g = (viewDirection.dot(sunDirection) - 0.7) * sunGlare / 0.3;
        if (g >= 0)
            drawFullScreenQuad(1, 1, 1, float(g * 0.5));
    }
    hud->endOverlay();
}

// Covers the window whatever projection the overlay left: both matrices are the identity
// for the quad and restored after it.
void VntFlightModule::drawFullScreenQuad(float red, float green, float blue, float alpha)
{
    GngStateManager* manager = GngStateManager::current();
    if (!manager)
        return;
    // The early return above comes before this push, so the state and matrix stacks stay balanced
    // on each path.
    manager->pushState();
    manager->resetTextureUnits();
    manager->disable(GL_LIGHTING);
    manager->disable(GL_DEPTH_TEST);
    manager->enable(GL_BLEND);
    manager->setColor(GngVec4f(red, green, blue, alpha));
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    GngGLCalls::begin(GL_QUADS);
    // With both matrices at identity, the corners from -1 to 1 are the edges of the viewport.
    GngGLCalls::vertex2f(-1, -1);
    GngGLCalls::vertex2f(1, -1);
    GngGLCalls::vertex2f(1, 1);
    GngGLCalls::vertex2f(-1, 1);
    GngGLCalls::end();
    // Popped in the reverse order: the modelview stack is still selected here, so it goes first,
    // then projection. The method leaves modelview selected for the drawing that follows.
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    manager->popState();
}

void VntFlightModule::trimTextures()
{
    GngTextureManager* textures = scene->textureManager();
    if (!textures || textures->cleanup() <= 0)
        return;
    int used = 0, budget = 0;
    {
        // Both figures are read under the texture lock, so the log shows a pair that belongs
        // together.
        BtkScopedLock lock(textures->lock);
        used = textures->usedBytes;
        budget = textures->budget;
    }
    logPrintf(LOG_DEBUG, "Texture cache cleanup: %d/%d", used, budget);
    scene->displayListFrame = scene->frameNumber;
}

// The cockpit as the pilot's eye mirrored in the canopy would see it, into the canopy
// texture: mode 1 only when the cockpit asks for it, mode 2 every frame.
void VntFlightModule::renderCanopyReflection()
{
    VntAircraftVisual* interior = viewAircraft ? viewAircraft->interiorVisual : nullptr;
    auto* top = interior ? dynamic_cast<GngTransform*>(interior->root.get()) : nullptr;
    if (!top)
        return;
    // In mode 1 the request flag is cleared at the end of the pass, so one request gives one new
    // reflection.
    if (theOptions.canopy_reflection_mode == 1 && !interior->canopyRefreshRequested)
        return;
    // beginCanopyRender is tried only when the option allows FBOs. If it fails, the picture is
    // drawn into the current buffer and copied into the texture afterwards.
    const bool useFbo = theOptions.use_fbo && interior->beginCanopyRender();
    GngGLCalls::clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BtkRefPtr<GngCamera> mirror(new GngCamera());
    mirror->lookAt(0, 0, 0, 1, 0, 0, 0, 0, -1);
    mirror->setPerspective(90.0f, 0.3f, cockpitNear, float(boundRadius(interior) + 1.0));
    mirror->setViewport(0, 0, canopyTextureSize, canopyTextureSize);
    cockpitGroup->hidden = false;
    worldGroup->hidden = true;

    const GngMatrix saved = top->matrix;
    const BtkVec3d eye = viewAircraft->config ? viewAircraft->config->eyePosition : BtkVec3d();
    const BtkVec3d centre(interior->canopyRefPoint[0], interior->canopyRefPoint[1], interior->canopyRefPoint[2]);
    // Reflects the eye in the horizontal plane through the canopy's reference point. With the eye
    // at z = -0.8 and the centre at -1.1 the mirrored eye is at -1.4, above the canopy since z
    // points down. dz is then 0.3, and with dx = 0.5 the pitch becomes about -31 degrees.
    const BtkVec3d mirrored(eye.x, eye.y, 2.0 * centre.z - eye.z);
    const double dx = centre.x - mirrored.x, dz = centre.z - mirrored.z;
    // Pitched towards the centre: down (negative) when the centre lies below the eye (z down).
    const double pitch = std::atan2(std::fabs(dz), std::fabs(dx)) / degToRad * (dz > 0 ? -1.0 : 1.0);
    VntViewCamera look(VntViewCamera::Spot);
    look.pitch = pitch;
    look.updateRotation();
    top->matrix = toFloat(GngMatrixd::product(look.rotation, translation(-mirrored)));
    top->dirtyBound();
    // The mirrored eye lies beyond the canopy, whose inner surface would stand between it and the
    // cockpit. It also carries the texture that is being made, so it is left out of this pass.
    interior->setCanopyInsideVisible(false);
    ++scene->frameNumber;
    {
        GngRenderVisitor pass(mirror.get());
        mirror->apply();
        scene->root->accept(pass);
        pass.renderBins();
    }
    if (useFbo)
        interior->endCanopyRender();
    else
        interior->copyCanopyTexture(canopyTextureSize);
    interior->setCanopyInsideVisible(true);
    // The interior's matrix, the canopy and the two group flags are put back, so the borrowed
    // scene is again as the main view expects it.
    top->matrix = saved;
    top->dirtyBound();
    interior->canopyRefreshRequested = false;
    cockpitGroup->hidden = true;
    worldGroup->hidden = false;
}

double VntFlightModule::wallMilliseconds() const
{
    using namespace std::chrono;
    // The steady clock is not moved by changes to the system time. Counting in microseconds keeps
    // the fraction: 1500 become 1.5 ms.
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}
