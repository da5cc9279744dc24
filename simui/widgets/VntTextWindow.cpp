/*
 * Stacks lines downward from the top edge or the title, in the order they were added, and draws
 * them after the window itself. addText measures a line, widens the window if needed, places the
 * line across and lets relayout set the baselines.
 */
#include "simui/widgets/VntTextWindow.h"

#include <algorithm>

VntTextWindow::VntTextWindow(float x, float y, float w, float h, const char* titleText, uint16_t windowFlags)
    : VntWindow(x, y, w, h, titleText, windowFlags)
{
}

float VntTextWindow::addText(const char* text, GngFont* lineFont, const GngVec4f& colour, int alignment)
{
    float s = float(scale());
    BtkRefPtr<VntTextItem> line = new VntTextItem(this, text ? text : "", lineFont, colour, alignment);
    width = std::max(width, line->width + 2 * sideMargin * s);
    if (alignment == 2)
        line->x = width - line->width - sideMargin * s;
    else if (alignment == 1)
        line->x = width / 2 - line->width / 2;
    else
        line->x = sideMargin * s;
    lines.push_back(line);
    relayout();
    return lines.back()->y;
}

float VntTextWindow::addText(const char* text, int alignment)
{
    if (!font())
        return 0;
    return addText(text, font(), textColor, alignment);
}

void VntTextWindow::relayout()
{
    float s = float(scale());
    float top = height;
    if (flags & Title)
        top = height - titleHeight - 3 * lineSpacing * s;
    float lineY = top;
    for (size_t i = 0; i < lines.size(); ++i) {
        lineY -= lines[i]->height + (i == 0 ? 0 : lineSpacing * s);
        lines[i]->y = lineY;
    }
}

bool VntTextWindow::draw()
{
    if (!VntWindow::draw())
        return false;
    vntTexturing(true);
    vntLineSmooth(true);
    for (const BtkRefPtr<VntTextItem>& line : lines)
        line->draw();
    return true;
}
