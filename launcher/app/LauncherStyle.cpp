/*
 * Defines the shared style-sheet rules as plain string constants.
 */
#include "launcher/app/LauncherStyle.h"

namespace LauncherStyle {
// The disabled rule changes only the border, so a checked box stays filled when disabled.
const char* const checkBoxes =
    "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid #cccccc; background-color: #333; }\n"
    "QCheckBox::indicator:checked { background-color: #0078bd; }\n"
    "QCheckBox::indicator:disabled { border-color: #666; }\n";
// The handle is 16px on an 8px groove: the -4px margin lets it stand out 4px above and below, and
// the 8px radius makes it round.
const char* const sliders =
    "QSlider::groove:horizontal { height: 8px; border-radius: 4px; background: #555; }\n"
    "QSlider::sub-page:horizontal { background: #0078bd; border-radius: 4px; }\n"
    "QSlider::add-page:horizontal { background: #555; border-radius: 4px; }\n"
    "QSlider::handle:horizontal { background: #ccc; width: 16px; height: 16px; margin: -4px 0; "
    "border-radius: 8px; }\n"
    "QSlider::handle:horizontal:hover { background: white; }\n";
} // namespace LauncherStyle
