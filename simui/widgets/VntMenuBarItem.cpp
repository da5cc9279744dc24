/*
 * Choosing the entry forwards its key code to the screen, if there is one.
 */
#include "simui/widgets/VntMenuBarItem.h"

VntMenuBarItem::VntMenuBarItem(const std::string& itemText, VntMenuBarScreen* target, int code)
    : VntMenuItem(itemText), screen(target), keyCode(code)
{
}

void VntMenuBarItem::selected()
{
    if (screen)
        screen->menuKeyPress(keyCode);
}
