/*
 * Turns an eye point, a centre and an up hint into an orthonormal frame and a view matrix, and
 * passes viewport, projection and view to GL.
 */
#include "engine/GngCamera.h"

#include "engine/GngGLCalls.h"

void GngCamera::lookAt(const BtkVec3f& eyePoint, const BtkVec3f& centre, const BtkVec3f& upHint)
{
    eye = eyePoint;
    back = eyePoint - centre;
    back.normalize();
    // A hint parallel to back gives a zero side.
    side = upHint.cross(back);
    up = back.cross(side);
    side.normalize();
    up.normalize();
    view.makeIdentity();
    view.setRows3(side, up, back);
    GngMatrix toEye;
    toEye.makeTranslation(-eye.x, -eye.y, -eye.z);
    view.multiply(view, toEye);
    view.kind = GngKind::rotation | GngKind::translation;
}

void GngCamera::apply()
{
    GngGLCalls::viewport(viewportX, viewportY, viewportWidth, viewportHeight);
    GngGLCalls::loadProjection(projection().data());
    GngGLCalls::loadModelview(view.data());
}
