/*
 * Places a row relative to the history widget that holds it and multiplies the alpha of both
 * colours by that widget's total opacity.
 */
#include "simui/windows/VntChatMessageLine.h"

#include "simui/widgets/VntWidget.h"

VntChatMessageLine::VntChatMessageLine(VntWidget* history, const std::string& line, GngFont* lineFont,
                                       const GngVec4f& lineColour, int align)
    : VntTextItem(history, line, lineFont, lineColour, align)
{
}

void VntChatMessageLine::draw()
{
    if (!font || !font->loaded())
        return;
    float left = x, baseline = y, o = 1;
    if (parent) {
        // The parent's position is its centre: with x 200, width 300 and a row x of 10, the row
        // starts at 60.
        left = parent->x() - parent->width / 2 + x;
        baseline = parent->y() - parent->height / 2 + y;
        o = parent->totalOpacity();
    }
    const float gap = float(5 * VntWidget::scale());
    vntSetColor(GngVec4f(1, 1, 0, o));
    font->drawText(left, baseline, timeStamp.c_str());
    float w = 0, h = 0;
    font->getTextSize(timeStamp.c_str(), w, h);
    const float senderX = left + w + gap;
    font->drawText(senderX, baseline, sender.c_str());
    w = h = 0;
    font->getTextSize(sender.c_str(), w, h);
    // Works on a copy, or the opacity would be multiplied into the row's own colour again at each
    // draw.
    GngVec4f c = colour;
    c[3] *= o;
    vntSetColor(c);
    font->drawText(senderX + w + gap, baseline, text.c_str());
}
