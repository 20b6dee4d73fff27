// Cost of the animation pass: walking cut-out heroes (13 transform tracks each), and the
// synthesis of the game's music at load.

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Each hero is a root with an Animator and six named child parts, built before timing starts. The
// controller is loaded once and shared by every hero, so the loop measures playing it, not reading
// it.
void FrameOfWalkingRigs(benchmark::State& state) {
    Log::setEcho(false);
    Engine engine;
    engine.addSystem(std::make_unique<AnimationSystem>(engine));
    auto controller = AssetLoaders::get<AnimatorController>("anim/hero/hero.controller.json");
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* hero = engine.createObject("Player");
        for (const char* part : {"LegBack", "ArmBack", "Torso", "LegFront", "Head", "ArmFront"})
            engine.createObject(part)->transform().setParent(&hero->transform(), false);
        Animator* a = hero->addComponent<Animator>();
        a->controller = controller;
        a->setFloat("speed", 1);
    }
    // One frame runs untimed, so work done only on a first frame stays out of the figures.
    engine.runFrame(1 / 60.0f);
    for (auto _ : state) engine.runFrame(1 / 60.0f);
    // Counts heroes, not frames: 1,000 iterations with 100 heroes are 100,000 items, which lets
    // the two sizes be compared per hero.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameOfWalkingRigs)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void RenderMusic(benchmark::State& state) {
    Log::setEcho(false);
    std::ifstream in(std::string(CANOPY_ASSET_DIR) + "/audio/music/level.music.json");
    std::stringstream text;
    text << in.rdbuf();
    // The text is read from disk beforehand. DoNotOptimize keeps the compiler from dropping a
    // result nobody uses.
    for (auto _ : state) benchmark::DoNotOptimize(synth::renderText(text.str(), "level"));
}
BENCHMARK(RenderMusic)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The frame that starts a song nobody has played yet: what the mixer's start costs the caller.
void FirstPlayOfASong(benchmark::State& state) {
    Log::setEcho(false);
    // The last argument 0 keeps a driver already set in the environment. This has to come before
    // the mixer is made, because SDL reads the variable when it opens audio.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<AudioBackend> mixer = makeMixerBackend();
    if (!mixer) {
        state.SkipWithError("no SDL audio driver");
        return;
    }
    std::ifstream in(std::string(CANOPY_ASSET_DIR) + "/audio/music/level.music.json");
    std::stringstream text;
    text << in.rdbuf();
    for (auto _ : state) {
        state.PauseTiming();
        // Every round needs a new clip: once samples() has run on one, it no longer stands for a
        // song nobody has played. Loading it is left out of the timing.
        std::shared_ptr<AudioClip> song = synth::loadText(text.str(), "level");
        state.ResumeTiming();
        int voice = mixer->start(song, 1, true);
        state.PauseTiming();
        song->samples();  // rendered before the next round, so that renders do not pile up
        mixer->update();
        mixer->stop(voice);
        state.ResumeTiming();
    }
}
BENCHMARK(FirstPlayOfASong)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
