/*
 * Lays out menu items in a paged grid and turns mouse and keys into a choice. addItem measures
 * each text and resizes the window; cellWidth, rowHeight and gridTop then give the geometry that
 * itemAt and the drawing share. Selection drives paging: keys and arrows move selectedIndex and
 * derive page from it. Enter and a release on an item both end in choose, which runs the item and
 * hides the menu.
 */
#include "simui/widgets/VntPopupMenu.h"

#include "engine/GngDraw2D.h"
#include "engine/GngSceneGL.h"
#include "simui/widgets/VntWidgetKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

// At least one row and one column keep pageSize above zero, as the paging divides by it.
VntPopupMenu::VntPopupMenu(float x, float y, int gridRows, int gridColumns, const char* titleText, uint16_t windowFlags)
    : VntWindow(x, y, 0, 0, titleText, windowFlags), rows(std::max(1, gridRows)), columns(std::max(1, gridColumns))
{
}

VntPopupMenu::~VntPopupMenu()
{
    clearItems();
}

void VntPopupMenu::clearItems()
{
    for (VntMenuItem* item : items)
        delete item;
    items.clear();
}

// The shortcut column takes room in each cell as soon as one item has a shortcut.
float VntPopupMenu::cellWidth() const
{
    float s = float(scale());
    float cw = textWidth + 2 * marginX * s;
    if (shortcutWidth != 0)
        cw += shortcutWidth + marginX * s;
    return cw;
}

float VntPopupMenu::rowHeight() const
{
    return textHeight + marginY * float(scale());
}

float VntPopupMenu::gridTop() const
{
    float top = y() + height / 2;
    if (!title.empty())
        top -= titleHeight + 3 * marginY * float(scale());
    return top;
}

float VntPopupMenu::controlsY() const
{
    return y() - height / 2 + 2 * marginY * float(scale());
}

// The menu owns the item from here on, even when it is refused: without a font it is deleted, so
// the caller must not use it again. Widths and heights only grow, to fit the largest text so far.
void VntPopupMenu::addItem(VntMenuItem* item)
{
    GngFont* ui = font();
    if (!ui) {
        std::fprintf(stderr, "VntPopupMenu::addItem failed: Missing font!\n");
        delete item;
        return;
    }
    float w = 0, h = 0;
    if (!item->shortcut.empty()) {
        ui->getTextSize(item->shortcut.c_str(), w, h);
        shortcutWidth = std::max(shortcutWidth, w);
    }
    w = h = 0;
    ui->getTextSize(item->text.c_str(), w, h);
    textWidth = std::max(textWidth, w);
    textHeight = std::max(textHeight, h);
    float s = float(scale());
    width = columns * cellWidth();
    // Height is computed afresh for the full grid, however few items there are. That keeps the
    // strip for the page controls, added below, from piling up with each further item.
    height = rows * rowHeight();
    if (!title.empty())
        height += titleHeight + 3 * marginY * s;
    items.push_back(item);
    // Room for the page arrows and label.
    if (count() > pageSize())
        height += (2 * marginY + 10) * s;
}

int VntPopupMenu::itemAt(float px, float py) const
{
    float left = x() - width / 2;
    float top = gridTop();
    float cw = cellWidth(), rh = rowHeight();
    float bottom = top - rows * rh;
    // Zero cell sizes are turned away too, before the divisions below.
    if (px < left || py > top || px > left + columns * cw || py < bottom || cw <= 0 || rh <= 0)
        return -1;
    // A point on the right or bottom edge belongs to the last column or row, not the next.
    int column = std::min(columns - 1, int((px - left) / cw));
    // Rows count down from the top while y grows upwards: with 4 rows of 20, a point 30 below the
    // top is 50 above the bottom, and 4 - 2.5 cuts to row 1.
    int row = std::min(rows - 1, int(rows - (py - bottom) / rh));
    // Items fill columns first: with 4 rows and 2 columns, page 1, column 1, row 2 is 4 * (2 * 1 +
    // 1) + 2 = 14.
    return rows * (columns * page + column) + row;
}

bool VntPopupMenu::isOnPrevArrow(float px, float py) const
{
    float s = float(scale());
    // The hit square, 10 scaled units wide, is centred on the triangle that drawPrevArrow paints.
    return std::fabs(px - (x() - width / 2 + (marginX + 5) * s)) < 5 * s && std::fabs(py - controlsY()) < 5 * s;
}

bool VntPopupMenu::isOnNextArrow(float px, float py) const
{
    float s = float(scale());
    return std::fabs(px - (x() + width / 2 - (marginX + 5) * s)) < 5 * s && std::fabs(py - controlsY()) < 5 * s;
}

// The index must name an existing item; both callers check it against count() first.
void VntPopupMenu::choose(int index)
{
    // A press on an item also starts a window drag; the choice ends it, or the hidden menu
    // would take the next release anywhere on the screen.
    if (dragging) {
        // The offset dragged so far becomes part of the position, so the menu does not jump back
        // as the drag ends.
        posX += dragOffsetX;
        posY += dragOffsetY;
        dragOffsetX = dragOffsetY = 0;
        dragging = 0;
    }
    items[size_t(index)]->selected();
    hide();
}

bool VntPopupMenu::keyPress(float kx, float ky, int code, const std::string& text)
{
    if (!shown || fadingOut())
        return false;
    if (VntWindow::keyPress(kx, ky, code, text))
        return true;
    if (code == VntWidgetKey::enter) {
        if (selectedIndex < 0 || selectedIndex >= count())
            return false;
        choose(selectedIndex);
        return true;
    }
    int step = 0;
    switch (code) {
    case VntWidgetKey::up: step = -1; break;
    case VntWidgetKey::down: step = 1; break;
    // A column holds rows items, so a sideways step of that many keeps the row; with Ctrl it spans
    // ten columns.
    case VntWidgetKey::left: step = -rows; break;
    case VntWidgetKey::right: step = rows; break;
    case VntWidgetKey::ctrl + VntWidgetKey::left: step = -10 * rows; break;
    case VntWidgetKey::ctrl + VntWidgetKey::right: step = 10 * rows; break;
    default: return false;
    }
    selectedIndex += step;
    if (selectedIndex < 0)
        selectedIndex = 0;
    if (step > 0 && selectedIndex >= count())
        selectedIndex = count() - 1;
    // In an empty menu, Down leaves selectedIndex at -1; max keeps the page at 0.
    page = std::max(0, selectedIndex) / pageSize();
    return true;
}

bool VntPopupMenu::mousePress(float mx, float my, int buttons)
{
    if (!shown || fadingOut())
        return false;
    if (VntWindow::mousePress(mx, my, buttons))
        return true;
    int i = itemAt(mx, my);
    if (i < 0 || i >= count())
        return false;
    selectedIndex = pressedIndex = i;
    return true;
}

bool VntPopupMenu::mouseMove(float mx, float my)
{
    VntWindow::mouseMove(mx, my);
    int i = itemAt(mx, my);
    // The cell may lie past the last item, so selectedIndex can reach count() or more; Enter
    // refuses such a value.
    if (i >= 0)
        selectedIndex = i;
    prevArrowLit = isOnPrevArrow(mx, my);
    nextArrowLit = isOnNextArrow(mx, my);
    return false;
}

bool VntPopupMenu::mouseRelease(float mx, float my, int buttons)
{
    if (!shown || fadingOut())
        return false;
    pressedIndex = -1;
    // The item under the release is chosen, whichever one was pressed; pressedIndex only brightens
    // the highlight.
    int i = itemAt(mx, my);
    if (i >= 0) {
        selectedIndex = i;
        if (i < count()) {
            choose(i);
            return true;
        }
    }
    int p = pageSize();
    if (page > 0 && isOnPrevArrow(mx, my)) {
        // Going back keeps the place on the page: with 8 to a page, item 10 becomes item 2 on page
        // 0.
        selectedIndex = std::max(0, selectedIndex - p);
        page = selectedIndex / p;
        return true;
    }
    if (hasNextPage() && isOnNextArrow(mx, my)) {
        // From no selection the arrow still turns one page.
        selectedIndex = std::min(count() - 1, std::max(0, selectedIndex) + p);
        // With 20 items and 8 to a page, item 14 would move to 22, is held at 19 and lands on page
        // 2.
        page = std::max(0, selectedIndex) / p;
        return true;
    }
    return VntWindow::mouseRelease(mx, my, buttons);
}

void VntPopupMenu::pageColour(bool lit)
{
    applyColor(controlColor(lit));
}

void VntPopupMenu::drawPrevArrow()
{
    float s = float(scale());
    float l = x() - width / 2 + marginX * s, b = controlsY();
    vntTexturing(false);
    pageColour(prevArrowLit);
    GngGLCalls::begin(GL_TRIANGLES);
    GngGLCalls::vertex2f(l, b);
    GngGLCalls::vertex2f(l + 10 * s, b - 5 * s);
    GngGLCalls::vertex2f(l + 10 * s, b + 5 * s);
    GngGLCalls::end();
}

void VntPopupMenu::drawNextArrow()
{
    float s = float(scale());
    float r = x() + width / 2 - marginX * s, b = controlsY();
    vntTexturing(false);
    pageColour(nextArrowLit);
    GngGLCalls::begin(GL_TRIANGLES);
    GngGLCalls::vertex2f(r, b);
    GngGLCalls::vertex2f(r - 10 * s, b + 5 * s);
    GngGLCalls::vertex2f(r - 10 * s, b - 5 * s);
    GngGLCalls::end();
}

void VntPopupMenu::drawPageLabel()
{
    GngFont* ui = font();
    if (!ui)
        return;
    char label[32];
    // The page total rounds up: 9 items at 8 to a page give 8 / 8 + 1 = 2.
    std::snprintf(label, sizeof label, "%d/%d", page + 1, (count() - 1) / pageSize() + 1);
    float w = 0, h = 0;
    ui->getTextSize(label, w, h);
    vntTexturing(true);
    drawText(x() - w / 2, controlsY() - h / 2, label);
}

void VntPopupMenu::drawItem(int i)
{
    float s = float(scale());
    float cw = cellWidth(), rh = rowHeight();
    // Position within the page, the reverse of itemAt: with 4 rows, 2 columns and page 1, item 14
    // gives k = 6, hence column 1 and row 2.
    int k = i - page * pageSize();
    float cellLeft = x() - width / 2 + (k / rows) * cw;
    float cellTop = listTop - (i % rows) * rh;
    if (i == selectedIndex) {
        GngVec4f c = highlightColor;
        if (i == pressedIndex)
            for (int j = 0; j < 3; ++j)
                c[j] += 0.1f;
        applyColor(c);
        vntTexturing(false);
        drawRoundedRect(cellLeft + cw / 2, cellTop - rh / 2, cw - 10 * s, rh - 10 * s, 5 * s, 15);
        vntTexturing(true);
    }
    VntMenuItem& item = *items[size_t(i)];
    float baseline = cellTop - rh / 2 - textHeight / 2;
    float start = cellLeft;
    if (!item.shortcut.empty()) {
        drawText(cellLeft + 5 * s, baseline, item.shortcut.c_str());
        start = cellLeft + s * shortcutWidth;
    }
    drawText(start + 5 * s, baseline, item.text.c_str());
}

bool VntPopupMenu::draw()
{
    if (!VntWindow::draw())
        return false;
    // Must be set before the items are drawn, as drawItem measures its row from it.
    listTop = gridTop();
    vntTexturing(true);
    vntLineSmooth(true);
    int first = page * pageSize();
    for (int i = first; i < count() && i < first + pageSize(); ++i)
        drawItem(i);
    drawPageControls();
    return true;
}

void VntPopupMenu::drawPageControls()
{
    if (page > 0)
        drawPrevArrow();
    if (hasNextPage())
        drawNextArrow();
    if (count() > pageSize())
        drawPageLabel();
}
