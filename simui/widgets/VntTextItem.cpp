/*
 * Measures a line of text once, when it is made, and draws it at a place worked out anew from its
 * parent, so the line follows the parent's movement and fading.
 */
#include "simui/widgets/VntTextItem.h"

#include "simui/widgets/VntWidget.h"

#include <algorithm>

VntTextItem::VntTextItem(VntWidget* owner, const std::string& line, GngFont* lineFont, const GngVec4f& lineColour,
                         int align)
    : colour(lineColour), font(lineFont), text(line), alignment(align), parent(owner)
{
    if (!font)
        return;
    font->getTextSize(text.c_str(), width, height);
    float capitalWidth = 0, capitalHeight = 0;
    font->getTextSize("X", capitalWidth, capitalHeight);
    height = std::max(height, float(int(capitalHeight)));
}

void VntTextItem::draw()
{
    if (!font || !font->loaded())
        return;
    float left = x, baseline = y, factor = 1;
    if (parent) {
        // The parent's x() is its centre, so half the width leads to its left edge: centre 400,
        // width 200 and x 5 give 305.
        left = parent->x() - parent->width / 2 + x;
        baseline = parent->y() - parent->height / 2 + y;
        factor = parent->totalOpacity();
    }
    GngVec4f c = colour;
    c[3] *= factor;
    vntSetColor(c);
    font->drawText(left, baseline, text.c_str());
}
