/*
 * Turns the painter calls into immediate-mode OpenGL, so a GL context must be current on the
 * calling thread.
 */
#include "navdata/VntAirspaceGLPainter.h"

#include "navdata/VntAirspace.h"

#include "engine/GngDraw2D.h"
#include "engine/GngStateManager.h"

#include <GL/gl.h>

void VntAirspaceGLPainter::setColor(const float* rgba)
{
    // Through the state manager, so that its record of the colour stays true.
    if (GngStateManager* manager = GngStateManager::current())
        manager->setColor(GngVec4f(rgba[0], rgba[1], rgba[2], rgba[3]));
    else
        glColor4fv(rgba);
}

void VntAirspaceGLPainter::setLineWidth(float widthPixels)
{
    glLineWidth(widthPixels);
}

// The leading :: picks the engine's free function; without it the call would find this method
// again and recurse without end. The same holds for drawEllipse.
void VntAirspaceGLPainter::drawFilledEllipse(double x, double y, double rx, double ry, int points)
{
    ::drawFilledEllipse(float(x), float(y), float(rx), float(ry), points);
}

void VntAirspaceGLPainter::drawEllipse(double x, double y, double rx, double ry, int points)
{
    ::drawEllipse(float(x), float(y), float(rx), float(ry), points);
}

void VntAirspaceGLPainter::drawLineLoop(const std::vector<BtkVec3d>& points)
{
    glBegin(GL_LINE_LOOP);
    for (const BtkVec3d& p : points)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
}

void VntAirspace::draw()
{
    VntAirspaceGLPainter painter;
    // The painter argument selects the other overload, which does the drawing.
    draw(painter);
}
