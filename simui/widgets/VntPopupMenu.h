// A window showing menu items in a grid of rows x columns, one page at a time (items fill a
// page column by column), with page arrows and a "page/pages" label. Mouse or keys choose
// an item; choosing calls its selected and closes the menu. While closing it ignores keys
// and buttons.
#pragma once

#include "simui/widgets/VntMenuItem.h"
#include "simui/widgets/VntWindow.h"

#include <vector>

class VntPopupMenu : public VntWindow
{
public:
    VntPopupMenu(float x, float y, int rows, int columns, const char* title, uint16_t flags);
    ~VntPopupMenu() override;

    // Takes ownership; refused (and logged) without the UI font.
    void addItem(VntMenuItem* item);
    // Deletes every item; selection, page and measured widths stay.
    void clearItems();
    // Grid cell under the point on the current page (may be past the last item), -1 outside.
    int itemAt(float x, float y) const;
    bool isOnPrevArrow(float x, float y) const;
    bool isOnNextArrow(float x, float y) const;
    void drawPrevArrow();
    void drawNextArrow();
    void drawPageLabel();

    bool keyPress(float x, float y, int code, const std::string& text) override;
    bool mousePress(float x, float y, int buttons) override;
    bool mouseRelease(float x, float y, int buttons) override;
    bool mouseMove(float x, float y) override;
    bool draw() override;

    int rows = 1;
    int columns = 1;
    int page = 0;
    std::vector<VntMenuItem*> items;
    float textWidth = 50; // pixels, widest item text so far
    float textHeight = 0;
    float shortcutWidth = 0;
    float listTop = 0; // absolute y of the grid's top edge, from the last draw
    int selectedIndex = -1;
    int pressedIndex = -1;
    bool prevArrowLit = false;
    bool nextArrowLit = false;

protected:
    // The grid's geometry, the one the drawing, the mouse, the keys and the paging share;
    // menus that lay out their own table give their own.
    virtual float cellWidth() const;
    virtual float rowHeight() const;
    virtual float gridTop() const;
    float controlsY() const;
    int pageSize() const { return rows * columns; }
    int count() const { return int(items.size()); }
    // A next page exists only when an item lies beyond this one.
    bool hasNextPage() const { return count() > 0 && page < (count() - 1) / pageSize(); }
    // The arrows and the label under the grid, as the page needs them.
    void drawPageControls();
    void choose(int index);
    void drawItem(int index);
    void pageColour(bool lit);
};
