/*
 * Builds perspective and orthographic projection matrices in OpenGL's column-major layout and
 * classifies eye-space spheres against the volume. The other perspective setters reduce their
 * input to near-plane extents and end in setFrustum, which fills matrix and side planes together.
 * setOrtho leaves the planes alone, because the sphere test compares with the extents there.
 * Changing the angles or near and far builds on stored values, so a projection has to be set
 * first.
 */
#include "engine/GngFrustum.h"

#include <cmath>
#include <cstdio>

namespace {
BtkVec3f unit(float x, float y, float z)
{
    BtkVec3f v(x, y, z);
    v.normalize();
    return v;
}
} // namespace

void GngFrustum::setFrustum(float l, float r, float b, float t, float n, float f)
{
    left_ = l;
    right_ = r;
    bottom_ = b;
    top_ = t;
    near_ = n;
    far_ = f;
    type_ = Perspective;
    float* m = projection_.m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0;
    m[0] = 2 * n / (r - l);
    m[5] = 2 * n / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    projection_.kind = GngKind::general;

    BtkVec3f topLeft = unit(l, t, -n), topRight = unit(r, t, -n);
    BtkVec3f bottomLeft = unit(l, b, -n), bottomRight = unit(r, b, -n);
    // The side planes pass through the eye, so a normal alone describes each. The order of the
    // factors turns it inward: left corners (-1,-1,-1) and (-1,1,-1) give (2,0,-2).
    planes_[0] = bottomLeft.cross(topLeft);
    planes_[1] = topRight.cross(bottomRight);
    planes_[2] = topLeft.cross(topRight);
    planes_[3] = bottomRight.cross(bottomLeft);
    // testSphere compares distances along these normals with a radius, so they need unit length.
    for (BtkVec3f& plane : planes_)
        plane.normalize();
}

void GngFrustum::setOrtho(float l, float r, float b, float t, float n, float f)
{
    left_ = l;
    right_ = r;
    bottom_ = b;
    top_ = t;
    near_ = n;
    far_ = f;
    type_ = Orthographic;
    float* m = projection_.m;
    for (int i = 0; i < 16; ++i)
        m[i] = 0;
    m[0] = 2 / (r - l);
    m[5] = 2 / (t - b);
    m[10] = -2 / (f - n);
    m[12] = -(r + l) / (r - l);
    m[13] = -(t + b) / (t - b);
    m[14] = -(f + n) / (f - n);
    m[15] = 1;
    projection_.kind = GngKind::general;
}

void GngFrustum::setPerspective(float fieldOfViewY, float aspect, float n, float f)
{
    // Half the angle, in radians: 90 degrees gives h = 1.
    float h = std::tan(fieldOfViewY * float(M_PI) / 360.0f);
    setFrustum(-h * aspect * n, h * aspect * n, -h * n, h * n, n, f);
}

void GngFrustum::setFieldOfView(float horizontalDegrees, float verticalDegrees)
{
    float n = near_, f = far_;
    float h = std::tan(horizontalDegrees * float(M_PI) / 360.0f);
    float v = std::tan(verticalDegrees * float(M_PI) / 360.0f);
    setFrustum(-h * n, h * n, -v * n, v * n, n, f);
}

void GngFrustum::setNearFar(float zNear, float zFar)
{
    if (type_ == Perspective) {
        // Scaling the extents with the near plane keeps the angles: near 1 to 2 doubles them.
        float k = zNear / near_;
        setFrustum(left_ * k, right_ * k, bottom_ * k, top_ * k, zNear, zFar);
    } else if (type_ == Orthographic) {
        setOrtho(left_, right_, bottom_, top_, zNear, zFar);
    }
}

void GngFrustum::fitSphere(float distance, float radius)
{
    if (distance - radius <= 0 || distance + radius <= 0) {
        std::fputs("GngFrustum::fitSphere() error: eye is inside sphere!\n", stderr);
        return;
    }
    // The tangent cone's half-angle has sine radius / distance: distance 5 and radius 3 give
    // tangent 0.75, extent 1.5 at near 2, and far 8.
    float h = std::tan(std::asin(radius / distance)) * (distance - radius);
    setFrustum(-h, h, -h, h, distance - radius, distance + radius);
}

int GngFrustum::testSphere(float x, float y, float z, float radius) const
{
    // Depth is -z, so the sphere spans depths -z - radius to radius - z.
    if (near_ > radius - z || far_ < -z - radius)
        return Outside;
    if (type_ == Orthographic) {
        if (left_ > x + radius || right_ < x - radius || bottom_ > y + radius || y - radius > top_)
            return Outside;
        if (!(left_ < x - radius) || !(x + radius < right_) || !(bottom_ < y - radius) || !(y + radius < top_))
            return Intersecting;
    } else {
        bool cuts = false;
        for (const BtkVec3f& n : planes_) {
            float h = n.x * x + n.y * y + n.z * z;
            if (radius <= -h)
                return Outside;
            // A later plane may still reject the sphere, so a cut is only noted here.
            if (radius > h)
                cuts = true;
        }
        if (cuts)
            return Intersecting;
    }
    return (near_ < -z - radius && radius - z < far_) ? Inside : Intersecting;
}
