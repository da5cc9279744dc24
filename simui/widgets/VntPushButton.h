// A labelled button that reports a press and a release over itself through two virtual
// operations; as a toggle each release over it flips its on state. It grows to hold its
// label with a margin on every side.
#pragma once

#include "simui/widgets/VntWidget.h"

#include <string>

class VntPushButton : public VntWidget
{
public:
    VntPushButton(VntWidget* parent, float x, float y, float width, float height, const char* label, bool toggle);

    bool mousePress(float x, float y, int buttons) override;
    bool mouseRelease(float x, float y, int buttons) override;
    bool mouseMove(float x, float y) override;
    bool draw() override;
    // Defaults log the event on standard error.
    virtual void clicked(float x, float y, int buttons);
    virtual void released(float x, float y, int buttons);
    // Drawn between the frame and the label.
    virtual void drawExtra() {}

    bool on = false;
    bool toggle = false;
    bool lit = false;
    std::string label; // UTF-8
    float margin = 5;  // times the UI scale
};
