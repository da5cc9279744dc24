// Root of the simulator's own widget toolkit: a rectangle drawn with OpenGL over the 3D view,
// nested into trees, fed with key and mouse events by its owner and drawn once per frame.
// Positions are pixels of the GL window, origin bottom left, y up; a root's position is the
// absolute centre, a child's the centre measured from its parent's bottom-left corner.
// Children are offered events in list order (the first that consumes one ends the loop) and
// are drawn in the same order, so later children are drawn over earlier ones. The shared
// style (colours, UI scale, three fonts) is set once by initStyle.
#pragma once

#include "base/BtkObject.h"
#include "base/BtkRefPtr.h"
#include "engine/GngFont.h"
#include "engine/GngVec4f.h"

#include <string>
#include <vector>

class VntWidget : public BtkObject
{
public:
    // With a parent the widget appends itself to the parent's children.
    VntWidget(VntWidget* parent, float x, float y, float width, float height);
    // Clears the parent pointer of every child, so a child kept elsewhere does not point
    // at a dead parent.
    ~VntWidget() override;

    // Appends without removing the child from a former parent or checking for duplicates.
    void addChild(VntWidget* child);

    // Absolute centre, through the parent's virtual position.
    virtual float x() const;
    virtual float y() const;
    virtual bool isUnderMouse() const;

    // Each answers true when the event was consumed. Buttons: 1 left, 2 right, 4 middle.
    virtual bool keyPress(float x, float y, int code, const std::string& text);
    virtual bool keyRelease(float x, float y, int code);
    virtual bool mousePress(float x, float y, int buttons);
    virtual bool mouseDoubleClick(float x, float y, int buttons);
    virtual bool mouseRelease(float x, float y, int buttons);
    // delta >= 1 is a step up, anything smaller a step down.
    virtual bool wheel(int delta, float x, float y, int modifiers);
    virtual bool mouseMove(float x, float y);
    virtual bool mouseDrag(float x, float y);
    // Draws every child whatever it answers; false.
    virtual bool draw();
    virtual bool update(double dt);

    bool isShown() const;
    float totalOpacity() const;

    // The current GL colour, alpha times the total opacity.
    void applyBackgroundColor() const;
    void applyTextColor() const;
    void applyHighlightColor() const;
    void applyColor(const GngVec4f& colour) const;
    // The text colour, its red, green and blue x 0.8 unless lit: controls not under the mouse.
    GngVec4f controlColor(bool lit) const;
    // Text with the left end of its baseline at (x, y) in the UI font; nothing without it.
    void drawText(float x, float y, const char* text) const;
    void drawTextInColor(float x, float y, const char* text, const GngVec4f& colour) const;

    // Shared style. initStyle loads the UI face ("fonts/LiberationSans-Regular.ttf") and the
    // title face ("fonts/mapb.ttf") of the data folder at trunc(size x scale), and the UI face
    // again at trunc((size - 2) x scale); true when all three loaded.
    static bool initStyle(int size, double scale);
    // Releases the three fonts; safe to call more than once.
    static void cleanupFonts();
    // Puts given fonts in place of the loaded ones (a stand-in font for tests).
    static void setFonts(GngFont* ui, GngFont* map, GngFont* small);
    static void setScale(double scale);
    static GngFont* font();
    static GngFont* mapFont();
    static GngFont* smallFont();
    static double scale();
    static const GngVec4f& defaultBackground();
    static const GngVec4f& defaultTextColor();
    static const GngVec4f& defaultHighlight();

    GngVec4f backgroundColor;
    GngVec4f textColor;
    GngVec4f highlightColor;
    VntWidget* parent = nullptr;
    std::vector<BtkRefPtr<VntWidget>> children;
    float posX = 0;
    float posY = 0;
    float width = 0;  // pixels
    float height = 0; // pixels
    float opacity = 1;
    float fadeRate = 0;   // opacity units per second
    float fadeTarget = 1;
    bool hover = false;
    bool shown = false;
    float lastMouseX = 0;
    float lastMouseY = 0;

protected:
    void storeMouse(float mx, float my);
    // Whether the point lies strictly inside the rectangle.
    bool contains(float mx, float my) const;
    // The dispatch loops of the base class, for subclasses that add their own tests.
    template <typename Call>
    bool offerChildren(Call call)
    {
        // A copy: a handler may add or drop children while the event runs.
        std::vector<BtkRefPtr<VntWidget>> list = children;
        for (const BtkRefPtr<VntWidget>& child : list)
            if (call(*child))
                return true;
        return false;
    }
};

// GL state through the current state manager; nothing without one.
void vntSetColor(const GngVec4f& colour);
// Saves the state and sets what 2D widget drawing starts from: depth test off, line
// smoothing on, texturing off (blending on when asked).
void vntBegin2D(bool blend);
void vntEnd2D();
void vntTexturing(bool on);
void vntLineSmooth(bool on);
