/*
 * Sends one light's colours and position to GL and clears its changed mark.
 */
#include "engine/GngLight.h"

#include "engine/GngGLCalls.h"

void GngLight::apply(int index)
{
    GLenum light = GLenum(GL_LIGHT0 + index);
    GngGLCalls::matrixMode(GL_MODELVIEW);
    GngGLCalls::pushMatrix();
    // GL transforms a light position by the current modelview; identity keeps it in eye
    // coordinates.
    GngGLCalls::loadIdentity();
    GngGLCalls::enable(light);
    GngGLCalls::lightfv(light, GL_AMBIENT, ambient.data());
    GngGLCalls::lightfv(light, GL_DIFFUSE, diffuse.data());
    GngGLCalls::lightfv(light, GL_SPECULAR, specular.data());
    GngGLCalls::lightfv(light, GL_POSITION, position.data());
    changed = false;
    GngGLCalls::popMatrix();
}
