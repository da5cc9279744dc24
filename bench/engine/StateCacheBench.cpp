// GngStateManager::apply of a typical terrain and aircraft state when nothing changed:
// ns per apply and GL calls per apply (the cache's promise is 0). Runs against a
// recorder that does not forward, so no GL context is needed.
#include "engine/GngGLCalls.h"
#include "engine/GngStateManager.h"
#include "engine/GngTextureManager.h"

#include <GL/glext.h>
#include <benchmark/benchmark.h>

namespace {

BtkRefPtr<GngState> terrainState(GngTextureManager& textures)
{
    BtkRefPtr<GngState> state = new GngState();
    state->enable(GL_LIGHTING);
    state->enable(GL_DEPTH_TEST);
    state->enable(GL_CULL_FACE);
    state->disable(GL_BLEND);
    state->setDiffuse(GngFaces::both, {0.8f, 0.8f, 0.8f, 1});
    state->setAmbient(GngFaces::both, {0.4f, 0.4f, 0.4f, 1});
    state->setTextureModeOn(GL_TEXTURE_2D, 0);
    state->setTexture(textures.getTexture("tiles/tile_12_7.dds", 0), 0);
    state->getTexUnit(0).environment = new GngTextureEnv(GL_MODULATE);
    state->setTextureModeOn(GL_TEXTURE_2D, 1);
    state->setTexture(textures.getTexture("noise.png", 0), 1);
    return state;
}

BtkRefPtr<GngState> aircraftState(GngTextureManager& textures)
{
    BtkRefPtr<GngState> state = new GngState();
    state->enable(GL_LIGHTING);
    state->enable(GL_DEPTH_TEST);
    state->setDiffuse(GngFaces::both, {1, 1, 1, 1});
    state->setAmbient(GngFaces::both, {0.3f, 0.3f, 0.3f, 1});
    state->setShininess(GngFaces::both, 40);
    state->setAttribute(new GngSpecular());
    state->setTextureModeOn(GL_TEXTURE_2D, 0);
    state->setTexture(textures.getTexture("glider/skin.dds", 0), 0);
    state->setReflection(20, 1);
    state->getTexUnit(1).generation.reset(); // generation is sent on every apply by design
    return state;
}

void runApply(benchmark::State& bench, BtkRefPtr<GngState> (*make)(GngTextureManager&))
{
    GngTextureManager textures;
    GngGLRecorder recorder(false);
    recorder.start();
    GngStateManager manager;
    BtkRefPtr<GngState> state = make(textures);
    manager.apply(*state); // the first apply sends everything
    recorder.clear();
    for (auto _ : bench)
        manager.apply(*state);
    bench.counters["GLcallsPerApply"] =
        benchmark::Counter(double(recorder.total()) / double(bench.iterations()));
    bench.SetItemsProcessed(bench.iterations());
    bench.SetLabel("one apply per iteration: time is ns per apply");
}

void BM_ApplyUnchangedTerrainState(benchmark::State& bench)
{
    runApply(bench, terrainState);
}
BENCHMARK(BM_ApplyUnchangedTerrainState);

void BM_ApplyUnchangedAircraftState(benchmark::State& bench)
{
    runApply(bench, aircraftState);
}
BENCHMARK(BM_ApplyUnchangedAircraftState);

} // namespace
