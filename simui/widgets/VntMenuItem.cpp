/*
 * Gives entries that do not override selected a visible reaction.
 */
#include "simui/widgets/VntMenuItem.h"

#include <iostream>

void VntMenuItem::selected()
{
    std::cerr << "Selected item: " << text << "\n";
}
