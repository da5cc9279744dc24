/*
 * Keeps the style shared by the toolkit, wraps the GL state calls and gives widgets their tree,
 * event passing and drawing. Events go down from a root through offerChildren until a child
 * consumes one; positions, visibility and opacity are worked out the other way, from a widget up
 * through its parents. The base passes events on without testing the rectangle or the shown flag,
 * so subclasses that need such tests make them before calling it.
 */
#include "simui/widgets/VntWidget.h"

#include "base/BtkApplicationPaths.h"
#include "engine/GngStateManager.h"

namespace {

// Widgets copy the colours when they are built, so later changes here do not recolour them; the
// scale and fonts are read at each call.
struct Style
{
    GngVec4f background;
    GngVec4f text;
    GngVec4f highlight;
    double scale = 1.0;
    BtkRefPtr<GngFont> font;
    BtkRefPtr<GngFont> mapFont;
    BtkRefPtr<GngFont> smallFont;
};

Style& style()
{
    static Style* shared = new Style(); // never destroyed: fonts go with cleanupFonts
    return *shared;
}

void replaceFont(BtkRefPtr<GngFont>& slot, const BtkRefPtr<GngFont>& font)
{
    if (slot.get() != font.get())
        slot = font;
}

} // namespace

void vntSetColor(const GngVec4f& colour)
{
    if (GngStateManager* manager = GngStateManager::current())
        manager->setColor(colour);
}

void vntBegin2D(bool blend)
{
    GngStateManager* manager = GngStateManager::current();
    if (!manager)
        return;
    // Pushes a state that vntEnd2D must pop, so the calls go in pairs; without blend the caller's
    // blending stays as it was.
    manager->pushState();
    manager->disable(GL_DEPTH_TEST);
    manager->enable(GL_LINE_SMOOTH);
    if (blend)
        manager->enable(GL_BLEND);
    manager->disableTexMode(GL_TEXTURE_2D, 0);
}

void vntEnd2D()
{
    if (GngStateManager* manager = GngStateManager::current())
        manager->popState();
}

void vntTexturing(bool on)
{
    GngStateManager* manager = GngStateManager::current();
    if (!manager)
        return;
    manager->selectUnit(0);
    if (on)
        manager->enableTexMode(GL_TEXTURE_2D, 0);
    else
        manager->disableTexMode(GL_TEXTURE_2D, 0);
}

void vntLineSmooth(bool on)
{
    GngStateManager* manager = GngStateManager::current();
    if (manager && on)
        manager->enable(GL_LINE_SMOOTH);
    else if (manager)
        manager->disable(GL_LINE_SMOOTH);
}

VntWidget::VntWidget(VntWidget* parentWidget, float x, float y, float w, float h)
    : backgroundColor(style().background), textColor(style().text), highlightColor(style().highlight),
      posX(x), posY(y), width(w), height(h)
{
    // The parent's list takes a counted reference to the child, while the child's pointer back is
    // plain, so the two do not keep each other alive.
    if (parentWidget)
        parentWidget->addChild(this);
}

VntWidget::~VntWidget()
{
    // A child added to another parent since then points there, and that pointer must stay.
    for (const BtkRefPtr<VntWidget>& child : children)
        if (child->parent == this)
            child->parent = nullptr;
}

void VntWidget::addChild(VntWidget* child)
{
    children.emplace_back(child);
    child->parent = this;
}

float VntWidget::x() const
{
    if (!parent)
        return posX;
    // A parent centred at 400 and 200 wide has its left edge at 300, so posX 30 gives 330. The
    // virtual call lets a window being dragged carry its children along.
    return float(double(parent->x()) - double(parent->width) / 2 + double(posX));
}

float VntWidget::y() const
{
    if (!parent)
        return posY;
    return float(double(parent->y()) - double(parent->height) / 2 + double(posY));
}

bool VntWidget::isUnderMouse() const
{
    return hover;
}

void VntWidget::storeMouse(float mx, float my)
{
    lastMouseX = mx;
    lastMouseY = my;
}

bool VntWidget::contains(float mx, float my) const
{
    float cx = x(), cy = y();
    // The bounds are strict: a point on an edge is outside, and a widget of zero width or height
    // contains nothing.
    return cx - width / 2 < mx && mx < cx + width / 2 && cy - height / 2 < my && my < cy + height / 2;
}

bool VntWidget::keyPress(float kx, float ky, int code, const std::string& text)
{
    return offerChildren([&](VntWidget& c) { return c.keyPress(kx, ky, code, text); });
}

bool VntWidget::keyRelease(float kx, float ky, int code)
{
    return offerChildren([&](VntWidget& c) { return c.keyRelease(kx, ky, code); });
}

bool VntWidget::mousePress(float mx, float my, int buttons)
{
    storeMouse(mx, my);
    return offerChildren([&](VntWidget& c) { return c.mousePress(mx, my, buttons); });
}

bool VntWidget::mouseDoubleClick(float mx, float my, int buttons)
{
    storeMouse(mx, my);
    return offerChildren([&](VntWidget& c) { return c.mouseDoubleClick(mx, my, buttons); });
}

bool VntWidget::mouseRelease(float mx, float my, int buttons)
{
    storeMouse(mx, my);
    return offerChildren([&](VntWidget& c) { return c.mouseRelease(mx, my, buttons); });
}

bool VntWidget::wheel(int delta, float mx, float my, int modifiers)
{
    storeMouse(mx, my);
    return offerChildren([&](VntWidget& c) { return c.wheel(delta, mx, my, modifiers); });
}

bool VntWidget::mouseMove(float mx, float my)
{
    storeMouse(mx, my);
    hover = contains(mx, my);
    return offerChildren([&](VntWidget& c) { return c.mouseMove(mx, my); });
}

bool VntWidget::mouseDrag(float mx, float my)
{
    storeMouse(mx, my);
    return offerChildren([&](VntWidget& c) { return c.mouseDrag(mx, my); });
}

bool VntWidget::draw()
{
    // Draws from a copy, which also holds references, so a child dropped while drawing stays alive
    // until the loop ends.
    std::vector<BtkRefPtr<VntWidget>> list = children;
    for (const BtkRefPtr<VntWidget>& child : list)
        child->draw();
    return false;
}

bool VntWidget::update(double dt)
{
    // A child that answers true keeps the later ones from being updated in this pass.
    return offerChildren([&](VntWidget& c) { return c.update(dt); });
}

bool VntWidget::isShown() const
{
    return shown && (!parent || parent->isShown());
}

float VntWidget::totalOpacity() const
{
    // Opacities multiply up the tree: 0.5 inside a parent at 0.5 gives 0.25.
    return parent ? opacity * parent->totalOpacity() : opacity;
}

void VntWidget::applyColor(const GngVec4f& colour) const
{
    GngVec4f c = colour;
    c[3] *= totalOpacity();
    vntSetColor(c);
}

GngVec4f VntWidget::controlColor(bool lit) const
{
    GngVec4f c = textColor;
    if (!lit)
        for (int i = 0; i < 3; ++i)
            c[i] *= 0.8f;
    return c;
}

void VntWidget::applyBackgroundColor() const
{
    applyColor(backgroundColor);
}

void VntWidget::applyTextColor() const
{
    applyColor(textColor);
}

void VntWidget::applyHighlightColor() const
{
    applyColor(highlightColor);
}

void VntWidget::drawText(float tx, float ty, const char* text) const
{
    drawTextInColor(tx, ty, text, textColor);
}

void VntWidget::drawTextInColor(float tx, float ty, const char* text, const GngVec4f& colour) const
{
    GngFont* ui = font();
    if (!ui)
        return;
    // tx and ty are window pixels; the widget's own position is not added.
    applyColor(colour);
    ui->drawText(tx, ty, text);
}

bool VntWidget::initStyle(int size, double scaleFactor)
{
    Style& s = style();
    s.background = GngVec4f(0, 0, 1, 0.6f);
    s.text = GngVec4f(1, 1, 1, 1);
    s.highlight = GngVec4f(0.5f, 0.5f, 1, 0.6f);
    s.scale = scaleFactor;
    const std::string uiFace = Btk::dataDir + "/fonts/LiberationSans-Regular.ttf";
    // Size 13 at scale 1.25 loads 16 and, for the small font, 13 (11 x 1.25 = 13.75, cut). A null
    // result also replaces an earlier font.
    replaceFont(s.font, GngFont::getFont(uiFace, int(size * scaleFactor), GngFont::Texture));
    replaceFont(s.mapFont, GngFont::getFont(Btk::dataDir + "/fonts/mapb.ttf", int(size * scaleFactor), GngFont::Texture));
    replaceFont(s.smallFont, GngFont::getFont(uiFace, int((size - 2) * scaleFactor), GngFont::Texture));
    return s.font && s.mapFont && s.smallFont;
}

void VntWidget::cleanupFonts()
{
    // From here font() and its siblings answer null, so drawText does nothing until fonts are set
    // again.
    Style& s = style();
    s.mapFont.reset();
    s.font.reset();
    s.smallFont.reset();
}

void VntWidget::setFonts(GngFont* ui, GngFont* map, GngFont* small)
{
    Style& s = style();
    s.font = ui;
    s.mapFont = map;
    s.smallFont = small;
}

void VntWidget::setScale(double scaleFactor)
{
    // Does not reload the fonts, so text keeps its size while margins and controls change.
    style().scale = scaleFactor;
}

GngFont* VntWidget::font()
{
    return style().font.get();
}

GngFont* VntWidget::mapFont()
{
    return style().mapFont.get();
}

GngFont* VntWidget::smallFont()
{
    return style().smallFont.get();
}

double VntWidget::scale()
{
    return style().scale;
}

const GngVec4f& VntWidget::defaultBackground()
{
    return style().background;
}

const GngVec4f& VntWidget::defaultTextColor()
{
    return style().text;
}

const GngVec4f& VntWidget::defaultHighlight()
{
    return style().highlight;
}
