/*
 * Builds an instrument from a model file, sizes it, and hangs the same model under both the
 * instrument and its dock transform. Because the two parents share one subtree, needle and control
 * changes show in the panel and in the dock alike. A double click flips the docked state and tells
 * the panel, which then does the layout. The remaining helpers find nodes, turn needles and add
 * screens for the concrete instruments.
 */
#include "instruments/VntInstrument.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngLinearControl.h"
#include "engine/GngNativeIO.h"
#include "engine/GngVertexArrayGroup.h"
#include "instruments/VntDigitalScreen.h"
#include "instruments/VntInstrumentPanel.h"
#include "sim/VntFlightModule.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
constexpr double degToRad = 0.017453292519943295;
} // namespace

VntInstrument::VntInstrument(GngScene* scene) : GngTransform(scene), dockTransform_(new GngTransform(scene))
{
    name_ = "Instrument Transform";
    dockTransform_->setName("Dock model transform");
}

VntInstrument::~VntInstrument()
{
    dockTransform_ = nullptr;
}

bool VntInstrument::loadModel(const std::string& path, const float pos[3], double width, double height)
{
    for (int i = 0; i < 3; ++i)
        position_[i] = pos[i];
    GngNativeIO reader;
    BtkRefPtr<GngGroup> model = reader.read(scene(), path, Btk::dataDir + "/instruments", nullptr);
    if (!model) {
        logPrintf(LOG_ERROR, "VntInstrument: Couldn't load visual model %s", path.c_str());
        return false;
    }
    model_ = model;
    addChild(model.get());
    // scaleModel() searches from this node, so the model has to be attached first. Width 0.08 and
    // height 0.06 give factors 0.07 for x, 0.08 for y and 0.06 for z.
    scaleModel((width + height) / 2.0, width, height);
    matrix.makeTranslation(pos[0], pos[1], pos[2]);
    dirtyBound();
    // The flag is read here, so a derived class that clears dockable must do so before loading;
    // changing it later does not detach the model from the dock transform.
    if (dockable)
        dockTransform_->addChild(model.get());
    return true;
}

void VntInstrument::scaleModel(double sx, double sy, double sz)
{
    GngNodeList groups;
    findByType(GngTypeId::VertexArrayGroup, groups);
    // An array two groups share is scaled once.
    std::set<GngVertexArray*> scaled;
    for (const BtkRefPtr<GngNode>& node : groups) {
        auto* group = static_cast<GngVertexArrayGroup*>(node.get());
        GngVertexArray* vertices = group->vertices.get();
        // The insert reports false for an array seen before; without this check a shared array
        // would be multiplied twice.
        if (vertices && scaled.insert(vertices).second)
            for (size_t i = 0; i < vertices->size(); ++i) {
                GngVec3d v = vertices->get(i);
                vertices->set(i, GngVec3d(v.x * sx, v.y * sy, v.z * sz));
            }
        group->dirtyBound();
    }
    GngNodeList controls;
    findByType(GngTypeId::LinearControl, controls);
    for (const BtkRefPtr<GngNode>& node : controls) {
        auto* control = static_cast<GngLinearControl*>(node.get());
        for (float& p : control->pivot)
            p = float(p * sx);
        // A control already set moves about its new pivot at once.
        const double time = control->currentTime;
        // Times at or below this threshold count as never set, and such controls are left alone.
        // For the others, currentTime is moved off its value first, so that setTime() with the
        // same time still arrives as a change.
        if (time > -999998.0) {
            control->currentTime = time - 1.0;
            control->setTime(time);
        }
        control->dirtyBound();
    }
}

VntInstrument* VntInstrument::findInstrument(GngNode* node)
{
    // Climbs depth first through every parent, since a node may have several, and returns the
    // first instrument met. A null node or a climb that ends at the roots gives null.
    if (!node)
        return nullptr;
    if (auto* instrument = dynamic_cast<VntInstrument*>(node))
        return instrument;
    for (GngNode* parent : node->parents())
        if (VntInstrument* found = findInstrument(parent))
            return found;
    return nullptr;
}

void VntInstrument::mouseDoubleClick(int, int, int, GngNode*)
{
    if (!dockable)
        return;
    docked = !docked;
    // The owner takes precedence; the direct parents are searched for a panel only when no owner
    // is set.
    VntInstrumentPanel* panel = owner;
    for (GngNode* parent : parents())
        if (!panel)
            panel = dynamic_cast<VntInstrumentPanel*>(parent);
    if (!panel)
        return;
    if (docked)
        panel->dock(this);
    else
        panel->undock(this);
}

void VntInstrument::rotateNeedle(GngTransform* needle, double degrees)
{
    if (!needle)
        return;
    // Rows and columns 1 and 2 are y and z, so 90 degrees gives c = 0 and s = 1 and carries the y
    // axis onto z. Starting from identity drops any translation the needle's matrix had, so the
    // needle turns about its local origin.
    const double a = degrees * degToRad;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    GngMatrix& m = needle->matrix;
    m.makeIdentity();
    m.at(1, 1) = c;
    m.at(1, 2) = -s;
    m.at(2, 1) = s;
    m.at(2, 2) = c;
    m.kind = GngKind::rotation;
    needle->dirtyBound();
}

GngNode* VntInstrument::findNode(const std::string& name, uint32_t typeMask)
{
    // The type is tested only on the node the name search returns; if that one has another type
    // the result is null, even if a later node of the same name would fit. Callers must also
    // expect null when no model is loaded.
    GngNode* node = model_ ? model_->findByName(name) : nullptr;
    return node && node->isA(typeMask) ? node : nullptr;
}

VntFlightModule* VntInstrument::flightScreen(VntFlightContext* flight)
{
    auto* context = dynamic_cast<VntSimFlightContext*>(flight);
    return context ? &context->flightModule() : nullptr;
}

BtkRefPtr<VntDigitalScreen> VntInstrument::addScreen(const float screenPos[3], double width, double height,
                                                     int resolutionX, int resolutionY, const float clearColor[4])
{
    BtkRefPtr<VntDigitalScreen> screen = new VntDigitalScreen(scene());
    screen->setScreenGeometry(screenPos, float(width), float(height));
    screen->setResolution(resolutionX, resolutionY);
    std::copy(clearColor, clearColor + 4, screen->clearColor);
    addChild(screen.get());
    // The screen gets two parents, like the model, but without a look at dockable.
    dockTransform_->addChild(screen.get());
    return screen;
}
