/*
 * Draws the waypoint table from items that worked out their figures when they were made. Each draw
 * sets the window height from the row count, draws the frame, the rule and the headings, then the
 * rows of the current page and the page controls. Lengths mostly follow the interface scale, and
 * headings and cells keep matching column offsets.
 */
#include "simui/windows/VntWaypointMenu.h"

#include "engine/GngDraw2D.h"
#include "engine/GngSceneGL.h"
#include "engine/GngStateManager.h"
#include "simui/windows/VntWaypointMenuItem.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

VntWaypointMenu::VntWaypointMenu(float x, float y, const char* titleText) : VntPopupMenu(x, y, 10, 1, titleText, 7)
{
    const float s = float(scale());
    textHeight = 15;
    width = 450 * s;
    height = 250 * s;
    textWidth = 450 * s;
}

VntWaypointMenu::~VntWaypointMenu() = default;

// An elevation of zero or less counts as unknown, as in cells(), so such a waypoint is never
// green.
bool VntWaypointMenu::isReachable(const VntWaypointMenuItem& item)
{
    return item.elevation > 0 && item.arrivalHeight > 0;
}

std::vector<std::string> VntWaypointMenu::cells(const VntWaypointMenuItem& item)
{
    // For example, 12340 m at 87.4 degrees gives "12.3" and "87".
    std::vector<std::string> row{format("%.1f", item.distance / 1000), format("%.0f", item.bearing)};
    if (item.elevation <= 0) {
        row.push_back("n/a");
        row.push_back("n/a");
    } else {
        row.push_back(format("%.0f", item.elevation));
        row.push_back(item.arrivalText());
    }
    return row;
}

bool VntWaypointMenu::draw()
{
    const float s = float(scale());
    // Set before the frame is drawn, because the frame and the positions below are all taken from
    // this height.
    height = rows * (marginY * s + textHeight) + titleHeight + 5 * marginY * s + 50 * s;
    if (!VntWindow::draw())
        return false;
    const float left = x() - width / 2, top = y() + height / 2;
    GngStateManager* manager = GngStateManager::current();
    if (manager) {
        // Two levels: the first pop ends the untextured rule, the second restores the caller's
        // state.
        manager->pushState();
        manager->pushState();
    }
    vntTexturing(false);
    applyTextColor();
    GngGLCalls::begin(GL_LINES);
    GngGLCalls::vertex2f(left + marginX * s, top - 47 * s);
    GngGLCalls::vertex2f(left + width - marginX * s, top - 47 * s);
    GngGLCalls::end();
    if (manager)
        manager->popState();
    vntTexturing(true);
    vntLineSmooth(true);
    const float x0 = left + marginX * s, y0 = top - 40 * s;
    drawText(x0, y0, "Name");
    // These offsets must match drawRow, which starts its cells at 130 and moves on by 60 for each.
    drawText(x0 + 130 * s, y0, "Distance");
    drawText(x0 + 190 * s, y0, "Direction");
    drawText(x0 + 250 * s, y0, "Elevation");
    drawText(x0 + 310 * s, y0, "Arrival Alt");
    listTop = top - 52 * s;
    const int first = page * pageSize();
    for (int i = first; i < count() && i < first + pageSize(); ++i)
        drawRow(i, left);
    drawPageControls();
    if (manager)
        manager->popState();
    return true;
}

void VntWaypointMenu::drawRow(int index, float left)
{
    const float s = float(scale());
    const float cw = cellWidth(), rh = rowHeight();
    // With 10 rows and 10 items a page, index 13 on page 1 falls in column 0, and its remainder 3
    // makes it the fourth row.
    const int column = (index - page * pageSize()) / rows;
    const float cx = left + column * cw;
    const float yb = listTop - (index % rows) * rh - rh;
    if (index == selectedIndex) {
        GngVec4f c = highlightColor;
        // A pressed row is lightened by 0.1 per colour channel, capped at 1, leaving alpha alone.
        if (index == pressedIndex)
            for (int j = 0; j < 3; ++j)
                c[j] = std::min(1.0f, c[j] + 0.1f);
        applyColor(c);
        vntTexturing(false);
        drawRoundedRect(cx + cw / 2, yb + rh / 2, cw - 10 * s, rh - 10 * s, 5 * s, 15);
        vntTexturing(true);
    }
    const auto* item = dynamic_cast<const VntWaypointMenuItem*>(items[size_t(index)]);
    // An entry of another type shows its highlight but no text.
    if (!item)
        return;
    const GngVec4f colour = isReachable(*item) ? GngVec4f(0.3f, 1, 0.3f, 1) : defaultTextColor();
    drawTextInColor(cx + 5, yb + 5, item->text.c_str(), colour);
    float at = cx + 5 + 130 * s;
    for (const std::string& cell : cells(*item)) {
        drawTextInColor(at, yb + 5, cell.c_str(), colour);
        at += 60 * s;
    }
}
