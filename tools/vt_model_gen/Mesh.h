// Triangle meshes of the model generator: positions, normals and texture coordinates per
// vertex and counter-clockwise triangles (seen from outside), built from boxes,
// cylinders (and cones) and lofts of a cross-section through stations along an axis.
#pragma once

#include "base/BtkVec3d.h"

#include <cstdint>
#include <string>
#include <vector>

struct Mesh
{
    std::vector<BtkVec3d> positions;
    std::vector<BtkVec3d> normals;
    std::vector<double> texCoords; // s, t per vertex
    std::vector<uint32_t> triangles; // three indices each

    size_t vertexCount() const { return positions.size(); }
    uint32_t addVertex(const BtkVec3d& position, const BtkVec3d& normal, double s, double t);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
};

// An axis-aligned box of size (m) about a centre; texScale repeats per metre.
Mesh makeBox(const BtkVec3d& centre, const BtkVec3d& size, double texScale);

// A cylinder from one end point to the other with the radius (m) at each end (0 makes a
// cone tip), segments around, and end discs when caps is set.
Mesh makeCylinder(const BtkVec3d& from, const BtkVec3d& to, double radiusFrom, double radiusTo, int segments,
                  bool caps, double texScale);

// One station of a loft: position along the axis (m), centre of the section in the two
// other axes and the scale of the profile in each.
struct LoftSection
{
    double station = 0;
    double centreU = 0, centreV = 0;
    double scaleU = 1, scaleV = 1;
};

// The profile (u, v pairs) through every section, in order. The axis is 0 (x), 1 (y) or
// 2 (z); u and v are the next two axes in turn (y, z for x; z, x for y; x, y for z).
// A closed profile joins its last point to the first and may be capped at both ends.
bool makeLoft(const std::vector<double>& profile, const std::vector<LoftSection>& sections, int axis, bool closed,
              bool caps, double texScale, Mesh& out, std::string& error);
