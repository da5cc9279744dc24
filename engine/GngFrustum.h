// The projection of a camera: frustum extents, the projection matrix and the four side
// planes that bounding spheres are tested against (0 outside, 1 inside, 2 intersecting).
#pragma once

#include "engine/GngMatrix.h"
#include "base/BtkVec3f.h"

class GngFrustum
{
public:
    enum ProjectionType { NoProjection = 0, Orthographic = 1, Perspective = 2 };
    enum SphereResult { Outside = 0, Inside = 1, Intersecting = 2 };

    // Extents at the near plane; near and far are positive distances in front of the eye.
    void setFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    void setOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Vertical field of view in degrees.
    void setPerspective(float fieldOfViewY, float aspect, float zNear, float zFar);
    // Both angles in degrees, keeping the current near and far.
    void setFieldOfView(float horizontalDegrees, float verticalDegrees);
    // Keeps the field of view; does nothing without a projection.
    void setNearFar(float zNear, float zFar);
    // The symmetric perspective that just encloses a sphere of radius r at distance d.
    void fitSphere(float distance, float radius);

    // Sphere with its centre in eye space (the eye looks down -z).
    int testSphere(float x, float y, float z, float radius) const;

    float left() const { return left_; }
    float right() const { return right_; }
    float top() const { return top_; }
    float bottom() const { return bottom_; }
    float zNear() const { return near_; }
    float zFar() const { return far_; }
    int projectionType() const { return type_; }
    const GngMatrix& projection() const { return projection_; }
    GngMatrix& projection() { return projection_; }
    // Unit normals pointing into the volume: 0 left, 1 right, 2 top, 3 bottom.
    const BtkVec3f& plane(int index) const { return planes_[index]; }

protected:
    float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, near_ = 0, far_ = 0;
    GngMatrix projection_;
    int type_ = NoProjection;
    BtkVec3f planes_[4];
};
