// Writer of the demo cumulus models: one ".clo" file per size class, each a flat-based
// heap of boxes (a wide base slab, a central tower, four side turrets and a top dome)
// scaled by the class's size S, so that every model has the same shape and differs only in
// size and particle count.
//
// Usage: vt_cloud_models <output folder>
//
// What every model holds (tests rely on it):
//   smallest particle size 0.22 S, range 0.18 S (m), third header value 1
//   four colour entries at heights 0, 0.3 H, 0.7 H and H, H = 1.6 S:
//     (150, 158, 172, 255)  grey-blue shaded base
//     (205, 210, 218, 255)
//     (238, 240, 244, 255)
//     (255, 255, 255, 255)  sunlit top
//   seven boxes, in the order above; particle counts (base, tower, four turrets, dome)
//     scale with the class: 28, 22, 4 x 10, 14 for cu300 and twice that for cu2000.
#include "weather/VntCloudGen.h"

#include <cstdio>
#include <string>

namespace {

struct Model
{
    const char* file;
    float size;   // S (m), the model's size class
    float counts; // factor on the particle counts
};

const Model models[] = {
    {"cu300.clo", 150.0f, 1.0f},  {"cu500.clo", 250.0f, 1.25f}, {"cu700.clo", 350.0f, 1.5f},
    {"cu1000.clo", 500.0f, 1.75f}, {"cu2000.clo", 800.0f, 2.0f},
};

// A box by its centre and half extents in units of S (x north, y east, z down), its
// particle count for cu300 and its sprite weights (A, B, C) for inner and outer particles.
struct BoxShape
{
    float centre[3];
    float half[3];
    int count;
    int inner[3];
    int outer[3];
};

const BoxShape shapes[] = {
    {{0.0f, 0.0f, -0.4f}, {0.9f, 0.9f, 0.15f}, 28, {0, 1, 0}, {0, 2, 1}},     // base slab
    {{0.0f, 0.0f, -0.75f}, {0.45f, 0.45f, 0.35f}, 22, {1, 2, 0}, {0, 2, 1}},  // central tower
    {{0.55f, 0.1f, -0.55f}, {0.3f, 0.3f, 0.25f}, 10, {0, 1, 0}, {0, 1, 1}},   // turret north
    {{-0.5f, -0.15f, -0.5f}, {0.3f, 0.3f, 0.22f}, 10, {0, 1, 0}, {0, 1, 1}},  // turret south
    {{0.1f, 0.55f, -0.6f}, {0.28f, 0.3f, 0.28f}, 10, {0, 1, 0}, {0, 1, 1}},   // turret east
    {{-0.15f, -0.5f, -0.45f}, {0.3f, 0.28f, 0.2f}, 10, {0, 1, 0}, {0, 1, 1}}, // turret west
    {{0.05f, 0.05f, -1.2f}, {0.3f, 0.3f, 0.2f}, 14, {1, 1, 0}, {0, 1, 2}},    // top dome
};

void addColour(VntCloudColorTable& table, size_t i, float height, int r, int g, int b)
{
    table.keys[i] = height;
    table.colours[i] = {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

BtkRefPtr<VntCloudGen> makeModel(const Model& model)
{
    const float s = model.size;
    BtkRefPtr<VntCloudGen> gen = new VntCloudGen(s);
    gen->smallestSize = 0.22f * s;
    gen->sizeRange = 0.18f * s;
    gen->thirdValue = 1.0f;
    const float h = 1.6f * s;
    gen->colorTable.resize(4);
    addColour(gen->colorTable, 0, 0.0f, 150, 158, 172);
    addColour(gen->colorTable, 1, 0.3f * h, 205, 210, 218);
    addColour(gen->colorTable, 2, 0.7f * h, 238, 240, 244);
    addColour(gen->colorTable, 3, h, 255, 255, 255);
    for (const BoxShape& shape : shapes) {
        BtkRefPtr<VntCloudBox> box = new VntCloudBox();
        box->lower = BtkVec3f(shape.centre[0] - shape.half[0], shape.centre[1] - shape.half[1],
                              shape.centre[2] - shape.half[2]) * s;
        box->upper = BtkVec3f(shape.centre[0] + shape.half[0], shape.centre[1] + shape.half[1],
                              shape.centre[2] + shape.half[2]) * s;
        for (int set = 0; set < 3; ++set) {
            box->weights[set][0] = shape.inner[set];
            box->weights[set][1] = shape.outer[set];
        }
        box->particleCount = int32_t(float(shape.count) * model.counts + 0.5f);
        gen->boxes.push_back(box);
    }
    return gen;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vt_cloud_models <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const Model& model : models) {
        const std::string path = folder + "/" + model.file;
        if (!makeModel(model)->saveCloud(path)) {
            std::fprintf(stderr, "vt_cloud_models: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
