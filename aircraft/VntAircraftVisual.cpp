/*
 * Poses the named parts of an aircraft's inside or outside model, paints its registration texts
 * and prepares the reflection on its canopy. setExteriorModel or setInteriorModel comes first:
 * each puts the content under a centre-of-gravity transform, sets root and looks up the nodes by
 * name; bindGearNodes then needs that root. In each frame animate writes the positions from the
 * controls, engine and gear, and update follows, replacing the gear and canopy positions while a
 * timed movement runs. The options are read while the canopy is bound, so they have to be set
 * before the model.
 */
#include "aircraft/VntAircraftVisual.h"

#include "aircraft/VntAircraft.h"
#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngFBOTexture2.h"
#include "engine/GngFont.h"
#include "engine/GngIndexRender.h"
#include "engine/GngScene.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngTextTexture.h"
#include "engine/GngTexture2D.h"
#include "engine/GngTextureGen.h"
#include "engine/GngVertexArrayGroup.h"
#include "flight/VntAircraftControls.h"
#include "flight/VntEngineModel.h"
#include "navdata/VntOptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>

namespace {

constexpr int canopyTextureSize = 512;
constexpr double stoppedPropRpm = 200.0;

double clamp(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}

// Control position -1..1 as a node fraction 0..1.
double centred(double v)
{
    // The neutral position 0 gives 0.5, -1 gives 0, and an excessive 1.4 is held at 1.
    return (clamp(v, -1.0, 1.0) + 1.0) / 2.0;
}

void setAll(const VntAnimationList& nodes, double fraction)
{
    for (const auto& node : nodes)
        node->setPhase(fraction);
}

const VntOptions& optionsOr(const VntOptions* options)
{
    // The defaults are static so that the returned reference stays valid after the call.
    static const VntOptions defaults;
    return options ? *options : defaults;
}

// One step of a timed movement: rising from 0 in direction 1 when risingFirst, else falling
// from 1; the other direction the reverse. Returns the nodes' value while it runs.
bool advance(VntAircraftVisual::Animation& a, double dt, bool risingFirst, double& value)
{
    // An idle animation leaves value alone and returns false, so the caller keeps the position
    // that animate set.
    if (a.state == 0)
        return false;
    a.elapsed += dt;
    // The canopy passes risingFirst = true, so state 1 rises and state 2 falls. The gear passes
    // false, which swaps them: state 1 falls from 1 to 0.
    const bool rising = (a.state == 1) == risingFirst;
    const double t = a.elapsed / a.duration;
    // With a duration of 8 and 2 elapsed, t = 0.25: a rising movement stands at 0.25, a falling
    // one at 0.75.
    value = rising ? t : 1.0 - t;
    // The last step is cut to the exact end and the state goes idle, yet the result is still true,
    // so the caller writes the end position once.
    if (rising ? value >= 1.0 : value <= 0.0) {
        value = rising ? 1.0 : 0.0;
        a.state = 0;
    }
    return true;
}

// Begins a movement from its start value, which the nodes take at once. One already under way is
// not continued from where it stands but replaced.
void start(VntAircraftVisual::Animation& a, int state, const VntAnimationList& nodes, double startValue)
{
    a.state = state;
    a.elapsed = 0.0;
    setAll(nodes, startValue);
}

} // namespace

VntAircraftVisual::VntAircraftVisual() = default;
VntAircraftVisual::~VntAircraftVisual() = default;

// The exterior group itself stays root, so whatever already holds it in the scene needs no change;
// its children move one level down, under the new transform. A null model returns false before
// anything is altered.
bool VntAircraftVisual::setExteriorModel(GngGroup* exterior, VntAircraft* aircraft)
{
    if (!exterior)
        return false;
    root = exterior;
    model = exterior;
    cgTransform = new GngTransform(exterior->scene(), GngMatrix());
    cgTransform->setName(exterior->name() + " CG");
    // This is a copy of the child list, because the loop takes the children out of the group while
    // walking through them.
    const GngNodeList content = exterior->children();
    for (const auto& child : content) {
        cgTransform->addChild(child.get());
        exterior->removeChild(child.get());
    }
    exterior->addChild(cgTransform.get());
    return bindNodes(aircraft);
}

// Unlike the exterior, the interior group is kept whole and gets two new parents. root is then the
// topmost of these, not the group passed in, so the model belongs in the scene through root.
bool VntAircraftVisual::setInteriorModel(GngGroup* interior, VntAircraft* aircraft)
{
    if (!interior)
        return false;
    cgTransform = new GngTransform(interior->scene(), GngMatrix());
    cgTransform->setName(interior->name() + " CG");
    cgTransform->addChild(interior);
    BtkRefPtr<GngTransform> top = new GngTransform(interior->scene(), GngMatrix());
    top->setName(interior->name() + " root");
    top->addChild(cgTransform.get());
    root = top;
    return bindNodes(aircraft);
}

// Needs root to be set. Nodes a model lacks are not an error: the single pointers stay null and
// are tested before use, and the result is true regardless.
bool VntAircraftVisual::bindNodes(VntAircraft*)
{
    GngNode* top = root.get();
    const std::pair<VntAnimationList*, const char*> lists[] = {
        {&aileron, "aileron control"},
        {&elevator, "elevator control"},
        {&rudder, "rudder control"},
        {&flaps, "flaps control"},
        {&trim, "trim control"},
        {&water, "water control"},
        {&gear, "gear control"},
        {&canopy, "canopy control"},
        {&propeller, "propeller control"},
        {&throttle, "throttle control"},
        {&propellerPitch, "propeller pitch control"},
        {&airbrake, "airbrake control"},
        {&wingFlex, "wing flex control"},
        {&engineRetract, "engine retract control"},
        {&doorFrontLeft, "engine door control front left"},
        {&doorFrontRight, "engine door control front right"},
        {&doorRearLeft, "engine door control rear left"},
        {&doorRearRight, "engine door control rear right"},
    };
    for (const auto& list : lists)
        findAnimationNodes(top, list.second, *list.first);

    // A node of this name that is not an animation node also ends up as null here, and animate
    // then skips it.
    stickAileron = dynamic_cast<GngAnimationNode*>(top->findByName("stick_aileron"));
    stickElevator = dynamic_cast<GngAnimationNode*>(top->findByName("stick_elevator"));
    propMoving = top->findByName("prop_moving");
    propStopped = top->findByName("prop_stopped");
    // The propeller starts in its stopped form; update swaps the two by speed.
    if (propMoving)
        propMoving->hidden = true;
    if (propStopped)
        propStopped->hidden = false;
    panelRoot = dynamic_cast<GngGroup*>(top->findByName("instrument panel root"));
    // Without a panel group of its own, the model's root takes the instruments.
    if (!panelRoot)
        panelRoot = root;
    canopyInside = top->findByName("canopy inside");
    if (canopyInside)
        bindCanopy();
    return true;
}

// Gives the inner canopy a blended, unlit texture stretched over its extent in x and y. The extent
// is measured from the vertices that the canopy's index arrays refer to, all looked up in the
// first vertex array group of the model.
void VntAircraftVisual::bindCanopy()
{
    const VntOptions& opts = optionsOr(options);
    // With reflections off the canopy is hidden and no texture is created here, so
    // beginCanopyRender finds none to draw into.
    if (opts.canopy_reflection_mode == 0) {
        canopyInside->hidden = true;
        return;
    }
    GngNodeList groups;
    root->findByType(GngTypeId::VertexArrayGroup, groups);
    if (groups.size() > 1)
        std::cerr << "Warning: found more than one Vertex Array Group, using first one...\n";
    auto* group = groups.empty() ? nullptr : dynamic_cast<GngVertexArrayGroup*>(groups.front().get());

    // The limits start inverted: if no vertex is found, xmax stays below xmin and the extent test
    // further down fails.
    double xmin = DBL_MAX, xmax = -DBL_MAX, ymin = DBL_MAX, ymax = -DBL_MAX;
    GngNodeList renders;
    canopyInside->findByType(GngTypeId::IndexRender, renders);
    if (group && group->vertices) {
        const GngVertexArray& vertices = *group->vertices;
        for (const auto& node : renders) {
            auto* render = dynamic_cast<GngIndexRender*>(node.get());
            if (!render)
                continue;
            for (const auto& indices : render->indexArrays)
                for (size_t i = 0; indices && i < indices->size(); ++i) {
                    const int index = indices->get(i);
                    // A broken model may index past its vertices: skip those.
                    if (index < 0 || size_t(index) >= vertices.size())
                        continue;
                    const GngVec3d v = vertices.get(size_t(index));
                    xmin = std::min(xmin, double(v[0]));
                    xmax = std::max(xmax, double(v[0]));
                    ymin = std::min(ymin, double(v[1]));
                    ymax = std::max(ymax, double(v[1]));
                }
        }
    }

    GngTextureManager* manager = root->scene() ? root->scene()->textureManager() : nullptr;
    // The kind chosen here decides the later path: beginCanopyRender and endCanopyRender work with
    // the FBO texture and return false for the plain one, which copyCanopyTexture fills from the
    // frame buffer.
    if (opts.use_fbo)
        canopyTexture = new GngFBOTexture2(manager, canopyTextureSize, canopyTextureSize, GL_TEXTURE_2D);
    else
        canopyTexture = new GngTexture2D(manager, 0);
    canopyTexture->setWrapS(GL_CLAMP);
    canopyTexture->setWrapT(GL_CLAMP);
    canopyTexture->setMinFilter(GL_LINEAR);
    canopyTexture->setMagFilter(GL_LINEAR);

    BtkRefPtr<GngState> state = new GngState();
    state->disable(GL_LIGHTING);
    state->enable(GL_BLEND);
    state->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    // The see-through canopy writes no depth, otherwise it would hide things behind it that are
    // drawn later.
    state->setAttribute(new GngDepthMask(0));
    state->setColor(GngVec4f(1.0f, 1.0f, 1.0f, canopyAlpha));
    state->setTexture(canopyTexture.get(), 0);
    state->setTextureModeOn(GL_TEXTURE_2D, 0);
    GngTexUnit& unit = state->getTexUnit(0);
    // A canopy without extent (no vertices, or all in one line) gets no planes: dividing
    // by a zero extent would give infinite texture coordinates.
    if (xmax > xmin && ymax > ymin) {
        unit.enable(GL_TEXTURE_GEN_S);
        unit.enable(GL_TEXTURE_GEN_T);
        unit.disable(GL_TEXTURE_GEN_R);
        unit.disable(GL_TEXTURE_GEN_Q);
        BtkRefPtr<GngTextureGen> generation = new GngTextureGen();
        generation->mode = GL_OBJECT_LINEAR;
        // The s coordinate runs along y and t along x, each from 0 to 1. For y from -0.4 to 0.6,
        // planeS is (0, 1, 0, 0.4), so y = -0.4 gives 0 and y = 0.6 gives 1. For x from 1 to 3,
        // planeT is (0.5, 0, 0, -0.5), so x = 3 gives 1.
        const float dy = float(ymax - ymin), dx = float(xmax - xmin);
        const float planeS[4] = {0.0f, 1.0f / dy, 0.0f, float(-ymin) / dy};
        const float planeT[4] = {1.0f / dx, 0.0f, 0.0f, float(-xmin) / dx};
        generation->setPlane(GL_S, planeS);
        generation->setPlane(GL_T, planeT);
        unit.generation = generation;
    }
    canopyInside->setState(state.get());
}

// Finds the nodes of each gear part by prefix and part name: a part called main looks for
// roll_main, susp_main and steer_main. Calling it again replaces the earlier result.
void VntAircraftVisual::bindGearNodes(VntAircraft* aircraft)
{
    gearNodes.clear();
    if (!root || !aircraft)
        return;
    for (const VntGearPart& part : aircraft->landingGear.parts) {
        VntGearNodes nodes;
        // This points into the aircraft's own list of parts. The parts must stay in place as long
        // as animate is used; if the list is rebuilt, bind again.
        nodes.part = &part;
        findAnimationNodes(root.get(), "roll_" + part.name, nodes.roll);
        findAnimationNodes(root.get(), "susp_" + part.name, nodes.suspension);
        findAnimationNodes(root.get(), "steer_" + part.name, nodes.steering);
        gearNodes.push_back(std::move(nodes));
    }
}

// Copies the present state into the node positions without any timing of its own. Without an
// aircraft or controls, everything stays as it was.
void VntAircraftVisual::animate(VntAircraft* aircraft)
{
    const VntAircraftControls* c = aircraft ? aircraft->controls : nullptr;
    if (!c)
        return;
    const double aileronValue = centred(c->aileron);
    // Trim shifts the elevator and the stick too, and the sum is limited: elevator 0.7 with trim
    // 0.5 makes 1.2, held at 1, the full position.
    const double elevatorValue = centred(c->elevator + c->trim);
    setAll(aileron, aileronValue);
    setAll(elevator, elevatorValue);
    if (stickAileron)
        stickAileron->setPhase(aileronValue);
    if (stickElevator)
        stickElevator->setPhase(elevatorValue);
    setAll(rudder, centred(c->rudder));
    setAll(airbrake, clamp(c->airbrakes, 0.0, 1.0));
    setAll(flaps, c->flaps);
    setAll(trim, centred(c->trim));
    setAll(water, c->waterValve > 0 ? 1.0 : 0.0);
    // Gear down is position 0 and up is 1, the reverse of the canopy, where open is 1. The timed
    // movements end on these same values, so nothing jumps when they finish.
    setAll(gear, c->gearDown ? 0.0 : 1.0);
    setAll(canopy, c->canopyOpen ? 1.0 : 0.0);

    if (const VntEngineModel* engine = aircraft->engine) {
        setAll(throttle, clamp(c->throttle, 0.0, 1.0));
        setAll(propellerPitch, clamp(c->propPitch, 0.0, 1.0));
        // The angle is taken over in radians; update turns it into a fraction of a turn.
        propAngle = engine->propAngle;
        propSpeed = engine->propSpeed;
        // The front doors move together with the mast, while each rear door follows its own timer.
        const double extension = clamp(engine->mastExtension, 0.0, 1.0);
        setAll(doorFrontLeft, extension);
        setAll(doorFrontRight, extension);
        setAll(doorRearLeft, clamp(engine->doorTimer, 0.0, 1.0));
        setAll(doorRearRight, clamp(engine->doorTimer2, 0.0, 1.0));
        setAll(engineRetract, engine->mastExtension);
    }

    for (const VntGearNodes& nodes : gearNodes) {
        setAll(nodes.roll, nodes.part->wheelRotation);
        setAll(nodes.suspension, nodes.part->compressionFraction);
        setAll(nodes.steering, nodes.part->steerPosition);
    }
}

// Must run after animate in a frame: a running gear or canopy movement then overrides the end
// position that animate has just written from the controls.
void VntAircraftVisual::update(double dt)
{
    double value = 0.0;
    if (advance(gearAnimation, dt, false, value))
        setAll(gear, value);
    if (advance(canopyAnimation, dt, true, value))
        setAll(canopy, value);

    const double revolutions = propAngle / (2.0 * M_PI);
    // Keeps just the part of the turn: 7.85 rad is about 1.25 turns, leaving 0.25. Using floor
    // puts negative angles in range as well, so -0.25 turns becomes 0.75.
    propAngle = revolutions - std::floor(revolutions);
    // Converts rad/s to revolutions per minute; the change to the moving propeller comes just
    // above 200, about 20.9 rad/s.
    const bool moving = propSpeed * 60.0 / (2.0 * M_PI) > stoppedPropRpm;
    if (propMoving)
        propMoving->hidden = !moving;
    if (propStopped)
        propStopped->hidden = moving;
    setAll(propeller, propAngle);
}

void VntAircraftVisual::setCenterOfGravity(const BtkVec3d& point)
{
    if (!cgTransform)
        return;
    // Shifting the model by the negated point puts the centre of gravity at the origin of root, so
    // the model turns about it.
    cgTransform->matrix.makeTranslation(-float(point.x), -float(point.y), -float(point.z));
    cgTransform->dirtyBound();
}

void VntAircraftVisual::setWingFlex(double value)
{
    setAll(wingFlex, value);
}

// Draws a text into a texture for the nodes carrying either of the two names. It returns false
// without touching the model when FBOs are off, the text is empty or no node matches.
bool VntAircraftVisual::applyText(const char* what, const std::string& text, const char* const names[2],
                                  const float rgba[4], int width, int height, GngFont* font)
{
    const VntOptions& opts = optionsOr(options);
    if (!opts.use_fbo) {
        logDebug() << "VntAircraftVisual::" << what << "() - no FBO";
        return false;
    }
    if (text.empty()) {
        logDebug() << "VntAircraftVisual::" << what << "() - empty string";
        return false;
    }
    GngNodeList nodes;
    if (root)
        for (int i = 0; i < 2; ++i)
            root->findAllByName(names[i], nodes);
    // A missing root also ends here, since the list is then empty; past this point root can be
    // used without a test.
    if (nodes.empty()) {
        logDebug() << "VntAircraftVisual::" << what << "() - no nodes found";
        return false;
    }
    // Declared outside the block so that it holds the default font until the texture has been
    // drawn.
    BtkRefPtr<GngFont> shared;
    if (!font) {
        shared = GngFont::getFont(Btk::dataDir + "/fonts/reg.ttf", 32, 5);
        font = shared.get();
    }
    const GngVec4f colour(rgba[0], rgba[1], rgba[2], rgba[3]);
    const GngVec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    return Vnt::applyTextTexture(root->scene(), nodes, nullptr, text.c_str(), width, height, colour, white, font,
                                 opts.multisample_fbo) != nullptr;
}

bool VntAircraftVisual::setRegistration(const std::string& text, const float rgba[4], int width, GngFont* font)
{
    static const char* const names[2] = {"registration_fuselage", "registration_wing"};
    // The registration texture is twice as wide as high: 256 gives 256 by 128. The competition
    // number below uses a square.
    return applyText("setRegistration", text, names, rgba, width, width / 2, font);
}

bool VntAircraftVisual::setCompId(const std::string& text, const float rgba[4], int width, GngFont* font)
{
    static const char* const names[2] = {"comp_tail", "comp_wing"};
    return applyText("setCompId", text, names, rgba, width, width, font);
}

void VntAircraftVisual::addToPanelRoot(GngNode* node)
{
    // Before a model is bound there is no panel root and perhaps no root; with neither, the node
    // is not attached.
    GngGroup* parent = panelRoot ? panelRoot.get() : root.get();
    if (parent && node)
        parent->addChild(node);
}

// Directs drawing into the canopy texture. On true the caller draws and then calls endCanopyRender
// to release the target; on false there is nothing to draw into.
bool VntAircraftVisual::beginCanopyRender()
{
    auto* fbo = dynamic_cast<GngFBOTexture2*>(canopyTexture.get());
    if (!fbo)
        return false;
    if (!fbo->renderTarget()) {
        logDebug() << "Initialize canopy FBO";
        // The target is created on first use. A failure is remembered, so later frames neither try
        // again nor repeat the error in the log.
        if (canopyFboFailed || !fbo->init()) {
            if (!canopyFboFailed)
                logError() << "Initialize canopy FBO failed!";
            canopyFboFailed = true;
            return false;
        }
    }
    return fbo->bind();
}

bool VntAircraftVisual::endCanopyRender()
{
    auto* fbo = dynamic_cast<GngFBOTexture2*>(canopyTexture.get());
    if (!fbo)
        return false;
    fbo->release();
    return true;
}

void VntAircraftVisual::copyCanopyTexture(int n)
{
    if (auto* plain = dynamic_cast<GngTexture2D*>(canopyTexture.get()))
        plain->copyFromFrameBuffer(0, 0, n, n, 0);
}

// Sets the same flag that bindCanopy uses to hide the canopy when reflections are off.
void VntAircraftVisual::setCanopyInsideVisible(bool visible)
{
    if (canopyInside)
        canopyInside->hidden = !visible;
}

// The nodes jump to the retracted position 1, and update then brings them down to 0 over the
// animation's duration.
void VntAircraftVisual::extendGear()
{
    start(gearAnimation, 1, gear, 1.0);
}

void VntAircraftVisual::retractGear()
{
    start(gearAnimation, 2, gear, 0.0);
}

// Runs from 0 up to 1, the opposite sense to the gear.
void VntAircraftVisual::openCanopy()
{
    start(canopyAnimation, 1, canopy, 0.0);
}

void VntAircraftVisual::closeCanopy()
{
    start(canopyAnimation, 2, canopy, 1.0);
}

void VntAircraftVisual::setEngineExtended(bool extended)
{
    start(engineAnimation, extended ? 1 : 2, engineRetract, extended ? 1.0 : 0.0);
}

// Hides every node of that name under root; an unknown name changes nothing.
void VntAircraftVisual::hideNodes(const std::string& nodeName)
{
    if (!root)
        return;
    GngNodeList found;
    root->findAllByName(nodeName, found);
    for (auto& node : found)
        node->hidden = true;
}

void VntAircraftVisual::setShadowVisible(bool visible)
{
    if (shadow)
        shadow->active = visible;
}
