// A window holding lines of text, stacked from its top (below the title) downward; it
// widens to fit a line but never changes its height.
#pragma once

#include "simui/widgets/VntTextItem.h"
#include "simui/widgets/VntWindow.h"

#include <vector>

class VntTextWindow : public VntWindow
{
public:
    VntTextWindow(float x, float y, float width, float height, const char* title, uint16_t flags);

    // Adds a line (alignment 0 left, 1 centred, 2 right, other values left) and answers the
    // baseline offset of the last line from the bottom edge.
    float addText(const char* text, GngFont* font, const GngVec4f& colour, int alignment);
    // In the UI font and the window's text colour; nothing without the font.
    float addText(const char* text, int alignment);
    void relayout();
    bool draw() override;

    float lineSpacing = 5; // times the UI scale
    float sideMargin = 5;  // times the UI scale
    std::vector<BtkRefPtr<VntTextItem>> lines;
};
