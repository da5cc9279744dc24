#include "navdata/VntAirspaceGLPainter.h"

#include "navdata/VntAirspace.h"

#include <GL/gl.h>
#include <cmath>

void VntAirspaceGLPainter::setColor(const float* rgba)
{
    glColor4fv(rgba);
}

void VntAirspaceGLPainter::setLineWidth(float widthPixels)
{
    glLineWidth(widthPixels);
}

void VntAirspaceGLPainter::drawFilledEllipse(double x, double y, double rx, double ry, int points)
{
    glBegin(GL_TRIANGLE_FAN);
    glVertex2d(x, y);
    for (int i = 0; i <= points; ++i) {
        double a = 2 * M_PI * i / points;
        glVertex2d(x + rx * std::cos(a), y + ry * std::sin(a));
    }
    glEnd();
}

void VntAirspaceGLPainter::drawEllipse(double x, double y, double rx, double ry, int points)
{
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < points; ++i) {
        double a = 2 * M_PI * i / points;
        glVertex2d(x + rx * std::cos(a), y + ry * std::sin(a));
    }
    glEnd();
}

void VntAirspaceGLPainter::drawLineLoop(const std::vector<BtkVec3d>& points)
{
    glBegin(GL_LINE_LOOP);
    for (const BtkVec3d& p : points)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
}

void drawAirspace(VntAirspace& airspace)
{
    VntAirspaceGLPainter painter;
    airspace.draw(painter);
}
