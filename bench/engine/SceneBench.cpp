// Per-call cost of the frustum's sphere test and of 4x4 matrix products (ns per call).
#include "engine/GngCamera.h"
#include "engine/GngMatrixd.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Prepares its inputs before the clock starts, then times a single call per iteration. The sphere
// test cycles through a fixed table of varied positions and radii, while the matrix product is one
// template run for two matrix types.
struct Sphere
{
    float x, y, z, r;
};

// Spheres spread over inside, outside and straddling cases.
std::vector<Sphere> makeSpheres()
{
    std::vector<Sphere> spheres;
    for (int i = 0; i < 1024; ++i) {
        float t = float(i);
        // x spans -72 to 72, y -44 to 44 and z 0 to -129, which passes both the near plane at 1
        // and the far plane at 120.
        spheres.push_back({(float(i % 37) - 18) * 4, (float(i % 23) - 11) * 4, -float(i % 130), 1 + float(i % 7) * t * 0.001f});
    }
    return spheres;
}

void BM_FrustumTestSphere(benchmark::State& state)
{
    GngCamera camera;
    camera.setPerspective(60, 1.33f, 1, 120);
    std::vector<Sphere> spheres = makeSpheres();
    size_t i = 0;
    int sum = 0;
    for (auto _ : state) {
        // The mask wraps the index and relies on the table holding exactly 1024 spheres.
        const Sphere& s = spheres[i++ & 1023];
        sum += camera.testSphere(s.x, s.y, s.z, s.r);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("one call per iteration: time is ns per call");
}
BENCHMARK(BM_FrustumTestSphere);

template <class Matrix>
void BM_MatrixMultiply(benchmark::State& state)
{
    Matrix a, b, c;
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal. The cast strips the reference to get the
        // matrix's own element type.
        a[i] = typename std::remove_reference<decltype(a[0])>::type(i % 5 == 0 ? 1.0 : 0.01 * i);
        b[i] = typename std::remove_reference<decltype(b[0])>::type(i % 5 == 0 ? 1.0 : -0.02 * i);
    }
    for (auto _ : state) {
        // The product goes to a third matrix, so the inputs stay the same and values can't grow.
        c.multiply(a, b);
        benchmark::DoNotOptimize(c.m);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("one product per iteration: time is ns per call");
}
BENCHMARK_TEMPLATE(BM_MatrixMultiply, GngMatrix);
BENCHMARK_TEMPLATE(BM_MatrixMultiply, GngMatrixd);

} // namespace
