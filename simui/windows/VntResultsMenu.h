// "Current Standings": every aircraft of the flight with its task progress, finished and
// flying aircraft by average task speed, then the outlanded ones by distance, rebuilt on the
// first draw and every 60 s of drawing. Choosing a row views its aircraft. The table lays
// out rows of the font's height in unscaled pixels; the popup's mouse, keys and paging use
// the same rows.
#pragma once

#include "simui/widgets/VntPopupMenu.h"

class VntFlightModule;
class VntResultsMenuItem;

class VntResultsMenu : public VntPopupMenu
{
public:
    VntResultsMenu(float x, float y, VntFlightModule* flight);
    ~VntResultsMenu() override;

    using VntPopupMenu::update;
    // Rebuilds the rows from the flight's aircraft list.
    void update();
    bool draw() override;

    // Finished and flying aircraft by average speed, then outlanded ones by distance, both
    // descending.
    static void rank(std::vector<VntResultsMenuItem*>& items);

    VntFlightModule* flight = nullptr;
    double refreshCountdown = 0; // s

protected:
    float cellWidth() const override { return width; }
    float rowHeight() const override { return textHeight + marginY; }
    float gridTop() const override { return y() + height / 2 - 52; }

private:
    // Text height and rows from the UI font and the window's height.
    void measureRows();
    void drawHeader(float left, float top, bool imperial);
    void drawRow(int index, float left, bool imperial);
};
