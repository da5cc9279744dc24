/*
 * Maps a handle's place on a track to a fraction from 0 to 1 and back. fraction is the lasting
 * state: setFraction and setValue change it and placeHandle derives the position, while mouseDrag
 * goes the other way. Both directions rely on track for the geometry, so they must stay each
 * other's inverse.
 */
#include "simui/widgets/VntSlider.h"

#include "engine/GngDraw2D.h"

#include <algorithm>

VntSlider::VntSlider(VntWidget* parentWidget, float x, float y, float w, float h, int isHorizontal)
    : VntWidget(parentWidget, x, y, w, h), horizontal(isHorizontal)
{
    setFraction(0.5f);
}

VntSlider::Track VntSlider::track() const
{
    float ins = float(inset * scale());
    float centre = horizontal ? x() : y();
    float half = (horizontal ? width : height) / 2;
    Track t;
    t.start = centre - half + ins;
    t.end = centre + half - ins;
    t.length = t.end - t.start;
    // handleSize is a share of the track: a width of 110 with an inset of 5 leaves 100, and a size
    // of 0.2 gives a half handle of 10.
    t.halfHandle = handleSize * 0.5f * t.length;
    return t;
}

void VntSlider::placeHandle()
{
    Track t = track();
    // The handle's centre stops half a handle short of both ends: on that track it travels 80, and
    // fraction 0.25 puts it at start + 30.
    handlePosition = (t.length - 2 * t.halfHandle) * fraction + t.start + t.halfHandle;
}

void VntSlider::setFraction(float f)
{
    fraction = std::clamp(f, 0.0f, 1.0f);
    placeHandle();
}

void VntSlider::setHandleSize(float size)
{
    handleSize = size;
    placeHandle();
}

void VntSlider::setValue(float v)
{
    // An empty range would divide by zero; the handle then stays where it is.
    if (maximum == minimum)
        return;
    setFraction((v - minimum) / (maximum - minimum));
}

bool VntSlider::mousePress(float mx, float my, int buttons)
{
    if (VntWidget::mousePress(mx, my, buttons))
        return true;
    dragging = isUnderMouse();
    return dragging;
}

bool VntSlider::mouseDrag(float mx, float my)
{
    if (!dragging)
        return false;
    storeMouse(mx, my);
    Track t = track();
    float travel = t.length - 2 * t.halfHandle;
    // A handle as long as the track has nowhere to go: clamp would get crossed limits and the
    // fraction a zero divisor. The drag still counts as used.
    if (travel <= 0)
        return true;
    handlePosition = std::clamp(horizontal ? mx : my, t.start + t.halfHandle, t.end - t.halfHandle);
    fraction = (handlePosition - t.start - t.halfHandle) / travel;
    return true;
}

bool VntSlider::mouseRelease(float mx, float my, int buttons)
{
    if (VntWidget::mouseRelease(mx, my, buttons))
        return true;
    if (!dragging)
        return false;
    dragging = false;
    return true;
}

bool VntSlider::mouseMove(float mx, float my)
{
    if (VntWidget::mouseMove(mx, my))
        return true;
    lit = hover;
    return false;
}

bool VntSlider::draw()
{
    vntBegin2D(true);
    GngVec4f c = controlColor(lit);
    applyColor(c);
    // Position follows from fraction again on each draw, so the handle keeps its place after the
    // slider is moved or resized.
    placeHandle();
    Track t = track();
    float ins = float(inset * scale());
    float handleLength = t.length * handleSize;
    if (horizontal) {
        float j = height / 2 - ins;
        drawRoundedRectOutline(x(), y(), width - height, 0, height / 2);
        drawRoundedRect(handlePosition, y(), handleLength - 2 * j, 0, j, 15);
    } else {
        float j = width / 2 - ins;
        drawRoundedRectOutline(x(), y(), 0, height - width, width / 2);
        drawRoundedRect(x(), handlePosition, 0, handleLength - 2 * j, j, 15);
    }
    vntEnd2D();
    VntWidget::draw();
    return true;
}
