// Writer of the demo cumulus models: one ".clo" file per size class, from a small flat
// humilis (cu300) through mediocris to a tall congestus (cu2000). Each is built from a
// shape, not scaled from one: a thin, wide base slab that gives the flat floor a pilot reads
// a thermal by, a body over it, and towers that grow in number and height with the class,
// capped by domes. Seeded: every build writes the same models.
//
// Usage: vt_cloud_models <output folder>
//
// What every model holds (tests rely on it), with S its size class and H its height:
//   smallest particle size 0.22 S, range 0.18 S (m), third header value 1
//   four colour entries at heights 0, 0.3 H, 0.7 H and H: a grey-blue shaded base
//     (112, 120, 138), (168, 174, 188), (200, 204, 212) and (212, 215, 222) at the top,
//     which the sun lights up to white on its side only (the particle light adds up to 0.2)
//   the base slab first: its floor 0.3 S above the origin, broad soft sprites (set A)
//   height over width (H / 2W) growing from about 0.35 (cu300) to about 1.6 (cu2000)
#include "base/BtkRandom.h"
#include "weather/VntCloudGen.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// One size class: S, its half-width W and height H (in units of S), its towers and the
// particles of its base slab; the seed places the towers.
struct Model
{
    const char* file;
    float size;      // S (m)
    float halfWidth; // W / S
    float height;    // H / S
    int towers;
    int baseParticles;
    uint32_t seed;
};

const Model models[] = {
    {"cu300.clo", 150.0f, 1.6f, 1.1f, 0, 40, 11},   // humilis: a flat cushion
    {"cu500.clo", 250.0f, 1.5f, 1.6f, 2, 40, 23},   // humilis with two low heads
    {"cu700.clo", 350.0f, 1.4f, 2.1f, 3, 44, 37},   // mediocris
    {"cu1000.clo", 500.0f, 1.3f, 2.6f, 4, 48, 41},  // mediocris growing heads
    {"cu2000.clo", 800.0f, 1.05f, 3.4f, 5, 48, 53}, // congestus: towers over a narrower base
};

constexpr float floorHeight = 0.3f; // S above the origin: the base slab's lower face

// Sprite weights (A, B, C) of inner and outer particles.
struct Sprites
{
    int inner[3];
    int outer[3];
};
const Sprites flatBase{{3, 1, 0}, {2, 1, 1}}; // broad soft puffs, a few wisps at the rim
const Sprites body{{1, 2, 0}, {0, 3, 1}};     // cauliflower heaps
const Sprites head{{0, 3, 0}, {0, 3, 1}};     // hard-edged tower heads

void addColour(VntCloudColorTable& table, size_t i, float height, int r, int g, int b)
{
    table.keys[i] = height;
    table.colours[i] = {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// A box by its centre (north, east, height above the origin) and half extents, all in
// units of S; z of the file points down.
void addBox(VntCloudGen& gen, float s, float north, float east, float height, float halfNorth, float halfEast,
            float halfHeight, int particles, const Sprites& sprites)
{
    BtkRefPtr<VntCloudBox> box = new VntCloudBox();
    box->lower = BtkVec3f(north - halfNorth, east - halfEast, -(height + halfHeight)) * s;
    box->upper = BtkVec3f(north + halfNorth, east + halfEast, -(height - halfHeight)) * s;
    for (int set = 0; set < 3; ++set) {
        box->weights[set][0] = sprites.inner[set];
        box->weights[set][1] = sprites.outer[set];
    }
    box->particleCount = std::max(1, particles);
    gen.boxes.push_back(box);
}

BtkRefPtr<VntCloudGen> makeModel(const Model& model)
{
    const float s = model.size, w = model.halfWidth, h = model.height;
    BtkRefPtr<VntCloudGen> gen = new VntCloudGen(s);
    gen->smallestSize = 0.22f * s;
    gen->sizeRange = 0.18f * s;
    gen->thirdValue = 1.0f;
    gen->colorTable.resize(4);
    addColour(gen->colorTable, 0, 0.0f, 112, 120, 138);
    addColour(gen->colorTable, 1, 0.3f * h * s, 168, 174, 188);
    addColour(gen->colorTable, 2, 0.7f * h * s, 200, 204, 212);
    addColour(gen->colorTable, 3, h * s, 212, 215, 222);

    // The floor: a thin slab whose particles all start within 0.1 S of it.
    addBox(*gen, s, 0.0f, 0.0f, floorHeight + 0.05f, w, w * 0.9f, 0.05f, model.baseParticles, flatBase);
    // The body: up to 0.6 of the height over a little less than the floor.
    const float bodyTop = model.towers == 0 ? h - 0.3f : std::min(h * 0.55f, 1.3f);
    const float bodyBottom = floorHeight + 0.15f;
    addBox(*gen, s, 0.0f, 0.0f, (bodyTop + bodyBottom) / 2.0f, w * 0.75f, w * 0.7f, (bodyTop - bodyBottom) / 2.0f,
           int(30.0f * w), body);
    // Towers: the first near the middle reaches the full height; the others stand lower
    // around it, each with a dome.
    BtkRandom random(model.seed);
    for (int i = 0; i < model.towers; ++i) {
        const float reach = i == 0 ? 1.0f : 0.55f + 0.35f * float(random.uniform());
        const float top = bodyTop + (h - bodyTop) * reach;
        const float spread = i == 0 ? 0.15f : 0.45f;
        const float north = (float(random.uniform()) * 2.0f - 1.0f) * spread * w;
        const float east = (float(random.uniform()) * 2.0f - 1.0f) * spread * w;
        const float half = 0.3f + 0.12f * float(random.uniform());
        const float towerBottom = bodyTop - 0.3f;
        addBox(*gen, s, north, east, (top - 0.25f + towerBottom) / 2.0f, half, half, (top - 0.25f - towerBottom) / 2.0f,
               int(10.0f * (top - towerBottom)), body);
        addBox(*gen, s, north, east, top - 0.15f, half * 0.8f, half * 0.8f, 0.12f, 8, head);
    }
    if (model.towers == 0) // a humilis is capped by a low, wide dome
        addBox(*gen, s, 0.0f, 0.0f, h - 0.2f, w * 0.5f, w * 0.45f, 0.1f, 14, head);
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
