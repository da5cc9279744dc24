/*
 * Builds boxes, round tubes or cones, and lofts through scaled copies of a profile, as indexed
 * triangles with normals and texture coordinates. The builders append vertices first and then tie
 * them together by the indices that gives them. Triangles run counter-clockwise seen from the side
 * they face. Where two surfaces meet at a sharp edge, or the texture closes on itself, the points
 * are stored twice, because a vertex holds only one normal and one texture position.
 */
#include "Mesh.h"

#include <cmath>

namespace {

BtkVec3d unit(const BtkVec3d& v)
{
    // Too short a vector gives zero instead of a division by almost nothing; makeLoft relies on
    // this to find points without a usable normal.
    double length = v.length();
    return length > 1e-12 ? v / length : BtkVec3d(0, 0, 0);
}

// Two unit vectors u, v with u x v along the direction.
void basisAround(const BtkVec3d& direction, BtkVec3d& u, BtkVec3d& v)
{
    BtkVec3d d = unit(direction);
    // The helper must not be nearly parallel to d, or the cross product would vanish. Within about
    // 26 degrees of the z axis, x takes over.
    BtkVec3d helper = std::fabs(d.z) < 0.9 ? BtkVec3d(0, 0, 1) : BtkVec3d(1, 0, 0);
    u = unit(helper.cross(d));
    v = d.cross(u);
}

// A quad from p0 along a and b, facing a x b, textured by its size.
void addFace(Mesh& mesh, const BtkVec3d& p0, const BtkVec3d& a, const BtkVec3d& b, double texScale)
{
    BtkVec3d n = unit(a.cross(b));
    double sa = a.length() * texScale, sb = b.length() * texScale;
    uint32_t i0 = mesh.addVertex(p0, n, 0, 0);
    uint32_t i1 = mesh.addVertex(p0 + a, n, sa, 0);
    uint32_t i2 = mesh.addVertex(p0 + a + b, n, sa, sb);
    uint32_t i3 = mesh.addVertex(p0 + b, n, 0, sb);
    mesh.addTriangle(i0, i1, i2);
    mesh.addTriangle(i0, i2, i3);
}

// A fan over a ring of points about a centre, facing the normal.
void addCap(Mesh& mesh, const BtkVec3d& centre, const std::vector<BtkVec3d>& ring, const BtkVec3d& normal)
{
    // The ring must not repeat its first point, as the modulo below closes it. The fan covers the
    // outline properly only if every edge can be seen from the centre.
    uint32_t c = mesh.addVertex(centre, normal, 0.5, 0.5);
    uint32_t first = uint32_t(mesh.vertexCount());
    for (size_t k = 0; k < ring.size(); ++k) {
        double angle = 2 * M_PI * double(k) / double(ring.size());
        mesh.addVertex(ring[k], normal, 0.5 + 0.5 * std::cos(angle), 0.5 + 0.5 * std::sin(angle));
    }
    for (size_t k = 0; k < ring.size(); ++k) {
        uint32_t a = first + uint32_t(k), b = first + uint32_t((k + 1) % ring.size());
        // Keep the triangle counter-clockwise seen from where the normal points.
        BtkVec3d facing = (ring[(k + 1) % ring.size()] - centre).cross(ring[k] - centre);
        if (facing.dot(normal) >= 0)
            mesh.addTriangle(c, b, a);
        else
            mesh.addTriangle(c, a, b);
    }
}

} // namespace

uint32_t Mesh::addVertex(const BtkVec3d& position, const BtkVec3d& normal, double s, double t)
{
    // The arrays stay in step: vertex i has its texture pair at 2i and 2i + 1.
    positions.push_back(position);
    normals.push_back(normal);
    texCoords.push_back(s);
    texCoords.push_back(t);
    return uint32_t(positions.size() - 1);
}

void Mesh::addTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
}

Mesh makeBox(const BtkVec3d& centre, const BtkVec3d& size, double texScale)
{
    Mesh mesh;
    BtkVec3d lo = centre - size * 0.5, hi = centre + size * 0.5;
    BtkVec3d x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
    // The order of the two edges picks the side: y x z faces +x, z x y faces -x.
    addFace(mesh, BtkVec3d(hi.x, lo.y, lo.z), y, z, texScale); // +x
    addFace(mesh, lo, z, y, texScale);                          // -x
    addFace(mesh, BtkVec3d(lo.x, hi.y, lo.z), z, x, texScale); // +y
    addFace(mesh, lo, x, z, texScale);                          // -y
    addFace(mesh, BtkVec3d(lo.x, lo.y, hi.z), x, y, texScale); // +z
    addFace(mesh, lo, y, x, texScale);                          // -z
    return mesh;
}

Mesh makeCylinder(const BtkVec3d& from, const BtkVec3d& to, double radiusFrom, double radiusTo, int segments,
                  bool caps, double texScale)
{
    Mesh mesh;
    BtkVec3d axis = to - from;
    double length = axis.length();
    BtkVec3d d = unit(axis), u, v;
    basisAround(axis, u, v);
    // The side leans towards the narrow end by the change of radius over the length.
    double lean = length > 0 ? (radiusFrom - radiusTo) / length : 0;
    std::vector<BtkVec3d> ringFrom, ringTo;
    // One column more than segments: the last repeats the first point with s = 1, or the texture
    // would run backwards across the last facet.
    for (int i = 0; i <= segments; ++i) {
        double angle = 2 * M_PI * i / segments;
        BtkVec3d radial = u * std::cos(angle) + v * std::sin(angle);
        // With radii 2 and 1 over a length of 1 the lean is 1, so the normal tilts 45 degrees
        // towards the narrow end.
        BtkVec3d normal = unit(radial + d * lean);
        double s = double(i) / segments;
        mesh.addVertex(from + radial * radiusFrom, normal, s, 0);
        mesh.addVertex(to + radial * radiusTo, normal, s, length * texScale);
        if (i < segments) {
            ringFrom.push_back(from + radial * radiusFrom);
            ringTo.push_back(to + radial * radiusTo);
        }
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t a0 = uint32_t(2 * i), b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
        mesh.addTriangle(a0, a1, b1);
        mesh.addTriangle(a0, b1, b0);
    }
    if (caps && radiusFrom > 0)
        addCap(mesh, from, ringFrom, -d);
    if (caps && radiusTo > 0)
        addCap(mesh, to, ringTo, d);
    return mesh;
}

namespace {

// The axes follow in cyclic order (for y, u is z and v is x), so u x v points along the loft axis
// in all three cases and one turning test serves them.
BtkVec3d loftPoint(int axis, double station, double u, double v)
{
    BtkVec3d p;
    p[axis] = station;
    p[(axis + 1) % 3] = u;
    p[(axis + 2) % 3] = v;
    return p;
}

} // namespace

// On a failed check error is set and out is left as it was; otherwise its old contents are
// replaced.
bool makeLoft(const std::vector<double>& profile, const std::vector<LoftSection>& sections, int axis, bool closed,
              bool caps, double texScale, Mesh& out, std::string& error)
{
    if (profile.size() % 2 != 0 || profile.size() < 4) {
        error = "a profile needs at least two u v pairs";
        return false;
    }
    if (sections.size() < 2) {
        error = "a loft needs at least two sections";
        return false;
    }
    if (axis < 0 || axis > 2) {
        error = "the loft axis is x, y or z";
        return false;
    }
    size_t count = profile.size() / 2;
    // Counter-clockwise profiles along a rising axis face outwards; others are turned.
    double area = 0;
    // Sums twice the signed area: the square (0,0), (1,0), (1,1), (0,1) gives +2, and the same
    // points in reverse give -2.
    for (size_t k = 0; k < count; ++k) {
        size_t n = (k + 1) % count;
        area += profile[2 * k] * profile[2 * n + 1] - profile[2 * n] * profile[2 * k + 1];
    }
    bool rising = sections.back().station > sections.front().station;
    // A clockwise profile and falling stations each turn the surface inside out; together they
    // cancel, so only one of them alone needs the flip.
    bool flip = (area < 0) != !rising;
    if (!closed)
        flip = !rising; // an open strip faces the side its order gives

    size_t ring = closed ? count + 1 : count;
    std::vector<double> arc(ring, 0);
    for (size_t k = 1; k < ring; ++k) {
        size_t a = k - 1, b = k % count;
        arc[k] = arc[k - 1] + std::hypot(profile[2 * b] - profile[2 * a], profile[2 * b + 1] - profile[2 * a + 1]);
    }
    auto at = [&](size_t j, size_t k) {
        const LoftSection& s = sections[j];
        size_t p = k % count;
        return loftPoint(axis, s.station, s.centreU + s.scaleU * profile[2 * p],
                         s.centreV + s.scaleV * profile[2 * p + 1]);
    };
    BtkVec3d along = loftPoint(axis, 1, 0, 0) * (rising ? 1.0 : -1.0);
    Mesh& mesh = out;
    mesh = Mesh();
    // Guards the division below when all profile points coincide.
    double total = arc.back() > 0 ? arc.back() : 1;
    for (size_t j = 0; j < sections.size(); ++j)
        for (size_t k = 0; k < ring; ++k)
            mesh.addVertex(at(j, k), BtkVec3d(0, 0, 0), arc[k] / total, sections[j].station * texScale);
    // Smooth normals: the area-weighted faces around each point of the profile (the seam's
    // two copies of a point share theirs).
    std::vector<BtkVec3d> sums(sections.size() * count, BtkVec3d(0, 0, 0));
    // Maps a mesh vertex to its sum. With 4 points and a ring of 5, vertices 5 and 9, the two ends
    // of the second ring, both give 4.
    auto point = [&](uint32_t index) { return (index / ring) * count + (index % ring) % count; };
    auto addTriangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        mesh.addTriangle(a, b, c);
        // Left unscaled, the cross product is twice the triangle's area long, which does the
        // weighting.
        BtkVec3d face = (mesh.positions[b] - mesh.positions[a]).cross(mesh.positions[c] - mesh.positions[a]);
        for (uint32_t index : {a, b, c})
            sums[point(index)] += face;
    };
    for (size_t j = 0; j + 1 < sections.size(); ++j)
        for (size_t k = 0; k + 1 < ring; ++k) {
            uint32_t a0 = uint32_t(j * ring + k), a1 = a0 + 1;
            uint32_t b0 = uint32_t((j + 1) * ring + k), b1 = b0 + 1;
            if (flip) {
                addTriangle(a0, b1, a1);
                addTriangle(a0, b0, b1);
            } else {
                addTriangle(a0, a1, b1);
                addTriangle(a0, b1, b0);
            }
        }
    // This must run before the caps are added: sums covers only the side's vertices, and caps
    // bring their own flat normals.
    for (size_t i = 0; i < mesh.vertexCount(); ++i) {
        BtkVec3d normal = unit(sums[point(uint32_t(i))]);
        // A section shrunk to a point with no faces of area: its tip faces along the axis.
        mesh.normals[i] = normal.length2() > 0 ? normal : along * (i < ring ? -1.0 : 1.0);
    }
    if (closed && caps) {
        for (size_t end = 0; end < 2; ++end) {
            size_t j = end == 0 ? 0 : sections.size() - 1;
            std::vector<BtkVec3d> points;
            BtkVec3d centre(0, 0, 0);
            for (size_t k = 0; k < count; ++k) {
                points.push_back(at(j, k));
                centre += points.back();
            }
            centre = centre / double(count);
            // A section with a zero scale is a point or a line, with no area to close.
            if (sections[j].scaleU != 0 && sections[j].scaleV != 0)
                addCap(mesh, centre, points, along * (end == 0 ? -1.0 : 1.0));
        }
    }
    return true;
}
