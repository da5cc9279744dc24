/*
 * Checks the model generator from its mesh builders up to the files it writes. Built shapes are
 * judged by geometry alone, through the volume they enclose and the side their normals face, so no
 * reference meshes are needed. Descriptions are then read as text, both broken ones, whose errors
 * must name the right line, and good ones, whose node tree is inspected. The last tests take the
 * descriptions in the source tree through write and read again, and pose the windsock through its
 * two controls to see where its tip lands.
 */
#include "Mesh.h"
#include "ModelDescription.h"

#include "engine/GngAnimationNode.h"
#include "engine/GngLinearControl.h"
#include "engine/GngMatrixd.h"
#include "engine/GngNativeIO.h"
#include "support/ModelDump.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// The volume a closed mesh encloses, positive when every triangle faces outwards.
double signedVolume(const Mesh& mesh)
{
    double volume = 0;
    // Comparing t + 2 with the size, rather than t with size - 2, keeps the unsigned arithmetic
    // from wrapping on an empty mesh.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const BtkVec3d& a = mesh.positions[mesh.triangles[t]];
        const BtkVec3d& b = mesh.positions[mesh.triangles[t + 1]];
        const BtkVec3d& c = mesh.positions[mesh.triangles[t + 2]];
        // Each triangle adds the signed volume of the tetrahedron it forms with the origin. On a
        // closed mesh the parts outside the surface cancel, so the origin may lie outside the
        // shape; a hole would make the sum depend on where the mesh stands.
        volume += a.dot(b.cross(c)) / 6;
    }
    return volume;
}

// Vertex normals that point against the face they belong to.
int normalsAgainstFaces(const Mesh& mesh)
{
    int wrong = 0;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const BtkVec3d& a = mesh.positions[mesh.triangles[t]];
        BtkVec3d face = (mesh.positions[mesh.triangles[t + 1]] - a).cross(mesh.positions[mesh.triangles[t + 2]] - a);
        // The cross product's length is twice the triangle's area, so a collapsed triangle has no
        // direction to compare and is passed over.
        if (face.length() < 1e-12)
            continue;
        for (int k = 0; k < 3; ++k)
            wrong += face.dot(mesh.normals[mesh.triangles[t + size_t(k)]]) <= 0;
    }
    return wrong;
}

// Lofts with both flags on, and reports a failure without stopping: the mesh is still returned, so
// the caller's volume check runs on whatever was built. ASSERT_TRUE could not stand here, since it
// needs a function returning void.
Mesh loft(const std::vector<double>& profile, const std::vector<LoftSection>& sections, int axis)
{
    Mesh mesh;
    std::string error;
    EXPECT_TRUE(makeLoft(profile, sections, axis, true, true, 1, mesh, error)) << error;
    return mesh;
}

GngMatrixd toDouble(const GngMatrix& m)
{
    GngMatrixd out;
    for (int i = 0; i < 16; ++i)
        out[i] = m[i];
    out.kind = m.kind;
    return out;
}

// Area of a regular n-sided polygon with corners at radius r, as n triangles of apex angle 2 pi /
// n. For n = 32 and r = 1 it gives about 3.1214 rather than pi, which is why the round shapes are
// compared with this and not with the circle.
double polygonArea(int n, double r)
{
    return 0.5 * n * r * r * std::sin(2 * M_PI / n);
}

} // namespace

TEST(VtModelGen, ClosedShapesEncloseTheirVolumeFacingOutwards)
{
    const std::vector<double> square = {-1, -1, 1, -1, 1, 1, -1, 1}; // counter-clockwise
    // The same square walked the other way round; the loft must face outwards for either order.
    const std::vector<double> clockwise = {-1, -1, -1, 1, 1, 1, 1, -1};
    struct Case { const char* what; Mesh mesh; double volume; };
    // The volumes are worked by hand. The box is 2 x 3 x 4 = 24; the cone is a third of base times
    // height 3, which leaves the base area. Straight lofts are the square's area 4 times their
    // length. The last loft is a frustum between areas 4 and 16, (4 + 16 + 8) / 3 = 28 / 3,
    // followed by a sheared prism of 16, whose sideways shift of 0.2 leaves the volume unchanged.
    const Case cases[] = {
        {"box", makeBox(BtkVec3d(1, 2, 3), BtkVec3d(2, 3, 4), 1), 24},
        {"cylinder", makeCylinder(BtkVec3d(0, 0, 0), BtkVec3d(0, 0, -2), 1, 1, 32, true, 1), 2 * polygonArea(32, 1)},
        {"slanted cylinder", makeCylinder(BtkVec3d(1, 1, 1), BtkVec3d(3, 1, 1), 0.5, 0.5, 16, true, 1),
         2 * polygonArea(16, 0.5)},
        {"cone", makeCylinder(BtkVec3d(0, 0, 0), BtkVec3d(3, 0, 0), 1, 0, 24, true, 1), polygonArea(24, 1)},
        {"loft along x", loft(square, {{0, 0, 0, 1, 1}, {5, 0, 0, 1, 1}}, 0), 20},
        {"loft along y, clockwise profile", loft(clockwise, {{0, 0, 0, 1, 1}, {2, 0, 0, 1, 1}}, 1), 8},
        {"loft along z, falling stations", loft(square, {{3, 0, 0, 1, 1}, {0, 0, 0, 1, 1}}, 2), 12},
        {"tapered, shifted loft", loft(square, {{0, 0, 0, 1, 1}, {1, 0, 0, 2, 2}, {2, 0.2, 0.2, 2, 2}}, 0),
         28.0 / 3 + 16},
    };
    for (const Case& c : cases) {
        // The volume is signed, so a mesh turned inside out fails here with the right size but a
        // negative sign. The tolerance is relative to the expected volume.
        EXPECT_NEAR(signedVolume(c.mesh), c.volume, 1e-6 * c.volume) << c.what;
        EXPECT_EQ(normalsAgainstFaces(c.mesh), 0) << c.what;
        EXPECT_EQ(c.mesh.normals.size(), c.mesh.positions.size()) << c.what;
        EXPECT_EQ(c.mesh.texCoords.size(), 2 * c.mesh.positions.size()) << c.what;
    }
}

TEST(VtModelGen, BadLoftsAreRefused)
{
    struct Case { std::vector<double> profile; std::vector<LoftSection> sections; int axis; };
    // In turn: a profile with an odd count of numbers, a single section with nothing to span to,
    // and an axis outside 0 to 2.
    const Case cases[] = {
        {{0, 0, 1}, {{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}}, 0},
        {{0, 0, 1, 0, 1, 1}, {{0, 0, 0, 1, 1}}, 0},
        {{0, 0, 1, 0, 1, 1}, {{0, 0, 0, 1, 1}, {1, 0, 0, 1, 1}}, 3},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        std::string error;
        EXPECT_FALSE(makeLoft(c.profile, c.sections, c.axis, true, true, 1, mesh, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(VtModelGen, DescriptionMistakesNameTheirLine)
{
    struct Case { const char* text; int line; const char* message; };
    const Case cases[] = {
        {"box b {\n  colour = [ 1 1 1 ]\n}\n", 2, "unknown key \"colour\" in a \"box\""},
        {"box b {\n  state = paint\n}\n", 2, "no state \"paint\" defined above"},
        {"group g {\n  box b {\n  }\n", 1, "the \"group\" block is not closed"},
        {"group g {\n  box b {\n  }\n  name = x\n}\n", 4, "the keys of a block come before its blocks"},
        {"level l {\n}\n", 1, "a \"level\" block cannot stand in the file"},
        {"lod l {\n  box b {\n  }\n}\n", 2, "a \"box\" block cannot stand in a \"lod\""},
        {"box b {\n  group g {\n  }\n}\n", 2, "a \"group\" block cannot stand in a \"box\""},
        {"loft l {\n  section = [ 0 1 ]\n}\n", 2, "a section is [ station centre_u centre_v scale_u scale_v ]"},
        {"cylinder c {\n  segments = 2\n}\n", 3, "3 to 256 segments"},
        {"state s {\n  texture = ../x.png\n}\n", 2, "file name without folders"},
        {"state s {\n}\nstate s {\n}\n", 3, "defined twice"},
        {"control c {\n  type = twist\n}\n", 2, "rotation or translation"},
        {"transform t {\n  rotate = [ 0 0 1 ]\n}\n", 2, "\"rotate\" needs 4 numbers"},
        {"transform t {\n  scale = 0\n}\n", 2, "\"scale\" must be above 0"},
        {"size = 3\n", 1, "only \"name\" stands outside blocks"},
        {"}\n", 1, "without a block"},
        {"group \"open {\n}\n", 1, "closing quote"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string path = dir.write("bad.txt", c.text);
        ModelDescription description;
        EXPECT_FALSE(description.read(path)) << c.text;
        std::string expected = path + ":" + std::to_string(c.line) + ": ";
        // The path and line must open the error exactly, while the message below may stand
        // anywhere in it.
        EXPECT_EQ(description.error().substr(0, expected.size()), expected) << description.error();
        EXPECT_NE(description.error().find(c.message), std::string::npos) << description.error();
    }
}

TEST(VtModelGen, StatesAreSharedAndNodesNamedAsWritten)
{
    TempDir dir;
    std::string path = dir.write("shed.txt", "name = shed\n"
                                             "state wood {\n  diffuse = [ 0.5 0.4 0.3 ]\n  texture = planks.png\n"
                                             "  blend = 1\n}\n"
                                             "transform body {\n  translate = [ 1 2 3 ]\n  rotate = [ 0 0 1 90 ]\n"
                                             "  box walls {\n    state = wood\n  }\n"
                                             "  control \"door control left\" {\n    type = translation\n    axis = [ 0 1 0 ]\n"
                                             "    range = [ 0 0.8 ]\n    box leaf {\n      state = wood\n    }\n"
                                             "  }\n}\n");
    ModelDescription description;
    ASSERT_TRUE(description.read(path)) << description.error();
    GngGroup* root = description.root();
    EXPECT_EQ(root->name(), "shed");
    auto* body = dynamic_cast<GngTransform*>(root->findByName("body"));
    // The cast gives null both for a missing node and for one of another type, so this one check
    // covers both before the pointer is used.
    ASSERT_TRUE(body);
    EXPECT_NEAR(body->matrix.at(0, 1), -1, 1e-6); // x turns to y: column 0 is (0, 1, 0)
    EXPECT_NEAR(body->matrix.at(1, 0), 1, 1e-6);
    EXPECT_EQ(body->matrix.at(2, 3), 3);
    auto* door = dynamic_cast<GngLinearControl*>(root->findByName("door control left"));
    ASSERT_TRUE(door);
    EXPECT_EQ(door->controlType, GngLinearControl::Translation);
    EXPECT_EQ(door->rangeEnd, 0.8);
    GngNodeList walls, leaves;
    root->findAllByName("walls", walls);
    root->findAllByName("leaf", leaves);
    ASSERT_EQ(walls.size(), 2u); // the vertex-array group and its index render
    ASSERT_EQ(leaves.size(), 2u);
    // The group comes first in the list and the index render second; the state hangs on the
    // render.
    GngState* wood = walls[1]->state();
    ASSERT_TRUE(wood);
    // Compares pointers, so two equal copies of the state would fail.
    EXPECT_EQ(leaves[1]->state(), wood);
    EXPECT_TRUE(wood->enables.count(GL_BLEND));
    ASSERT_EQ(wood->units.size(), 1u);
    auto* planks = dynamic_cast<GngTexture2D*>(wood->units[0].texture.get());
    ASSERT_TRUE(planks);
    EXPECT_EQ(planks->fileName(), "planks.png");
}

namespace {

std::vector<std::string> descriptions()
{
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VT_SOURCE_DIR) +
                                                                 "/tools/vt_model_gen/models"))
        if (entry.path().extension() == ".txt")
            out.push_back(entry.path().string());
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(VtModelGen, EveryCommittedModelWritesAndLoadsBackTheSame)
{
    std::vector<std::string> files = descriptions();
    // Without this an empty folder would let the loop below pass with nothing tested.
    ASSERT_GE(files.size(), 2u);
    TempDir dir;
    for (const std::string& file : files) {
        ModelDescription description;
        ASSERT_TRUE(description.read(file)) << description.error();
        std::string stem = std::filesystem::path(file).stem().string();
        std::string written = dir.file(stem + ".gng");
        GngNativeIO writer;
        ASSERT_TRUE(writer.write(description.root(), written)) << file;
        GngTextureManager textures;
        // Compares two files with the description: the one just written and the one in the build
        // tree, which must already exist and match the current text, so a stale one fails here.
        for (const std::string& path : {written, std::string(VT_BINARY_DIR) + "/data/models/" + stem + ".gng"}) {
            GngNativeIO reader;
            BtkRefPtr<GngGroup> back = reader.read(nullptr, path, dir.path(), &textures);
            ASSERT_TRUE(back) << path;
            EXPECT_EQ(ModelDump::dump(back.get()), ModelDump::dump(description.root())) << path;
        }
    }
}

TEST(VtModelGen, WindsockPointsDownwindAndRisesWithTheWind)
{
    ModelDescription description;
    ASSERT_TRUE(description.read(std::string(VT_SOURCE_DIR) + "/tools/vt_model_gen/models/windsock.txt"))
        << description.error();
    GngNode* root = description.root();
    std::vector<BtkRefPtr<GngAnimationNode>> direction, strength;
    testing::internal::CaptureStderr(); // the finder reports what it found
    findAnimationNodes(root, "wind_dir", direction);
    findAnimationNodes(root, "wind_str", strength);
    testing::internal::GetCapturedStderr();
    // The lambda below indexes element 0 of both lists, so exactly one match must be established
    // first.
    ASSERT_EQ(direction.size(), 1u);
    ASSERT_EQ(strength.size(), 1u);
    // The sock's tip (3 m out at the mast top) through both controls.
    auto tip = [&](double directionPhase, double strengthPhase) {
        direction[0]->setPhase(directionPhase);
        strength[0]->setPhase(strengthPhase);
        GngMatrixd m;
        // Points are columns here, so the strength control's matrix acts first and the direction
        // control then turns the result about the mast.
        m.multiply(toDouble(direction[0]->matrix), toDouble(strength[0]->matrix));
        double p[4] = {3, 0, -6, 1}, out[3];
        for (int r = 0; r < 3; ++r)
            out[r] = m.at(r, 0) * p[0] + m.at(r, 1) * p[1] + m.at(r, 2) * p[2] + m.at(r, 3);
        return BtkVec3d(out[0], out[1], out[2]);
    };
    struct Case { double direction, strength; BtkVec3d expected; double tolerance; };
    // x is north, y east and z down, so the mast top is at z = -6. A direction phase of 0.25 is a
    // quarter turn, taking (3, 0) to (0, 3). In the last case the tip is still about 3 m from the
    // mast top, since 0.51 across and 2.96 down give 3.00, a droop of roughly 80 degrees; its
    // expected values are rounded, hence the wider tolerance.
    const Case cases[] = {
        {0, 1, {3, 0, -6}, 1e-3},      // full wind to the north: straight out north
        {0.25, 1, {0, 3, -6}, 1e-3},   // to the east
        {0.5, 1, {-3, 0, -6}, 1e-3},   // to the south
        {0, 0, {0.51, 0, -3.04}, 0.02}, // no wind: hangs down the mast
    };
    for (const Case& c : cases) {
        BtkVec3d at = tip(c.direction, c.strength);
        EXPECT_NEAR(at.x, c.expected.x, c.tolerance) << c.direction << " " << c.strength;
        EXPECT_NEAR(at.y, c.expected.y, c.tolerance) << c.direction << " " << c.strength;
        EXPECT_NEAR(at.z, c.expected.z, c.tolerance) << c.direction << " " << c.strength;
    }
}
