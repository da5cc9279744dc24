// A small text window placed next to the mouse; it hides itself once the mouse moves farther
// than its radius from where it was shown (on either axis) and shows again when it returns.
#pragma once

#include "simui/widgets/VntTextWindow.h"

class VntToolTip : public VntTextWindow
{
public:
    VntToolTip(float width, float height, const char* title, uint16_t flags);

    // Places the frame 5 x scale right of and above the point; does not show the tool tip.
    void showAt(float x, float y, float radius);
    bool mouseMove(float x, float y) override;

    float anchorX = 0;
    float anchorY = 0;
    float radius = 0; // pixels
};
