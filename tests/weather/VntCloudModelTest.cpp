// Cloud models: the ".clo" reader against the demo models and broken files, the particles
// a model makes, the model choice by thermal radius, colour lookup, particle quads, and
// the GL-free view work (fading, depth order, veil, impostor level).
#include "base/BtkRandom.h"
#include "support/TempDir.h"
#include "weather/VntCloudBytes.h"
#include "weather/VntCloudData.h"
#include "weather/VntCloudGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Exercises the cloud code from file to screen. CloFile builds model images in memory, with one
// part wrong where a test wants that, and loadCloud reads them or the demo models into boxes and a
// colour table. Boxes then make particles in a VntCloudData, whose sortParticles picks, fades and
// orders what is drawn, and each particle's quad takes its colours from the table. The tests share
// no fixture, so each builds its own objects. Coordinates run x north, y east and z down, so a
// height is -z throughout.
std::string demoModel(const char* name) { return std::string(VT_BINARY_DIR) + "/data/clouds/" + name; }

// A ".clo" image from its parts, so that a test can break any one of them.
struct CloFile
{
    std::string magic = "VTCL";
    float header[3] = {20.0f, 10.0f, 1.0f};
    // Only the count in the file changes with this field: bytes() writes two colour records
    // whatever it says, and one box record whatever boxCount says. A wrong count therefore
    // disagrees with the data behind it.
    int32_t colourCount = 2;
    int32_t boxCount = 1;
    int32_t particleCount = 50;
    float corner = 0.0f; // the first lower-corner coordinate
    size_t cut = 0;      // bytes dropped from the end

    // Writes magic, header, colours and boxes in file order. With the defaults that is 4 + 12 + 4
    // + 2 * 8 + 4 + 52 = 92 bytes, the 52 being six floats and seven integers of the box. The cut
    // offsets in the tests rely on this layout.
    std::string bytes() const
    {
        std::string out = magic;
        for (float value : header)
            VntCloudBytesOut::putF32(out, value);
        VntCloudBytesOut::putI32(out, colourCount);
        for (int i = 0; i < 2; ++i) {
            VntCloudBytesOut::putF32(out, float(i) * 100.0f);
            for (int c = 0; c < 4; ++c)
                VntCloudBytesOut::putU8(out, uint8_t(100 + 50 * i));
        }
        VntCloudBytesOut::putI32(out, boxCount);
        for (float value : {corner, -10.0f, -10.0f, 10.0f, 10.0f, 0.0f})
            VntCloudBytesOut::putF32(out, value);
        for (int32_t weight : {0, 0, 1, 2, 0, 1, particleCount})
            VntCloudBytesOut::putI32(out, weight);
        // A cut as long as the image or longer gives an empty file; the test keeps the unsigned
        // subtraction from wrapping round.
        return out.substr(0, cut < out.size() ? out.size() - cut : 0);
    }
};

} // namespace

TEST(CloudModel, DemoModelsLoadWithTheirBoxesAndColours)
{
    for (const VntCloudGen::ModelFile& file : VntCloudGen::cumulusModels) {
        SCOPED_TRACE(file.path);
        const float size = file.sizeClass;
        VntCloudGen model(size);
        // The paths in the model table start with a slash and are relative to the data directory,
        // so they are appended without a separator.
        ASSERT_TRUE(model.loadCloud(std::string(VT_BINARY_DIR) + "/data" + file.path));
        EXPECT_FLOAT_EQ(model.smallestSize, 0.22f * size);
        EXPECT_FLOAT_EQ(model.sizeRange, 0.18f * size);
        ASSERT_GE(model.boxes.size(), 3u);
        ASSERT_EQ(model.colorTable.size(), 4u);
        // The file holds colours as bytes, the table as fractions of 255.
        EXPECT_FLOAT_EQ(model.colorTable.colours[0][0], 112.0f / 255.0f);
        EXPECT_FLOAT_EQ(model.colorTable.colours[0][2], 138.0f / 255.0f);
        EXPECT_FLOAT_EQ(model.colorTable.colours[3][1], 215.0f / 255.0f);
        // The first box is the floor: 0.3 S up, a tenth of S thick, broad soft sprites inside.
        const VntCloudBox& floor = *model.boxes.front();
        // With z down, the numerically upper corner is the lower one in height. For S = 700 the
        // floor has upper.z = -210 and lower.z = -280, a slab from 210 m to 280 m.
        EXPECT_NEAR(-floor.upper.z, 0.3f * size, 1e-3f * size);
        EXPECT_NEAR(floor.upper.z - floor.lower.z, 0.1f * size, 1e-3f * size);
        // Weights are indexed by sprite set first, then by zone, 0 for inner and 1 for outer. This
        // compares the first two sets in the inner zone.
        EXPECT_GT(floor.weights[0][0], floor.weights[1][0]);
    }
}

// The five models are five shapes: each taller for its width than the one before, from a
// flat humilis to a congestus higher than it is wide, with more boxes (towers) as they grow.
TEST(CloudModel, DemoModelsGrowFromFlatHumilisToTallCongestus)
{
    double lastAspect = 0.0;
    size_t lastBoxes = 0;
    std::vector<double> aspects;
    for (const VntCloudGen::ModelFile& file : VntCloudGen::cumulusModels) {
        VntCloudGen model(file.sizeClass);
        ASSERT_TRUE(model.loadCloud(std::string(VT_BINARY_DIR) + "/data" + file.path));
        // Starting from 0 makes the extents include the origin, so the width is right only for
        // models that straddle it.
        float top = 0.0f, west = 0.0f, east = 0.0f;
        for (const BtkRefPtr<VntCloudBox>& box : model.boxes) {
            top = std::max(top, -box->lower.z);
            west = std::min(west, box->lower.y);
            east = std::max(east, box->upper.y);
        }
        // The colour table's top key is the model's height.
        EXPECT_NEAR(model.colorTable.keys[3], top, 0.15f * file.sizeClass) << file.path;
        const double aspect = top / (east - west);
        // A margin of 15 per cent over the model before, so that two nearly equal shapes fail. The
        // first model passes against 0 and is held by the upper limit after the loop.
        EXPECT_GT(aspect, lastAspect * 1.15) << file.path;
        // An equal number of boxes is allowed; only a drop fails.
        EXPECT_GE(model.boxes.size(), lastBoxes) << file.path;
        lastAspect = aspect;
        lastBoxes = model.boxes.size();
        aspects.push_back(aspect);
    }
    EXPECT_LT(aspects.front(), 0.5);
    EXPECT_GT(aspects.back(), 1.4);
}

TEST(CloudModel, WrittenModelReadsBackEqual)
{
    TempDir dir;
    VntCloudGen written(150);
    ASSERT_TRUE(written.loadCloud(demoModel("cu700.clo")));
    // A changed weight shows that the second model got its values from the saved copy and not from
    // the demo file.
    written.boxes[2]->weights[1][1] = 7;
    ASSERT_TRUE(written.saveCloud(dir.file("copy.clo")));
    VntCloudGen read(150);
    ASSERT_TRUE(read.loadCloud(dir.file("copy.clo")));
    ASSERT_EQ(read.boxes.size(), written.boxes.size());
    EXPECT_EQ(read.boxes[2]->weights[1][1], 7);
    // Index 6 needs at least seven boxes in cu700. The size check above carries that over to the
    // model read back.
    EXPECT_FLOAT_EQ(read.boxes[6]->upper.z, written.boxes[6]->upper.z);
    EXPECT_EQ(read.colorTable.keys, written.colorTable.keys);
}

TEST(CloudModel, BrokenFilesAreRefusedWithTheirNameAndLeaveAnEmptyModel)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        CloFile file;
        const char* message;
    };
    // Starts from a valid file and applies the change to a copy, so a case names only what it
    // breaks.
    auto with = [](auto change) {
        CloFile f;
        change(f);
        return f;
    };
    // The messages are parts of the expected log line. The huge counts must be refused by the
    // reader itself: 100000000 boxes of 52 bytes are 5.2e9 bytes, more than 32 bits hold. A cut of
    // 80 leaves 12 of the 92 bytes, which ends inside the header; a cut of 3 leaves the only box
    // incomplete.
    const Case cases[] = {
        {"magic", with([](CloFile& f) { f.magic = "VTCX"; }), "error: not a cloud file: "},
        {"short magic", with([](CloFile& f) { f.magic = "VT"; f.cut = 1000; }), "error: not a cloud file: "},
        {"negative colours", with([](CloFile& f) { f.colourCount = -1; }), "colour count -1"},
        {"huge colours", with([](CloFile& f) { f.colourCount = 0x7fffffff; }), "colour count 2147483647"},
        {"negative boxes", with([](CloFile& f) { f.boxCount = -5; }), "box count -5"},
        {"huge boxes", with([](CloFile& f) { f.boxCount = 100000000; }), "box count 100000000"},
        {"box cut short", with([](CloFile& f) { f.cut = 3; }), "box count 1"},
        {"negative particles", with([](CloFile& f) { f.particleCount = -1; }), "particle count -1"},
        {"huge particles", with([](CloFile& f) { f.particleCount = 2000000000; }), "particle count 2000000000"},
        {"corner not a number", with([](CloFile& f) { f.corner = std::numeric_limits<float>::quiet_NaN(); }),
         "not a number"},
        {"size not a number", with([](CloFile& f) { f.header[0] = std::numeric_limits<float>::infinity(); }),
         "not a number"},
        {"header cut", with([](CloFile& f) { f.cut = 80; }), "header cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(std::string(c.name) + ".clo", c.file.bytes());
        VntCloudGen model(150);
        // googletest allows one capture at a time, so each one must be fetched before the next
        // case starts its own.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(model.loadCloud(path));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_NE(log.find(path), std::string::npos) << log;
        // A failure may come after some parts have been read, as with a bad box behind good
        // colours; nothing of them may stay in the model.
        EXPECT_TRUE(model.boxes.empty());
        EXPECT_EQ(model.colorTable.size(), 0u);
    }
    VntCloudGen missing(150);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(missing.loadCloud(dir.file("none.clo")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error: failed to open input file " + dir.file("none.clo")),
              std::string::npos);
}

TEST(CloudModel, TooManyParticlesInAllBoxesIsRefused)
{
    // Each box within its limit, the model not: no cloud of millions of particles.
    TempDir dir;
    CloFile one;
    one.particleCount = VntCloudBox::maxParticles;
    std::string bytes = one.bytes();
    // The box is the last record of the image, so its bytes can be taken from the end and
    // repeated.
    const std::string box = bytes.substr(bytes.size() - VntCloudBox::recordBytes);
    // Rounding down and adding one is the smallest number of full boxes that passes the model's
    // limit. With limits of 10 and 4 it would be 3 boxes, 12 particles.
    const size_t boxes = size_t(VntCloudGen::maxParticles / VntCloudBox::maxParticles) + 1;
    // Takes off the box and the 4-byte box count before it, so that the new count and the copies
    // can follow the colours.
    bytes.resize(bytes.size() - VntCloudBox::recordBytes - 4);
    VntCloudBytesOut::putI32(bytes, int32_t(boxes));
    for (size_t i = 0; i < boxes; ++i)
        bytes += box;
    VntCloudGen model(150);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.loadCloud(dir.write("many.clo", bytes)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("particles, more than"), std::string::npos);
    EXPECT_TRUE(model.boxes.empty());
}

TEST(CloudModel, DetailFactorScalesEveryBoxWithAtLeastOneParticle)
{
    struct Case
    {
        double detail;
        size_t perBox;
    };
    // The factor multiplies the 50 particles of a box: 1.5 gives 75, while 0.01 would give half a
    // particle and is raised to 1. Zero and negative factors also end at 1, so no box vanishes.
    const Case cases[] = {{0.01, 1}, {1.0, 50}, {1.5, 75}, {0.0, 1}, {-3.0, 1}};
    VntCloudGen model(150);
    for (int i = 0; i < 3; ++i)
        model.boxes.push_back(new VntCloudBox()); // 50 particles each
    for (const Case& c : cases) {
        // A new cloud for each case, so that the count holds only this call's particles.
        VntCloudData cloud;
        model.makeCloud(cloud, c.detail);
        EXPECT_EQ(cloud.particles.size(), 3 * c.perBox) << "detail " << c.detail;
    }
}

TEST(CloudModel, CumulusModelByThermalRadius)
{
    struct Case
    {
        double radius;
        size_t model;
    };
    // The limits 150, 250, 350 and 500 belong to the larger model, hence the pairs on either side
    // of them. Radii beyond the last limit stay with the largest model.
    const Case cases[] = {{0, 0},   {149, 0}, {150, 1}, {249.9, 1}, {250, 2},   {349, 2},
                          {350, 3}, {499, 3}, {500, 4}, {799, 4},   {5000, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(VntCloudGen::cumulusModelFor(c.radius), c.model) << "radius " << c.radius;
    EXPECT_STREQ(VntCloudGen::cumulusModels[0].path, "/clouds/cu300.clo");
    EXPECT_STREQ(VntCloudGen::cumulusModels[4].path, "/clouds/cu2000.clo");
}

TEST(CloudModel, SpriteCellsFollowInnerAndOuterWeights)
{
    // A fixed seed makes the random draws, and so the measured share below, the same on every run.
    Btk::srand(7);
    VntCloudBox box;
    box.lower = BtkVec3f(-100, -100, -300);
    box.upper = BtkVec3f(100, 100, -100); // centre 200 m from the origin
    box.particleCount = 3000;
    box.weights[0][0] = 0, box.weights[1][0] = 1, box.weights[2][0] = 0; // inner: set B only
    box.weights[0][1] = 0, box.weights[1][1] = 2, box.weights[2][1] = 1; // outer: B 2/3, C 1/3
    VntCloudData cloud;
    // Smallest size 20 and range 10, so sizes lie from 20 to 30.
    box.fillParticles(20, 10, cloud, 1.0);
    int outer = 0, outerB = 0;
    for (const VntCloudParticle& p : cloud.particles) {
        // The zone depends on the distance from the cloud's origin: nearer than the box centre is
        // inner, farther is outer.
        const bool inner = p.position.length() < 200.0f;
        // Each set has four cells: 4 to 7 are set B, 8 to 11 set C. Set A has weight 0 in both
        // zones, so cells 0 to 3 must not appear.
        EXPECT_TRUE(p.sprite >= 4 && p.sprite <= (inner ? 7 : 11)) << p.sprite;
        EXPECT_GE(p.size, 20.0f);
        EXPECT_LE(p.size, 30.0f);
        if (!inner) {
            ++outer;
            outerB += p.sprite <= 7;
        }
    }
    // Enough outer particles for the share to mean something: with 500 its standard deviation is
    // about 0.02, well inside the tolerance of 0.05.
    ASSERT_GT(outer, 500);
    EXPECT_NEAR(double(outerB) / outer, 2.0 / 3.0, 0.05);

    box.weights[0][0] = box.weights[1][0] = box.weights[2][0] = 0;
    box.weights[0][1] = box.weights[1][1] = box.weights[2][1] = 0;
    VntCloudData zero;
    // A detail of 0.02 on 3000 particles leaves about 60, plenty for a check without statistics.
    box.fillParticles(20, 10, zero, 0.02);
    for (const VntCloudParticle& p : zero.particles)
        EXPECT_TRUE(p.sprite >= 8 && p.sprite <= 11) << "all weights 0 give set C";
}

TEST(CloudModel, ColourLookupBetweenAndBeyondTheKeys)
{
    VntCloudColorTable table;
    table.resize(3);
    table.keys = {100, 200, 400};
    table.colours = {{0.2f, 0.2f, 0.2f, 1}, {0.6f, 0.4f, 0.2f, 1}, {1, 1, 1, 0.5f}};
    struct Case
    {
        float height;
        float red, green, alpha;
    };
    // Heights between two keys are interpolated linearly in all channels: 300 is halfway from 200
    // to 400, so red is (0.6 + 1) / 2 = 0.8 and alpha 0.75. Below the first key and above the last
    // the end colours hold.
    const Case cases[] = {
        {-50, 0.2f, 0.2f, 1}, {100, 0.2f, 0.2f, 1},   {150, 0.4f, 0.3f, 1},    {200, 0.6f, 0.4f, 1},
        {300, 0.8f, 0.7f, 0.75f}, {400, 1, 1, 0.5f}, {9000, 1, 1, 0.5f},
    };
    for (const Case& c : cases) {
        const VntCloudColorTable::Colour colour = table.lookup(c.height);
        EXPECT_NEAR(colour[0], c.red, 1e-6) << c.height;
        EXPECT_NEAR(colour[1], c.green, 1e-6) << c.height;
        EXPECT_NEAR(colour[3], c.alpha, 1e-6) << c.height;
    }
    EXPECT_EQ(VntCloudColorTable().lookup(10)[3], 0.0f) << "an empty table answers, transparent";
    // An index past the end gives the last colour.
    EXPECT_EQ(table.colourOr(7), table.colours[2]);
}

TEST(CloudModel, ParticleQuadTakesEdgeColoursAndSunLight)
{
    VntCloudColorTable table;
    table.resize(2);
    // The keys are the heights of the particle's edges, 500 - 50 and 500 + 50, so the lower
    // corners take exactly the first colour and the upper ones the second.
    table.keys = {450, 550};
    table.colours = {{0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}};
    VntCloudData cloud;
    cloud.addParticle(VntCloudParticle(BtkVec3f(0, 0, -500), 50, 9));
    EXPECT_GE(cloud.top, 550.0f);
    EXPECT_FLOAT_EQ(cloud.bottom, 450.0f);
    VntCloudParticle& p = cloud.particles[0];
    p.alpha = 0.5f;
    VntCloudQuad quad;
    const BtkVec3f north(1, 0, 0), up(0, 0, -1);
    // Sun from below: no corner faces it.
    p.quad(north, up, table, BtkVec3f(0, 0, 1), quad);
    // Colours are premultiplied by alpha: 0.2 * 0.5 = 0.1 at the lower edge, 0.8 * 0.5 = 0.4 at
    // the upper.
    EXPECT_NEAR(quad.colour[0][0], 0.1f, 1e-6);
    EXPECT_NEAR(quad.colour[3][0], 0.4f, 1e-6);
    EXPECT_FLOAT_EQ(quad.colour[2][3], 0.5f);
    EXPECT_FLOAT_EQ(quad.position[3].z, -550.0f);
    // Cell 9: column 1, row 2.
    EXPECT_FLOAT_EQ(quad.texCoord[0][0], 0.25f);
    EXPECT_FLOAT_EQ(quad.texCoord[0][1], 0.5f);
    EXPECT_FLOAT_EQ(quad.texCoord[3][0], 0.5f);
    EXPECT_FLOAT_EQ(quad.texCoord[3][1], 0.75f);
    // Sun along the upper right corner's own direction: 0.2 alpha more on it.
    const BtkVec3f corner = quad.position[3].normalized();
    // Directions are taken from the cloud's origin, so this sun meets corner 3 head on and the
    // light term is at its full 0.2, again times alpha.
    p.quad(north, up, table, corner, quad);
    EXPECT_NEAR(quad.colour[3][1], 0.4f + 0.2f * 0.5f, 1e-5);
}

TEST(CloudModel, HalfOpacityShowsOnlyTheInnerHalfFadingItsEdge)
{
    VntCloudData cloud;
    for (float x : {0.0f, 100.0f, 200.0f, 350.0f, 450.0f, 550.0f, 990.0f})
        cloud.addParticle(VntCloudParticle(BtkVec3f(x, 0, 0), 10, 0));
    const float r = cloud.boundRadius();
    // The farthest particle plus its size, 990 + 10.
    ASSERT_FLOAT_EQ(r, 1000.0f);
    cloud.opacity = 0.5f;
    std::vector<VntCloudParticle*> drawn;
    // The eye looks across the row of particles, so all are 5000 m ahead and only the opacity can
    // leave any out.
    const BtkVec3f eye(0, -5000, 0), view(0, 1, 0);
    cloud.sortParticles(eye, view, r, -1, 0, drawn);
    std::set<float> shown;
    for (const VntCloudParticle* p : drawn) {
        shown.insert(p->position.x);
        // Opacity 0.5 shows particles out to 500 m of the 1000 m radius, with the last 200 m
        // fading: 450 gives 50 / 200 = 0.25, 350 gives 0.75, and 200 is capped at 1.
        const float expected = std::min(1.0f, (500.0f - p->position.x) / 200.0f);
        EXPECT_FLOAT_EQ(p->alpha, expected) << p->position.x;
    }
    EXPECT_EQ(shown, (std::set<float>{0, 100, 200, 350, 450}));
    cloud.opacity = 1.0f;
    EXPECT_EQ(cloud.sortParticles(eye, view, r, -1, 0, drawn), 7u);
    // sortParticles writes alpha into the particles themselves, so a later call at full opacity
    // has to set the faded ones back to 1.
    EXPECT_EQ(drawn.front()->alpha, 1.0f);
}

TEST(CloudModel, ParticlesSortFarthestFirstAndBehindTheEyeAreLeftOut)
{
    VntCloudData cloud;
    for (float x : {-300.0f, 50.0f, 400.0f, -30.0f, 120.0f})
        cloud.addParticle(VntCloudParticle(BtkVec3f(x, 0, 0), 40, 0));
    std::vector<VntCloudParticle*> drawn;
    // Eye at x = 0 looking north: the particle 30 m behind is within its size, 300 m is not.
    cloud.sortParticles(BtkVec3f(0, 0, 0), BtkVec3f(1, 0, 0), 440, -1, 0, drawn);
    // Left are 400, 120, 50 and -30, in that order, since blending needs the far ones drawn first.
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0]->position.x, 400.0f);
    EXPECT_EQ(drawn[3]->position.x, -30.0f);
    // The impostor's rendering leaves out everything behind the eye.
    EXPECT_EQ(cloud.sortParticles(BtkVec3f(0, 0, 0), BtkVec3f(1, 0, 0), 440, 0, 0, drawn), 3u);
    // A particle whose depth is not a number is never drawn (and never sorted).
    cloud.particles[1].position.x = std::numeric_limits<float>::quiet_NaN();
    // The particle at 50 drops out, leaving 400 and 120. Comparisons with NaN break the ordering
    // that a sort relies on, so it must be removed beforehand.
    EXPECT_EQ(cloud.sortParticles(BtkVec3f(0, 0, 0), BtkVec3f(1, 0, 0), 440, 0, 0, drawn), 2u);
}

TEST(CloudModel, VeilAlphaInsideTheCloudOnly)
{
    VntCloudData cloud;
    cloud.bottom = 0, cloud.top = 400;
    cloud.opacity = 0.8f;
    const float r = 1000;
    struct Case
    {
        BtkVec3f eye;
        float alpha;
    };
    // The veil is opacity times a height factor times 1 - distance / (0.75 r). The height factor
    // rises from 0 at the bottom to 1 at a quarter of the cloud's height, here 100 m, so an eye at
    // 50 m gets half. The fourth eye is about 825 m from the centre, past the 750 m limit.
    const Case cases[] = {
        {{0, 0, -200}, 0.8f * 1.0f * (1 - 200.0f / 750)},  // well inside, above a quarter
        {{0, 0, -50}, 0.8f * 0.5f * (1 - 50.0f / 750)},    // low: half the veil
        {{0, 0, 10}, 0.0f},                                // below the bottom
        {{800, 0, -200}, 0.0f},                            // beyond 0.75 r
        {{1200, 0, -200}, 0.0f},                           // outside the bound
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cloud.veilAlpha(c.eye, r), c.alpha, 1e-5) << c.eye.x << " " << c.eye.z;
}

TEST(CloudModel, ImpostorLevelsOfTheProjectedSize)
{
    struct Case
    {
        float distance;
        int level;
    };
    // Radius 400 m on a 1920 x 1080 view: D = 384, 192, 96.
    const Case cases[] = {{4000, 8}, {8000, 7}, {16000, 6}, {1e9f, 0}, {0, 30}};
    for (const Case& c : cases)
        EXPECT_EQ(VntCloudData::impostorLevel(1920, 400, c.distance), c.level) << c.distance;
    // NaN cannot be turned into a meaningful integer, so it gets the lowest level.
    EXPECT_EQ(VntCloudData::impostorLevel(1920, std::numeric_limits<float>::quiet_NaN(), 100), 0);
}

TEST(CloudModel, FacingBasisStraightBelowKeepsTheQuadsSize)
{
    BtkVec3f right, up;
    VntCloudData::facingBasis(BtkVec3f(1, 0, 0), right, up);
    EXPECT_NEAR(right.y, 1.0f, 1e-6) << "looking north, right is east";
    EXPECT_NEAR(up.z, -1.0f, 1e-6) << "up is up (heights are -z)";
    // The view is parallel to the vertical here, so a cross product of the two has no length and
    // cannot be normalised. The basis must still have unit vectors, or the quads would shrink to
    // nothing.
    VntCloudData::facingBasis(BtkVec3f(0, 0, -1), right, up);
    EXPECT_NEAR(right.length(), 1.0f, 1e-6);
    EXPECT_NEAR(up.length(), 1.0f, 1e-6);
}
