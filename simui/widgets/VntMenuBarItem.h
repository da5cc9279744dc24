// A menu-bar entry that sends a key code to its screen when chosen, so every menu command
// runs through the keyboard bindings.
#pragma once

#include "simui/widgets/VntMenuBarScreen.h"
#include "simui/widgets/VntMenuItem.h"

class VntMenuBarItem : public VntMenuItem
{
public:
    VntMenuBarItem(const std::string& text, VntMenuBarScreen* screen, int keyCode);
    void selected() override;

    VntMenuBarScreen* screen = nullptr;
    int keyCode = -1;
};
