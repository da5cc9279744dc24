// A vertical or horizontal track with a handle the mouse drags: a fraction 0..1 (0 at the
// left or bottom end) mapped onto a value range. The handle's centre stays half a handle
// inside the track's ends, which sit an inset inside the body.
#pragma once

#include "simui/widgets/VntWidget.h"

class VntSlider : public VntWidget
{
public:
    // horizontal 0 makes a vertical slider.
    VntSlider(VntWidget* parent, float x, float y, float width, float height, int horizontal);

    bool mousePress(float x, float y, int buttons) override;
    bool mouseRelease(float x, float y, int buttons) override;
    bool mouseMove(float x, float y) override;
    bool mouseDrag(float x, float y) override;
    bool draw() override;

    // Clamped to 0..1; places the handle.
    void setFraction(float f);
    void setHandleSize(float size);
    // The fraction of the value in the range; an empty range keeps the fraction.
    void setValue(float v);
    float value() const { return (maximum - minimum) * fraction + minimum; }

    float handleSize = 0.1f; // fraction of the track length
    float handlePosition = 0; // absolute x (horizontal) or y (vertical) of the handle's centre
    float fraction = 0;
    float minimum = 0;
    float maximum = 1;
    float inset = 2; // times the UI scale
    bool dragging = false;
    bool lit = false;
    int horizontal = 0;

private:
    struct Track
    {
        float start, end, length, halfHandle;
    };
    Track track() const;
    void placeHandle();
};
