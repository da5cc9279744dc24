// The navigate-to menu: the scenery's waypoints as a table of name, distance (km), bearing
// (degrees), elevation and arrival height (m), ten rows a page; a row with a known elevation
// and a positive arrival height is green. Values are metric whatever the units option says,
// and are those of the moment the menu was built.
#pragma once

#include "simui/widgets/VntPopupMenu.h"

class VntWaypointMenuItem;

class VntWaypointMenu : public VntPopupMenu
{
public:
    VntWaypointMenu(float x, float y, const char* title);
    ~VntWaypointMenu() override;

    bool draw() override;

    // The cells after the name: distance, bearing, elevation and arrival height.
    static std::vector<std::string> cells(const VntWaypointMenuItem& item);
    static bool isReachable(const VntWaypointMenuItem& item);

protected:
    float gridTop() const override { return y() + height / 2 - 52 * float(scale()); }

private:
    void drawRow(int index, float left);
};
