/*
 * Forwards sub-step and frame updates to the instruments and manages the 2D dock overlay. dock()
 * and undock() edit the docked list, and relayout() rebuilds the dock group from it, placing and
 * scaling each dock transform. drawDocked() records the window and dock sizes that relayout() and
 * later picks use, so it has to run before a layout can depend on the window. Drawing and picking
 * share setupOverlayCamera(), which keeps clicks aligned with the picture; a change to the
 * projection belongs there.
 */
#include "instruments/VntInstrumentPanel.h"

#include "base/BtkLogger.h"
#include "engine/GngGL.h"
#include "engine/GngGLCalls.h"
#include "engine/GngPickVisitor.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngSceneGL.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngStateManager.h"
#include "instruments/VntGPSNav.h"
#include "instruments/VntInstrument.h"
#include "instruments/VntLNAV.h"
#include "instruments/VntVariometer.h"

#include <algorithm>

VntInstrumentPanel::VntInstrumentPanel(GngScene* scene)
    : VntInstrumentPanelBase(scene), overlayState_(new GngState), dockGroup_(new GngGroup(scene)),
      overlayLight_(new GngLight)
{
    BtkRefPtr<GngState> nodeState = new GngState;
    nodeState->enable(GL_BLEND);
    nodeState->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    nodeState->enable(GL_DEPTH_TEST);
    setState(nodeState.get());

    overlayState_->enable(GL_BLEND);
    overlayState_->enable(GL_LIGHTING);
    // relayout() scales the models, which scales their normals too; lighting needs them brought
    // back to unit length.
    overlayState_->enable(GL_NORMALIZE);
    overlayState_->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));

    dockGroup_->setName("Dock Group");
    // The fourth component 0 makes this a directional light, so its brightness does not depend on
    // where an instrument sits in the dock.
    overlayLight_->position = GngVec4f(1, 0, 1, 0);
    overlayLight_->ambient = GngVec4f(0.2f, 0.2f, 0.2f, 1);
    overlayLight_->diffuse = GngVec4f(1, 1, 1, 1);
    overlayLight_->specular = GngVec4f(1, 1, 1, 1);
}

VntInstrumentPanel::~VntInstrumentPanel()
{
    // Instruments under a cockpit group may outlive the panel.
    for (const BtkRefPtr<VntInstrument>& instrument : instruments_)
        instrument->owner = nullptr;
    overlayLight_ = nullptr;
    docked_.clear();
    dockGroup_ = nullptr;
}

void VntInstrumentPanel::update(double dt, VntAircraft* aircraft)
{
    for (const BtkRefPtr<VntInstrument>& instrument : instruments_)
        instrument->preUpdate(dt, aircraft);
}

void VntInstrumentPanel::updateFrame(double frameTime, VntFlightContext* flight)
{
    // Callers may pass null, in which case the panel's own flight context is used; that one may be
    // null as well, so instruments must cope with it.
    VntFlightContext* context = flight ? flight : flight_;
    for (const BtkRefPtr<VntInstrument>& instrument : instruments_)
        instrument->update(frameTime, context);
}

void VntInstrumentPanel::dock(VntInstrument* instrument)
{
    if (!instrument)
        return;
    // The order of docking is the order of the slots; undock() closes the gap and later
    // instruments move up.
    docked_.push_back(instrument);
    relayout();
}

void VntInstrumentPanel::undock(VntInstrument* instrument)
{
    docked_.erase(std::remove_if(docked_.begin(), docked_.end(),
                                 [instrument](const BtkRefPtr<VntInstrument>& entry) { return entry == instrument; }),
                  docked_.end());
    relayout();
}

void VntInstrumentPanel::relayout()
{
    while (dockGroup_->childCount() > 0)
        if (!dockGroup_->removeChild(dockGroup_->child(0)))
            break;
    const double w = lastWidth, h = lastHeight;
    int i = 0;
    for (const BtkRefPtr<VntInstrument>& instrument : docked_) {
        GngTransform* transform = instrument->dockTransform();
        if (!transform)
            continue;
        // There are four corners; further instruments stay in the docked list unseen and move in
        // when an earlier one is undocked.
        if (layout == Corners && i == 4)
            break;
        const double d = instrument->dockSize;
        // Here a runs to the right along y and b along z, which points down on the screen, so -0.5
        // is half a unit above the bottom edge. By default instruments line up one unit apart from
        // the left: 0.5, 1.5, 2.5.
        double a = i + 0.5, b = -0.5;
        if (layout == Top) {
            b = 0.5 - h;
        } else if (layout == Corners) {
            // Slots 0 and 1 are bottom left and right, 2 and 3 top left and right. With w = 8, h =
            // 6 and d = 2, slot 3 gets a = 7 and b = -5, one unit in from the top right corner.
            a = (i % 2 == 0) ? d / 2 : w - d / 2;
            b = (i < 2) ? -d / 2 : d / 2 - h;
        }
        // An instrument without extent docks at its own size rather than dividing by zero.
        const double r = instrument->getBound().radius;
        // Fits the bounding sphere's diameter to the dock size: d = 1 and r = 0.04 give a scale of
        // 12.5.
        const float s = r > 0.0 ? float(d / (2.0 * r)) : 1.0f;
        dockGroup_->addChild(transform);
        GngMatrix& m = transform->matrix;
        m.makeIdentity();
        m.at(0, 0) = m.at(1, 1) = m.at(2, 2) = s;
        m.at(1, 3) = float(a);
        m.at(2, 3) = float(b);
        m.kind = GngKind::translation | GngKind::uniformScale;
        ++i;
        transform->dirtyBound();
    }
}

void VntInstrumentPanel::setupOverlayCamera(GngCamera& camera, int width, int height) const
{
    const float w = float(dockWidth);
    // The height follows the window's aspect ratio so that dock units stay square: 1024 x 768
    // pixels with a dock width of 8 gives 6. The width must not be zero; both callers check that
    // first.
    const float h = float(height * dockWidth / width);
    camera.setViewport(0, 0, width, height);
    camera.setOrtho(0.0f, w, 0.0f, h, -10.0f, 10.0f);
    // Looking along +x with -z up puts +y to the right, so instruments are seen in their y-z plane
    // and relayout() must negate heights.
    camera.lookAt(BtkVec3f(-2, 0, 0), BtkVec3f(0, 0, 0), BtkVec3f(0, 0, -1));
}

void VntInstrumentPanel::drawDocked(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // Stored before the return for an empty dock, so the first instrument docked already finds the
    // real sizes.
    lastWidth = dockWidth;
    lastHeight = height * dockWidth / width;
    windowWidth = width;
    windowHeight = height;
    GngStateManager* manager = scene() ? scene()->stateManager() : GngStateManager::current();
    if (dockGroup_->childCount() == 0 || !manager)
        return;
    GngStateManager::makeCurrent(manager);
    manager->pushState();
    GngGLCalls::pushAttrib(GL_VIEWPORT_BIT);
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    // Drops the depth of the scene drawn before, which could otherwise hide the overlay.
    GngGLCalls::clear(GL_DEPTH_BUFFER_BIT);

    BtkRefPtr<GngCamera> camera = new GngCamera;
    setupOverlayCamera(*camera, width, height);
    {
        GngRenderVisitor visitor(camera.get());
        visitor.useCullCache = false;
        overlayLight_->changed = true;
        manager->setLight(0, overlayLight_.get());
        manager->apply(*overlayState_);
        camera->apply();
        dockGroup_->accept(visitor);
        visitor.renderBins();
    }
    // Everything pushed above is popped here, with each matrix stack selected before its pop; a
    // new early return in between would leave the stacks unbalanced.
    manager->popState();
    manager->clearLights();
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
    GngGLCalls::popAttrib();
}

bool VntInstrumentPanel::pickDocked(int width, int height, int x, int y, VntInstrument*& instrument, GngNode*& hit)
{
    // Cleared first, so every false return leaves both outputs null.
    instrument = nullptr;
    hit = nullptr;
    GngStateManager* manager = scene() ? scene()->stateManager() : GngStateManager::current();
    if (dockGroup_->childCount() == 0 || width <= 0 || height <= 0 || !manager)
        return false;
    GngGLCalls::pushAttrib(GL_VIEWPORT_BIT);
    GngGLCalls::clear(GL_DEPTH_BUFFER_BIT);
    BtkRefPtr<GngCamera> camera = new GngCamera;
    setupOverlayCamera(*camera, width, height);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngStateManager::makeCurrent(manager);
    manager->pushState();
    manager->apply(*overlayState_);
    // The camera's viewport, the pick window over its projection, its view; sorted hits.
    std::vector<GngPickHit> hits = GngPickVisitor::pick(camera.get(), manager, dockGroup_.get(), x, y);
    manager->popState();
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::popMatrix();
    GngGLCalls::popAttrib();
    for (const GngPickHit& record : hits) {
        if (!record.node)
            continue;
        logDebug() << "hit = " << record.node->name();
        // The hit was reached through the dock transform, which is not below the instrument. The
        // climb still succeeds because the model is also the instrument's child. Hits without an
        // instrument above them are passed over for the next one.
        if (VntInstrument* found = VntInstrument::findInstrument(record.node.get())) {
            instrument = found;
            hit = record.node.get();
            return true;
        }
    }
    return false;
}
