#include "simui/windows/VntHelpWindow.h"

#include <climits>

VntHelpWindow::VntHelpWindow(float x, float y, float w, float h)
    : VntWindow(x, y, w, h, "Ventora Help", Title | CloseButton)
{
    const float s = float(scale());
    text = new VntTextWidget(this, w / 2, h / 2 - 12 * s, w, h - 24 * s, VntTextWidget::ScrollBar);
    text->indentStep = 75;
}

VntHelpWindow::~VntHelpWindow() = default;

bool VntHelpWindow::loadText(const char* path)
{
    // The history's 100-row limit would drop the file's first rows, the very ones the view
    // scrolls to: the help keeps all of them.
    text->rowLimit = INT_MAX;
    return path && text->loadFile(path);
}
