/*
 * Fills the window with a text widget but for 24 scaled pixels: at scale 1 and height 424, the
 * text spans 0 to 400.
 */
#include "simui/windows/VntHelpWindow.h"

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
    return path && text->loadFile(path);
}
