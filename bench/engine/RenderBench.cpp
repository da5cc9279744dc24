// Cull and draw CPU time per frame of a generated scene: 10,000 transforms, each with a
// small indexed drawable (a cube of 8 vertices and 36 indices in its own vertex-array
// group), half of them behind the eye. The cubes share one vertex and index array or
// each has its own, and share one state or each has its own (equal in content); in a
// second benchmark they are transparent, so drawn as deferred items after the walk, and in
// a third they are binned, so recorded into a bin and drawn from it after the walk. GL
// calls go to a recorder that does not forward them, so the time is the traversal and
// the state cache plus the recording of each call (one small string per call), and no
// driver time. The GL calls of one frame are
// reported as the counter gl_calls_per_frame.
#include "engine/GngCamera.h"
#include "engine/GngGLCalls.h"
#include "engine/GngIndexRender.h"
#include "engine/GngRenderVisitor.h"
#include "engine/GngScene.h"
#include "engine/GngVertexArrayGroup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int transformCount = 10000;

struct CubeArrays
{
    BtkRefPtr<GngVertexArray3f> vertices = new GngVertexArray3f();
    BtkRefPtr<GngIndexArray16> indices = new GngIndexArray16(GL_TRIANGLES, 0);
    CubeArrays()
    {
        for (int i = 0; i < 8; ++i)
            vertices->append({(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0});
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces)
            for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]})
                indices->append(k);
    }
};

BtkRefPtr<GngState> makeState()
{
    BtkRefPtr<GngState> state = new GngState();
    state->enable(GL_LIGHTING);
    state->enable(GL_DEPTH_TEST);
    state->setColor({0.7f, 0.7f, 0.7f, 1});
    return state;
}

enum class Drawn
{
    atOnce,
    deferred,
    binned
};

BtkRefPtr<GngVertexArrayGroup> makeCube(GngScene* scene, GngState* state, const CubeArrays& arrays, Drawn drawn)
{
    BtkRefPtr<GngVertexArrayGroup> group = new GngVertexArrayGroup(scene);
    group->vertices = arrays.vertices.get();
    BtkRefPtr<GngIndexRender> render = new GngIndexRender(scene);
    render->addIndexArray(arrays.indices.get());
    render->setState(state);
    render->transparent = drawn == Drawn::deferred;
    render->binMask = drawn == Drawn::binned ? 1u : 0u;
    group->addChild(render.get());
    return group;
}

// Eye at the origin looking down -z with a 90 degree view: a cube at depth d is inside
// when |x| and |y| stay below d minus its size; the odd ones sit behind the eye.
void buildScene(GngScene& scene, bool sharedGeometry, bool sharedState, Drawn drawn)
{
    std::mt19937 random(30757);
    std::uniform_real_distribution<float> depth(20, 2000), spread(-0.6f, 0.6f);
    BtkRefPtr<GngState> state = makeState();
    CubeArrays shared;
    for (int i = 0; i < transformCount; ++i) {
        const float d = depth(random);
        GngMatrix place;
        place.makeTranslation(spread(random) * d, spread(random) * d, (i % 2) ? d : -d);
        BtkRefPtr<GngTransform> transform = new GngTransform(&scene, place);
        const CubeArrays arrays = sharedGeometry ? shared : CubeArrays();
        transform->addChild(
            makeCube(&scene, sharedState ? state.get() : makeState().get(), arrays, drawn).get());
        scene.root->addChild(transform.get());
    }
}

void renderFrame(GngScene& scene, GngCamera& camera)
{
    ++scene.frameNumber;
    GngRenderVisitor visitor(&camera);
    visitor.bins.resize(1);
    scene.root->accept(visitor);
    visitor.renderBins();
}

void runFrames(benchmark::State& state, Drawn drawn)
{
    GngGLRecorder recorder(false);
    recorder.start();
    GngScene scene;
    GngStateManager::makeCurrent(scene.stateManager());
    const bool sharedGeometry = state.range(0) != 0, sharedState = state.range(1) != 0;
    buildScene(scene, sharedGeometry, sharedState, drawn);
    BtkRefPtr<GngCamera> camera = new GngCamera();
    camera->setPerspective(90, 1, 1, 5000);
    camera->setViewport(0, 0, 1024, 1024);
    camera->lookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);

    renderFrame(scene, *camera); // bounds computed, state cache warm
    recorder.clear();
    renderFrame(scene, *camera);
    const int callsPerFrame = recorder.total();
    if (std::getenv("VT_BENCH_GL_LISTING")) {
        // The calls around one box in the middle of the frame, to see what it sends.
        const std::vector<GngGLCall>& calls = recorder.calls();
        for (size_t i = calls.size() / 2; i < calls.size() && i < calls.size() / 2 + 24; ++i)
            std::fprintf(stderr, "%s %lld %lld\n", calls[i].name.c_str(), (long long)calls[i].args[0],
                         (long long)calls[i].args[1]);
    }
    const int drawsPerFrame = recorder.count("glDrawElements");
    for (auto _ : state) {
        recorder.clear();
        renderFrame(scene, *camera);
    }
    state.counters["gl_calls_per_frame"] = callsPerFrame;
    state.counters["draws_per_frame"] = drawsPerFrame;
    state.counters["gl_calls_per_draw"] = drawsPerFrame ? double(callsPerFrame) / drawsPerFrame : 0.0;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(sharedGeometry ? "shared" : "unique") + " geometry, " +
                   (sharedState ? "shared" : "unique") + " state; one frame of 10000 transforms per iteration");
}

void BM_RenderFrame(benchmark::State& state)
{
    runFrames(state, Drawn::atOnce);
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"shared_geometry", "shared_state"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// The same boxes all transparent: recorded during the walk with the state they inherit
// and drawn by renderBins, each as a deferred item.
void BM_RenderTransparentFrame(benchmark::State& state)
{
    runFrames(state, Drawn::deferred);
}
BENCHMARK(BM_RenderTransparentFrame)
    ->ArgNames({"shared_geometry", "shared_state"})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// The same boxes binned: recorded during the walk with the state they inherit and drawn
// from the visitor's one bin by renderBins.
void BM_RenderBinnedFrame(benchmark::State& state)
{
    runFrames(state, Drawn::binned);
}
BENCHMARK(BM_RenderBinnedFrame)
    ->ArgNames({"shared_geometry", "shared_state"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// What recording alone costs for as many calls as one frame makes, to subtract from the
// frame time above.
void BM_RecordFrameOfCalls(benchmark::State& state)
{
    GngGLRecorder recorder(false);
    recorder.start();
    for (auto _ : state) {
        recorder.clear();
        for (int i = 0; i < 100002; ++i)
            GngGLCalls::enable(GL_LIGHTING);
    }
    state.SetLabel("100002 recorded calls per iteration");
}
BENCHMARK(BM_RecordFrameOfCalls)->Unit(benchmark::kMillisecond);

} // namespace
