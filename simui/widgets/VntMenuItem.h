// One entry of a popup menu: an optional shortcut column and a text. The menu owns its
// items; selected runs when the user chooses the entry.
#pragma once

#include <string>

class VntMenuItem
{
public:
    VntMenuItem() = default;
    VntMenuItem(const std::string& itemText) : text(itemText) {}
    virtual ~VntMenuItem() = default;
    // Default: logs the choice on standard error.
    virtual void selected();

    int identifier = -1; // for the owner's use
    std::string shortcut;
    std::string text;
};
