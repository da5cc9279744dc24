#include "launcher/app/LauncherStyle.h"

namespace LauncherStyle {
const char* const checkBoxes =
    "QCheckBox::indicator { width: 12px; height: 12px; border: 1px solid #cccccc; background-color: #333; }\n"
    "QCheckBox::indicator:checked { background-color: #0078bd; }\n"
    "QCheckBox::indicator:disabled { border-color: #666; }\n";
} // namespace LauncherStyle
