// Making a cumulus cloud from its model, and ordering its particles back to front for a
// view, as every particle-mode frame and every impostor rendering does; and building the
// demo cloud field: the five demo models loaded and a cloud made for every thermal that
// carries one.
#include "base/BtkRandom.h"
#include "weather/VntCloudData.h"
#include "weather/VntCloudGen.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A model of eight boxes around a 500 m cloud with the given particles in all.
BtkRefPtr<VntCloudGen> model(int particles)
{
    BtkRefPtr<VntCloudGen> gen = new VntCloudGen(500.0f);
    gen->smallestSize = 110.0f;
    gen->sizeRange = 90.0f;
    gen->colorTable.resize(4);
    for (size_t i = 0; i < 4; ++i)
        gen->colorTable.keys[i] = 250.0f * float(i);
    for (int i = 0; i < 8; ++i) {
        BtkRefPtr<VntCloudBox> box = new VntCloudBox();
        const float a = float(i) * 0.785f;
        box->lower = BtkVec3f(300.0f * std::cos(a) - 200.0f, 300.0f * std::sin(a) - 200.0f, -600.0f);
        box->upper = box->lower + BtkVec3f(400.0f, 400.0f, 500.0f);
        box->particleCount = particles / 8;
        gen->boxes.push_back(box);
    }
    return gen;
}

void BM_MakeCloud(benchmark::State& state)
{
    const BtkRefPtr<VntCloudGen> gen = model(int(state.range(0)));
    Btk::srand(3);
    for (auto _ : state) {
        VntCloudData cloud;
        gen->makeCloud(cloud, 1.0);
        benchmark::DoNotOptimize(cloud.particles.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("items = particles");
}
BENCHMARK(BM_MakeCloud)->Arg(104)->Arg(208)->Arg(800);

void BM_SortCloudParticles(benchmark::State& state)
{
    const BtkRefPtr<VntCloudGen> gen = model(int(state.range(0)));
    VntCloudData cloud;
    gen->makeCloud(cloud, 1.0);
    const float radius = cloud.boundRadius();
    std::vector<VntCloudParticle*> drawn;
    float bearing = 0.0f;
    for (auto _ : state) {
        // The eye circles the cloud, so that every sort starts from the last view's order.
        bearing += 0.05f;
        const BtkVec3f eye(-3000.0f * std::cos(bearing), -3000.0f * std::sin(bearing), -300.0f);
        const BtkVec3f view = -eye / eye.length();
        benchmark::DoNotOptimize(cloud.sortParticles(eye, view, radius, -1.0f, 0.0f, drawn));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("items = particles");
}
BENCHMARK(BM_SortCloudParticles)->Arg(104)->Arg(208)->Arg(800);

} // namespace

// The demo field as the flight starts it: the five demo models read from the build's data
// folder, then one cloud per cumulus thermal, its model chosen by the thermal radius (half
// of the default 1000 thermals carry one). Per field.
void BM_BuildDemoCloudField(benchmark::State& state)
{
    const int clouds = int(state.range(0));
    std::vector<double> radii(static_cast<size_t>(clouds));
    BtkRandom random(17);
    for (double& radius : radii)
        radius = 150.0 + 850.0 * random.uniform();
    Btk::srand(5);
    size_t particles = 0;
    for (auto _ : state) {
        std::vector<BtkRefPtr<VntCloudGen>> models;
        for (const VntCloudGen::ModelFile& file : VntCloudGen::cumulusModels)
            models.push_back(new VntCloudGen(std::string(VT_BINARY_DIR) + "/data" + file.path, file.sizeClass));
        std::vector<VntCloudData> field(static_cast<size_t>(clouds));
        particles = 0;
        for (size_t i = 0; i < field.size(); ++i) {
            models[VntCloudGen::cumulusModelFor(radii[i])]->makeCloud(field[i], 1.0);
            particles += field[i].particles.size();
        }
        benchmark::DoNotOptimize(field.data());
    }
    state.counters["particles/field"] = double(particles);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = fields of " + std::to_string(clouds) + " clouds");
}
BENCHMARK(BM_BuildDemoCloudField)->Arg(500)->Unit(benchmark::kMillisecond);
