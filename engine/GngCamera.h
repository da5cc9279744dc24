// A view: viewport, projection (its GngFrustum part) and view matrix, the eye and the
// frame of the last lookAt, and the level-of-detail factor that scales eye distances.
#pragma once

#include "base/BtkObject.h"
#include "engine/GngFrustum.h"
#include "engine/GngMatrix.h"
#include "base/BtkVec3f.h"

class GngCamera : public BtkObject, public GngFrustum
{
public:
    GngCamera() = default;

    // Sets the GL viewport and loads the projection and the view matrix.
    virtual void apply();

    void lookAt(const BtkVec3f& eye, const BtkVec3f& centre, const BtkVec3f& up);
    void lookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX,
                float upY, float upZ)
    {
        lookAt({eyeX, eyeY, eyeZ}, {centreX, centreY, centreZ}, {upX, upY, upZ});
    }

    void setViewport(int x, int y, int width, int height)
    {
        viewportX = x;
        viewportY = y;
        viewportWidth = width;
        viewportHeight = height;
    }

    // Eye distances times this factor give the level-of-detail metrics.
    float lodFactor = 1.0f;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    GngMatrix view;
    BtkVec3f eye, side, up, back;

    // Size (model units) one screen pixel covers at an eye distance (m), as the
    // level-of-detail and terrain metrics use it.
    float pixelSize(double distance) const
    {
        return float(distance * lodFactor * (2.0 * top() / zNear()) / viewportHeight);
    }
};
