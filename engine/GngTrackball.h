// A virtual trackball: left-button drags in normalised view coordinates (-1..1, y up)
// turn a rotation quaternion; the matrix holds that rotation and a translation, and
// serves directly as a view matrix that shows a model turned in front of the eye.
#pragma once

#include "engine/GngMatrix.h"

class GngTrackball
{
public:
    explicit GngTrackball(double radius);

    void beginDrag(double x, double y);
    // One drag step to (x, y); nothing outside a drag or at the last point.
    void drag(double x, double y);
    void endDrag() { dragging_ = false; }
    bool dragging() const { return dragging_; }

    // Rotation matrix of the quaternion in column order, tx, ty, tz in the last column.
    const GngMatrix& getMatrix();

    // Quaternion x, y, z, w.
    const double* rotation() const { return rotation_; }
    void setRotation(double x, double y, double z, double w)
    {
        rotation_[0] = x;
        rotation_[1] = y;
        rotation_[2] = z;
        rotation_[3] = w;
    }
    const double* lastStep() const { return lastStep_; }
    int updateCount() const { return updateCount_; }
    double radius() const { return radius_; }

    float tx = 0.0f, ty = 0.0f, tz = 0.0f;

private:
    // z of a normalised point on the ball, or on the hyperbolic sheet beyond its edge.
    double lift(double x, double y) const;

    double rotation_[4] = {0.0, 0.0, 0.0, 1.0};
    double lastStep_[4] = {0.0, 0.0, 0.0, 1.0};
    GngMatrix matrix_;
    float lastX_ = 0.0f, lastY_ = 0.0f;
    double radius_;
    int updateCount_ = 0;
    bool dragging_ = false;
};
