/*
 * Places a text window beside an anchor point and lets mouse moves fade it in and out by their
 * distance from that point.
 */
#include "simui/widgets/VntToolTip.h"

#include <cmath>

VntToolTip::VntToolTip(float w, float h, const char* titleText, uint16_t windowFlags)
    : VntTextWindow(0, 0, w, h, titleText, windowFlags)
{
}

void VntToolTip::showAt(float ax, float ay, float nearRadius)
{
    float s = float(scale());
    anchorX = ax;
    anchorY = ay;
    radius = nearRadius;
    posX = anchorX + 5 * s + width / 2 + cornerRadius * s;
    posY = anchorY + 5 * s + height / 2 + cornerRadius * s;
    relayout();
}

bool VntToolTip::mouseMove(float mx, float my)
{
    // The base answers false for a hidden window, so the distance test still runs and can bring it
    // back.
    if (VntWindow::mouseMove(mx, my))
        return true;
    bool near = radius >= std::fabs(mx - anchorX) && radius >= std::fabs(my - anchorY);
    // Coming back while it fades out shows it again at once.
    if (near && (!shown || fadingOut()))
        show();
    else if (!near && !fadingOut())
        hide();
    return false;
}
