#include "sim/VntNullMapScreen.h"

#include "engine/GngGLCalls.h"
#include "sim/VntApplication.h"

bool VntNullMapScreen::keyPress(int x, int y, int code, const QString& text)
{
    if (application)
        application->switchToFlightModule();
    return true;
}

void VntNullMapScreen::render()
{
    GngGLCalls::viewport(0, 0, width, height);
    GngGLCalls::clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GngGLCalls::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
