/*
 * Turns a task's points into scene nodes and draws their names in window pixels. The constructor
 * sets the blending, depth and colour state that the group carries. A rebuild empties the group,
 * then works out each point's height, builds its zone in metres around the point and hangs it with
 * a raised label under a geo node. When drawn, a label projects its origin to the window, paints
 * box and text under a pixel projection and puts the matrices back. The nodes hold copies of the
 * task's values, so a changed task shows only after another rebuild.
 */
#include "simui/taskzones/VntTaskGfx.h"

#include "base/BtkApplicationPaths.h"
#include "engine/GngDraw2D.h"
#include "engine/GngGL2DCalls.h"
#include "engine/GngIndexArray.h"
#include "engine/GngIndexRender.h"
#include "engine/GngSimpleAttributes.h"
#include "engine/GngState.h"
#include "engine/GngStateManager.h"
#include "engine/GngTransform.h"
#include "engine/GngVertexArrayGroup.h"
#include "navdata/VntOptions.h"
#include "navdata/VntTask.h"
#include "sim/VntSimGlobals.h"
#include "terrain/GgGeoGfxNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double degToRad = M_PI / 180.0;
constexpr double samePlace = 1e-7; // degrees: a finish on the start
constexpr int ringPoints = 90;     // 4 degrees apart

BtkRefPtr<GngState> colourState(const GngVec4f& colour)
{
    BtkRefPtr<GngState> state(new GngState());
    state->setColor(colour);
    return state;
}

// Through the state manager when there is one, so its cache stays right.
void setColour(GngStateManager* manager, const GngVec4f& colour)
{
    if (manager)
        manager->setColor(colour);
    else
        GngGLCalls::color4fv(colour.v);
}

// The manager branch selects unit 0 first, while the direct calls act on whichever texture unit is
// active.
void texturing(GngStateManager* manager, bool on)
{
    if (manager) {
        manager->selectUnit(0);
        if (on)
            manager->enableTexMode(GL_TEXTURE_2D, 0);
        else
            manager->disableTexMode(GL_TEXTURE_2D, 0);
    } else if (on) {
        GngGLCalls::enable(GL_TEXTURE_2D);
    } else {
        GngGLCalls::disable(GL_TEXTURE_2D);
    }
}

} // namespace

VntTaskGfx::VntTaskGfx(GngScene* scene) : VntTaskMarksNode(scene)
{
    BtkRefPtr<GngState> zoneState(new GngState());
    zoneState->disable(GL_LIGHTING);
    // A line zone is a single sheet and a cylinder can be seen from inside, so both faces must be
    // drawn.
    zoneState->disable(GL_CULL_FACE);
    zoneState->setTextureModeOff(GL_TEXTURE_2D, 0);
    // Depth testing stays on, so nearer terrain still hides a zone although zones write no depth
    // themselves.
    zoneState->enable(GL_DEPTH_TEST);
    zoneState->enable(GL_BLEND);
    zoneState->setColor(GngVec4f(0.8f, 0.0f, 0.0f, 0.3f));
    zoneState->setAttribute(new GngBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    // Translucent walls must not hide what lies behind them.
    zoneState->setAttribute(new GngDepthMask(0));
    setState(zoneState.get());
}

// The height is always taken from the point's own limit. With limits of 1000 m throughout, the
// start and a finish at the same place stand 1000 m tall and a turn point elsewhere gets 3000 m. A
// limit of exactly 5000 m already counts as none.
double VntTaskGfx::zoneHeight(const VntTask& task, size_t index)
{
    const VntTaskPoint& point = task.points[index];
    if (point.maxAltitude >= limitCutoff)
        return defaultHeight;
    if (index == 0)
        return point.maxAltitude;
    const VntTaskPoint& start = task.points.front();
    // Position alone decides, so a middle point lying on the start is treated like a finish there.
    // The tolerance is about a centimetre of latitude.
    if (std::fabs(point.lat - start.lat) < samePlace && std::fabs(point.lon - start.lon) < samePlace)
        return point.maxAltitude;
    return defaultHeight;
}

std::string VntTaskGfx::labelText(size_t index, size_t count)
{
    // Tested first, so the only point of a one-point task is "Start". Four points give Start, TP
    // 1, TP 2, Finish.
    if (index == 0)
        return "Start";
    if (index + 1 == count)
        return "Finish";
    return "TP " + std::to_string(index);
}

BtkRefPtr<GngVertexArrayGroup> VntTaskGfx::buildZone(GngScene* scene, const VntTaskPoint& point, double height)
{
    BtkRefPtr<GngVertexArrayGroup> zone(new GngVertexArrayGroup(scene));
    BtkRefPtr<GngVertexArray3f> vertices(new GngVertexArray3f());
    BtkRefPtr<GngIndexRender> render(new GngIndexRender(scene));
    render->transparent = true;
    const double r = point.radius;
    const double top = -height; // z down
    if (point.oz == VntTaskPoint::LINE) {
        // The ends lie 90 degrees to either side of angle1. With x north and y east, angle1 = 0
        // and r = 500 put them 500 m east and 500 m west, a wall 1000 m wide facing north and
        // south.
        const double a = point.angle1 * degToRad;
        const double x1 = r * std::cos(a + M_PI / 2), y1 = r * std::sin(a + M_PI / 2);
        const double x2 = r * std::cos(a - M_PI / 2), y2 = r * std::sin(a - M_PI / 2);
        vertices->append(GngVec3d(x1, y1, 0));
        vertices->append(GngVec3d(x2, y2, 0));
        vertices->append(GngVec3d(x1, y1, top));
        vertices->append(GngVec3d(x2, y2, top));
        // Works as a strip because the vertices run bottom, bottom, top, top: triangles 0-1-2 and
        // 1-2-3 fill the rectangle.
        BtkRefPtr<GngIndexArray16> wall(new GngIndexArray16(GL_TRIANGLE_STRIP, 0));
        for (int i = 0; i < 4; ++i)
            wall->append(i);
        render->addIndexArray(wall.get());
        // A line overrides the group's red with green. A cylinder sets no state of its own.
        zone->setState(colourState(GngVec4f(0.0f, 1.0f, 0.0f, 0.3f)).get());
    } else {
        // 0 the top centre, 1..90 the bottom ring, 91..180 the top ring.
        vertices->append(GngVec3d(0, 0, top));
        // The bottom ring must come first, because the indices below take vertex j + 90 to lie
        // straight above vertex j: 1 and 91 are both at 4 degrees.
        for (int ring = 0; ring < 2; ++ring)
            for (int j = 1; j <= ringPoints; ++j) {
                const double angle = 4.0 * j * degToRad;
                vertices->append(GngVec3d(r * std::cos(angle), r * std::sin(angle), ring ? top : 0.0));
            }
        BtkRefPtr<GngIndexArray16> side(new GngIndexArray16(GL_TRIANGLE_STRIP, 0));
        BtkRefPtr<GngIndexArray16> cap(new GngIndexArray16(GL_TRIANGLE_FAN, 0));
        cap->append(0);
        for (int j = 1; j <= ringPoints; ++j) {
            side->append(j + ringPoints);
            side->append(j);
            cap->append(j + ringPoints);
        }
        // Repeating the first pair closes the gap between the last points at 360 degrees and the
        // first at 4. The cap's fan is closed in the same way.
        side->append(1 + ringPoints);
        side->append(1);
        cap->append(1 + ringPoints);
        render->addIndexArray(side.get());
        render->addIndexArray(cap.get());
    }
    zone->vertices = vertices.get();
    zone->addChild(render.get());
    return zone;
}

void VntTaskGfx::rebuild(const VntTask& task)
{
    rebuild(&task);
}

void VntTaskGfx::rebuild(const VntTask* task)
{
    // Removing from the end keeps the remaining child indices valid.
    while (childCount() > 0)
        removeChild(child(childCount() - 1));
    // Done before the early return, so the bound is also renewed when the group ends up empty.
    dirtyBound();
    if (!task || task->points.empty())
        return;
    // Fetched once and shared by the labels, each of which holds its own reference.
    BtkRefPtr<GngFont> font = GngFont::getFont(Btk::dataDir + fontFile, fontSize, GngFont::Texture);
    const size_t count = task->points.size();
    for (size_t i = 0; i < count; ++i) {
        const VntTaskPoint& point = task->points[i];
        BtkRefPtr<GgGeoGfxNode> place(new GgGeoGfxNode(scene(), GgGeoGfxNode::LocalFrameMode));
        place->latitude = point.lat;
        place->longitude = point.lon;
        place->altitude = 0;
        // Comes after the three coordinates are set, since the position is worked out from them.
        place->calcPosition();
        place->addChild(buildZone(scene(), point, zoneHeight(*task, i)).get());
        GngMatrix lift;
        // Negative because z points down in the local frame. The start's label hangs 200 m lower
        // than the others.
        lift.makeTranslation(0.0f, 0.0f, float(-(i == 0 ? startLabelHeight : labelHeight)));
        BtkRefPtr<GngTransform> raise(new GngTransform(scene(), lift));
        BtkRefPtr<Label> label(new Label(scene(), labelText(i, count), font.get()));
        label->setState(colourState(GngVec4f(1.0f, 0.0f, 0.0f, 1.0f)).get());
        raise->addChild(label.get());
        place->addChild(raise.get());
        addChild(place.get());
    }
}

VntTaskGfx::Label::Label(GngScene* scene, const std::string& labelText, GngFont* labelFont)
    : GngRenderNode(scene), text(labelText), font(labelFont)
{
    setName("(Task Label)");
}

void VntTaskGfx::Label::computeBound()
{
    // Without a font both sizes stay zero and the bound shrinks to a point.
    float w = 0, h = 0;
    if (font)
        font->getTextSize(text.c_str(), w, h);
    const float r = std::max(w / 2, h / 2);
    bound.radius = r;
    bound.centre[0] = r;
    bound.centre[1] = h / 2;
    bound.centre[2] = 0;
    dirtyBound();
    boundDirty = false;
}

void VntTaskGfx::Label::draw(GngCamera*, const GngMatrix& modelview)
{
    int viewport[4];
    float x = 0, y = 0;
    // Returns before any matrix is pushed, so the matrix stacks stay balanced when the origin
    // can't be projected.
    if (!projectOrigin(modelview.data(), x, y, viewport))
        return;

    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();
    // One unit is now one pixel, which keeps the label's size independent of distance.
    GngGLCalls::ortho2D(0, viewport[2], 0, viewport[3]);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    GngGLCalls::loadIdentity();

    float w = 0, h = 0;
    if (font)
        font->getTextSize(text.c_str(), w, h);
    GngStateManager* manager = GngStateManager::current();
    const float* bg = theOptions.label_bg_color;
    const GngVec4f background(bg[0], bg[1], bg[2], bg[3]);
    setColour(manager, background);
    texturing(manager, false);
    // The box goes first so that the text lands on top of it, and it is 5 pixels larger than the
    // text each way.
    drawRoundedRect(x, y, w + 5, h + 5, 5, 15);

    texturing(manager, true);
    setColour(manager, GngVec4f(1, 1, 1, 1));
    if (font && font->loaded()) {
        // Bitmap and pixmap glyphs are placed by the raster position, which the matrix pops don't
        // restore, so its x and y are saved and put back by hand. Other modes draw through the
        // matrix, and the pop below undoes their translation. Both centre the text: at x = 400 a
        // width of 80 starts at 360.
        if (font->mode() == GngFont::Bitmap || font->mode() == GngFont::Pixmap) {
            GLfloat saved[4] = {0, 0, 0, 1};
            GngGLCalls::getFloatv(GL_CURRENT_RASTER_POSITION, saved);
            GngGLCalls::rasterPos2f(x - w / 2, y - h / 2);
            font->render(text.c_str());
            GngGLCalls::rasterPos2f(saved[0], saved[1]);
        } else {
            GngGLCalls::translatef(x - w / 2, y - h / 2, 0);
            font->render(text.c_str());
        }
    }
    texturing(manager, false);

    // Modelview is the current mode here, so it is popped first, then projection. The last call
    // leaves modelview selected again.
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_PROJECTION);
    GngGLCalls::popMatrix();
    GngGLCalls::matrixMode(GL_MODELVIEW);
}
